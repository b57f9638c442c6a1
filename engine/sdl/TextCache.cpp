#include "engine/sdl/TextCache.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/Log.h"
#include "engine/sdl/Compositor.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/LateLibrary.h"

namespace eng::sdl {

// The SDL_ttf calls made here, from the library loaded with the first text (LateLibrary.h).
struct TtfApi {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFontIndex) OpenFontIndex = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_SetFontHinting) SetFontHinting = nullptr;
    decltype(&TTF_SetFontSize) SetFontSize = nullptr;
    decltype(&TTF_SetFontStyle) SetFontStyle = nullptr;
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_GlyphMetrics32) GlyphMetrics32 = nullptr;
    decltype(&TTF_FontLineSkip) FontLineSkip = nullptr;
    decltype(&TTF_RenderGlyph32_Blended) RenderGlyph32_Blended = nullptr;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped = nullptr;
};

namespace {

constexpr SDL_Color kWhite{255, 255, 255, 255};

const TtfApi* Ttf() {
    static const TtfApi* api = []() -> const TtfApi* {
        static TtfApi t;
        std::string error;
        const bool ok = LoadLate(
            "libSDL2_ttf-2.0.so.0",
            {Late("TTF_Init", t.Init), Late("TTF_Quit", t.Quit),
             Late("TTF_OpenFontIndex", t.OpenFontIndex), Late("TTF_CloseFont", t.CloseFont),
             Late("TTF_SetFontHinting", t.SetFontHinting), Late("TTF_SetFontSize", t.SetFontSize),
             Late("TTF_SetFontStyle", t.SetFontStyle),
             Late("TTF_SetFontWrappedAlign", t.SetFontWrappedAlign),
             Late("TTF_GlyphMetrics32", t.GlyphMetrics32), Late("TTF_FontLineSkip", t.FontLineSkip),
             Late("TTF_RenderGlyph32_Blended", t.RenderGlyph32_Blended),
             Late("TTF_RenderUTF8_Blended", t.RenderUTF8_Blended),
             Late("TTF_RenderUTF8_Blended_Wrapped", t.RenderUTF8_Blended_Wrapped)},
            error);
        if (!ok) log::Error(error + "; texts are not drawn");
        return ok ? &t : nullptr;
    }();
    return api;
}

// Fontconfig's answer does not change while the game runs: asked once per process, on a
// thread of its own.
std::shared_future<std::optional<FontFile>> FontLookup() {
    static const std::shared_future<std::optional<FontFile>> lookup = [] {
        try {
            return std::async(std::launch::async, FindTextFont).share();
        } catch (const std::system_error&) {
            // No thread to be had: asked when the answer is wanted.
            return std::async(std::launch::deferred, FindTextFont).share();
        }
    }();
    return lookup;
}

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = ok && (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

int WrappedAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left:
            return TTF_WRAPPED_ALIGN_LEFT;
        case TextAlign::Right:
            return TTF_WRAPPED_ALIGN_RIGHT;
        case TextAlign::Center:
            break;
    }
    return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

size_t TextCache::Hash::operator()(const KeyView& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(static_cast<size_t>(k.look.pixelSize));
    mix(static_cast<size_t>(k.look.bold));
    mix(static_cast<size_t>(k.look.spacing));
    mix(static_cast<size_t>(k.look.wrapWidth));
    mix(static_cast<size_t>(k.look.align));
    return h;
}

bool TextCache::Equal::Same(std::string_view a, const TextLook& la, std::string_view b,
                            const TextLook& lb) {
    return la.pixelSize == lb.pixelSize && la.bold == lb.bold && la.spacing == lb.spacing &&
           la.wrapWidth == lb.wrapWidth && la.align == lb.align && a == b;
}

TextCache::TextCache(SDL_Renderer* renderer, std::filesystem::path fontNote)
    : renderer_(renderer), fontNote_(std::move(fontNote)) {
    SDL_RendererInfo info;
    software_ =
        SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!fontNote_.empty()) noted_ = ReadFontNote(fontNote_);
    if (noted_) {
        fontPath_ = noted_->path;
        fontIndex_ = noted_->index;
        // Loading the text libraries and opening a face of a big collection take a few
        // milliseconds the first frame would otherwise wait for. The face is opened at one
        // size and set to each text's size as it comes, as every later size is anyway.
        try {
            ahead_ = std::async(std::launch::async, [path = fontPath_, index = fontIndex_] {
                OpenedAhead o;
                const TtfApi* api = Ttf();
                if (!api) return o;
                if (api->Init() != 0) {
                    o.error = TTF_GetError();
                    return o;
                }
                o.ttf = api;
                constexpr int kSize = 32;
                o.face = api->OpenFontIndex(path.c_str(), kSize, index);
                if (o.face) {
                    api->SetFontHinting(o.face, TTF_HINTING_LIGHT);
                    o.size = kSize;
                    // The hinter's first glyph of a face looks over the whole face (every
                    // glyph's script), a millisecond and more of a big collection that the
                    // first text would spend: it is spent here. What it learns holds at
                    // every size.
                    int minx, maxx, miny, maxy, advance;
                    api->GlyphMetrics32(o.face, U'L', &minx, &maxx, &miny, &maxy, &advance);
                }
                return o;
            });
        } catch (const std::system_error&) {
            // No thread to be had: the first text loads and opens them.
        }
    } else {
        lookup_ = FontLookup();
    }
}

