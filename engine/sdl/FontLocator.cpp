#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
// Two system libraries keep a few bytes until process exit that no caller can free:
// fontconfig from parsing its configuration files, libdbus (started by SDL's video) until a
// dbus_shutdown() that SDL 2.26 never calls. The leak checker must not fail every program
// that draws because of them. This file is linked into every such program, so the list
// lives here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
#endif

namespace eng::sdl {
namespace {

bool IsScalableFile(const std::string& path) {
    auto endsWith = [&](const char* ext) {
        const std::string e(ext);
        if (path.size() < e.size()) return false;
        for (size_t i = 0; i < e.size(); ++i) {
            char c = path[path.size() - e.size() + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != e[i]) return false;
        }
        return true;
    };
    return endsWith(".ttf") || endsWith(".ttc") || endsWith(".otf");
}

}  // namespace

std::optional<FontFile> FindFont(const std::string& pattern, std::u32string_view mustCover) {
    // Fontconfig's default configuration is process-wide; build it once.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = FcInit() == FcTrue; });
    if (!ready) return std::nullopt;

    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return std::nullopt;
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result);
    std::optional<FontFile> found;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        const std::string path(reinterpret_cast<const char*>(file));
        if (!IsScalableFile(path)) continue;
        FcCharSet* chars = nullptr;
        if (!mustCover.empty()) {
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
                continue;
            bool all = true;
            for (char32_t c : mustCover) all = all && FcCharSetHasChar(chars, c) == FcTrue;
            if (!all) continue;
        }
        int index = 0;
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = FontFile{path, index};
    }
    if (set) FcFontSetDestroy(set);
    FcPatternDestroy(pat);
    return found;
}

std::optional<FontFile> FindTextFont() {
    // Latin and the Chinese of the language table in one face, so mixed texts render whole.
    if (auto f = FindFont("sans-serif:lang=zh-cn", U"Ag\u5408\u5e76\u7ee7")) return f;
    if (auto f = FindFont("sans-serif", U"Ag")) return f;
    return std::nullopt;
}

}  // namespace eng::sdl
