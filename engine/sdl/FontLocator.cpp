#include "engine/sdl/FontLocator.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "engine/sdl/LateLibrary.h"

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

// The fontconfig calls made here, from the library loaded by the first lookup
// (LateLibrary.h): the game asks on a thread, and only on a start without a font note.
struct FcApi {
    decltype(&FcInit) Init = nullptr;
    decltype(&FcNameParse) NameParse = nullptr;
    decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
    decltype(&FcFontSort) FontSort = nullptr;
    decltype(&FcFontSetDestroy) FontSetDestroy = nullptr;
    decltype(&FcPatternDestroy) PatternDestroy = nullptr;
    decltype(&FcPatternGetString) PatternGetString = nullptr;
    decltype(&FcPatternGetCharSet) PatternGetCharSet = nullptr;
    decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
    decltype(&FcCharSetHasChar) CharSetHasChar = nullptr;
};

// Loaded and initialised once per process; null when fontconfig cannot be used. Its
// default configuration is process-wide.
const FcApi* Fontconfig() {
    static const FcApi* api = []() -> const FcApi* {
        static FcApi f;
        std::string error;
        const bool ok = LoadLate(
            "libfontconfig.so.1",
            {Late("FcInit", f.Init), Late("FcNameParse", f.NameParse),
             Late("FcConfigSubstitute", f.ConfigSubstitute),
             Late("FcDefaultSubstitute", f.DefaultSubstitute), Late("FcFontSort", f.FontSort),
             Late("FcFontSetDestroy", f.FontSetDestroy), Late("FcPatternDestroy", f.PatternDestroy),
             Late("FcPatternGetString", f.PatternGetString),
             Late("FcPatternGetCharSet", f.PatternGetCharSet),
             Late("FcPatternGetInteger", f.PatternGetInteger),
             Late("FcCharSetHasChar", f.CharSetHasChar)},
            error);
        return ok && f.Init() == FcTrue ? &f : nullptr;
    }();
    return api;
}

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
    const FcApi* fc = Fontconfig();
    if (!fc) return std::nullopt;

    FcPattern* pat = fc->NameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return std::nullopt;
    fc->ConfigSubstitute(nullptr, pat, FcMatchPattern);
    fc->DefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = fc->FontSort(nullptr, pat, FcFalse, nullptr, &result);
    std::optional<FontFile> found;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        if (fc->PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
        const std::string path(reinterpret_cast<const char*>(file));
        if (!IsScalableFile(path)) continue;
        FcCharSet* chars = nullptr;
        if (!mustCover.empty()) {
            if (fc->PatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch || !chars)
                continue;
            bool all = true;
            for (char32_t c : mustCover) all = all && fc->CharSetHasChar(chars, c) == FcTrue;
            if (!all) continue;
        }
        int index = 0;
        if (fc->PatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = FontFile{path, index};
    }
    if (set) fc->FontSetDestroy(set);
    fc->PatternDestroy(pat);
    return found;
}

std::optional<FontFile> ReadFontNote(const std::filesystem::path& note) {
    std::ifstream in(note);
    FontFile f;
    if (!std::getline(in, f.path) || !(in >> f.index) || f.index < 0) return std::nullopt;
    std::error_code ec;
    if (!IsScalableFile(f.path) || !std::filesystem::is_regular_file(f.path, ec))
        return std::nullopt;
    return f;
}

bool WriteFontNote(const std::filesystem::path& note, const FontFile& font) {
    if (font.path.find('\n') != std::string::npos) return false;
    std::error_code ec;
    std::filesystem::create_directories(note.parent_path(), ec);
    // Written beside it and renamed over it, so another start never reads half a note.
    std::filesystem::path tmp = note;
    tmp += "." + std::to_string(getpid()) + ".new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << font.path << '\n' << font.index << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(tmp, note, ec);
    if (!ec) return true;
    std::filesystem::remove(tmp, ec);
    return false;
}

std::optional<FontFile> FindTextFont() {
    // Latin and the Chinese of the language table in one face, so mixed texts render whole.
    if (auto f = FindFont("sans-serif:lang=zh-cn", U"Ag\u5408\u5e76\u7ee7")) return f;
    if (auto f = FindFont("sans-serif", U"Ag")) return f;
    return std::nullopt;
}

}  // namespace eng::sdl