void TextCache::TakeOpenedAhead() {
    if (!ahead_.valid()) return;
    OpenedAhead o = ahead_.get();
    ttfTried_ = true;
    if (!o.ttf) {
        if (!o.error.empty()) log::Error("SDL_ttf: " + o.error + "; texts are not drawn");
        return;
    }
    ttf_ = o.ttf;
    face_ = o.face;
    faceSize_ = o.size;
}

void TextCache::FinishStartup() {
    if (noted_ && !lookup_.valid() && !checkStarted_) lookup_ = FontLookup();
    checkStarted_ = true;
    StartTtf();
}

bool TextCache::StartTtf() {
    TakeOpenedAhead();
    if (ttfTried_) return ttf_ != nullptr;
    ttfTried_ = true;
    const TtfApi* api = Ttf();
    if (!api) return false;
    if (api->Init() != 0) {
        log::Error(std::string("SDL_ttf: ") + TTF_GetError() + "; texts are not drawn");
        return false;
    }
    ttf_ = api;
    return true;
}

bool TextCache::ResolveFont(bool wait) {
    if (!lookup_.valid()) return !fontPath_.empty();
    if (!wait && lookup_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return !fontPath_.empty();
    const std::optional<FontFile> found = lookup_.get();
    lookup_ = {};
    // Said once per process, as the lookup is made once.
    static bool told = false;
    if (!noted_ && found) {
        fontPath_ = found->path;
        fontIndex_ = found->index;
    }
    if (!told) {
        told = true;
        if (found)
            log::Info("text font: " + found->path);
        else if (fontPath_.empty())
            log::Error(
                "no font found through fontconfig (install fonts-wqy-microhei); texts are not "
                "drawn");
        else
            log::Warn("fontconfig finds no font now; texts keep " + fontPath_);
    }
    // A font installed or removed since the note was written counts from the next start:
    // texts do not change their face while the game runs.
    if (!fontNote_.empty() && found && found != noted_ && !WriteFontNote(fontNote_, *found))
        log::Warn("cannot note the text font in " + fontNote_.string());
    return !fontPath_.empty();
}

bool TextCache::hasFont() {
    return ResolveFont(fontPath_.empty());
}

TextCache::~TextCache() {
    TakeOpenedAhead();
    // A lookup under way still leaves its answer in the note for the next start.
    if (lookup_.valid() && !fontNote_.empty()) ResolveFont(true);
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
    if (face_) ttf_->CloseFont(face_);
    face_ = nullptr;
    if (ttf_) ttf_->Quit();
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    // One face for every size and weight: opening a face of a big collection, and the
    // hinter's first look at its thousands of glyphs, cost more than rendering a text.
    // Changing the size or weight only drops SDL_ttf's glyph cache, and texts are cached
    // here anyway.
    if (faceFailed_ || !StartTtf()) return nullptr;
    if (!face_) {
        face_ = ttf_->OpenFontIndex(fontPath_.c_str(), pixelSize, fontIndex_);
        if (!face_) {
            faceFailed_ = true;  // reported once
            log::Error("cannot open font " + fontPath_ + ": " + TTF_GetError());
            return nullptr;
        }
        ttf_->SetFontHinting(face_, TTF_HINTING_LIGHT);
        faceSize_ = pixelSize;
    }
    if (pixelSize != faceSize_) {
        if (ttf_->SetFontSize(face_, pixelSize) != 0) {
            log::Error("cannot size font " + fontPath_ + " at " + std::to_string(pixelSize) +
                       " px: " + TTF_GetError());
            return nullptr;
        }
        faceSize_ = pixelSize;
    }
    if (bold != faceBold_) {
        // The Chinese faces have no bold cut; FreeType emboldens the outlines.
        ttf_->SetFontStyle(face_, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
        faceBold_ = bold;
    }
    return face_;
}

SDL_Surface* TextCache::RenderSpaced(TTF_Font* font, const std::string& text,
                                     const TextLook& look) {
    // SDL_ttf has no tracking: place the glyphs one by one, line by line.
    struct Line {
        std::u32string chars;
        std::vector<int> advances;
        int width = 0;
    };
    std::vector<Line> lines(1);
    for (char32_t c : Decode(text)) {
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().chars.push_back(c);
    }
    int widest = 0;
    for (Line& l : lines) {
        for (size_t i = 0; i < l.chars.size(); ++i) {
            int minx, maxx, miny, maxy, advance = 0;
            if (ttf_->GlyphMetrics32(font, l.chars[i], &minx, &maxx, &miny, &maxy, &advance) != 0)
                advance = 0;
            l.advances.push_back(advance);
            l.width += advance + (i + 1 < l.chars.size() ? look.spacing : 0);
        }
        l.width = std::max(l.width, 0);
        widest = std::max(widest, l.width);
    }
    if (widest <= 0) return nullptr;
    const int skip = ttf_->FontLineSkip(font);
    const int height = std::max(1, skip * static_cast<int>(lines.size()));
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, widest, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // White with no alpha underneath, so blended glyph edges stay white.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
    int y = 0;
    for (const Line& l : lines) {
        int x = look.align == TextAlign::Left    ? 0
                : look.align == TextAlign::Right ? widest - l.width
                                                 : (widest - l.width) / 2;
        for (size_t i = 0; i < l.chars.size(); ++i) {
            if (SDL_Surface* g = ttf_->RenderGlyph32_Blended(font, l.chars[i], kWhite)) {
                SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
                SDL_Rect dst{x, y, g->w, g->h};
                SDL_BlitSurface(g, nullptr, out, &dst);
                SDL_FreeSurface(g);
            }
            x += l.advances[i] + look.spacing;
        }
        y += skip;
    }
    return out;
}

SDL_Surface* TextCache::RenderSurface(TTF_Font* font, const std::string& text,
                                      const TextLook& look) {
    if (look.spacing != 0) return RenderSpaced(font, text, look);
    if (look.wrapWidth > 0 || text.find('\n') != std::string::npos) {
        ttf_->SetFontWrappedAlign(font, WrappedAlign(look.align));
        return ttf_->RenderUTF8_Blended_Wrapped(font, text.c_str(), kWhite,
                                                static_cast<Uint32>(std::max(look.wrapWidth, 0)));
    }
    return ttf_->RenderUTF8_Blended(font, text.c_str(), kWhite);
}

const TextCache::Entry* TextCache::Get(std::string_view text, const TextLook& look, uint64_t now) {
    if (auto it = entries_.find(KeyView{text, look}); it != entries_.end()) {
        it->second.lastUsed = now;
        return &it->second;
    }
    if (!ResolveFont(fontPath_.empty())) return nullptr;
    Entry e;
    e.lastUsed = now;
    e.serial = made_++;
    TTF_Font* font = Font(std::clamp(look.pixelSize, 1, 1024), look.bold);
    const std::string owned(text);
    if (font) {
        if (SDL_Surface* s = RenderSurface(font, owned, look)) {
            e.texture = software_ ? compose::MakeTexture(renderer_, s)
                                  : SDL_CreateTextureFromSurface(renderer_, s);
            e.width = s->w;
            e.height = s->h;
            SDL_FreeSurface(s);
            if (e.texture) {
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
            }
        }
    }
    auto [it, inserted] = entries_.emplace(Key{owned, look}, e);
    (void)inserted;
    return &it->second;
}

void TextCache::Sweep(uint64_t now, uint64_t maxAgeMs) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now - it->second.lastUsed > maxAgeMs) {
            if (it->second.texture) {
                if (onDrop_) onDrop_(it->second.texture);
                SDL_DestroyTexture(it->second.texture);
            }
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::sdl
