#pragma once
// Rendered texts as textures, kept while they are drawn and dropped a few seconds after
// their last use. Glyphs are rendered white; the drawer tints them, so a colour change or
// fade never renders a text again.
#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Text.h"
#include "engine/sdl/FontLocator.h"

typedef struct _TTF_Font TTF_Font;

namespace eng::sdl {

struct TtfApi;

struct TextLook {
    int pixelSize = 32;
    bool bold = false;
    int spacing = 0;    // extra pixels between characters
    int wrapWidth = 0;  // wrap lines longer than this many pixels; 0 = only at line breaks
    TextAlign align = TextAlign::Center;
};

// The font is looked up through fontconfig on a thread while the rest of the start-up goes
// on; the first text waits for the answer if it has not come yet. With a font note (see
// ReadFontNote) the noted font is used at once and fontconfig is not asked before
// FinishStartup; its answer then renews the note for the next start if the installed fonts
// have changed. SDL_ttf itself is loaded with the first text, or by FinishStartup; with a
// note, SDL_ttf is loaded and the noted face opened on a thread from the start, while the
// game is built, and the first text takes them from there.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer, std::filesystem::path fontNote = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;  // null: nothing to draw (blank text, failure)
        int width = 0, height = 0;       // pixels
        uint64_t lastUsed = 0;           // SDL ticks (ms)
        uint64_t serial = 0;             // the made() count when it was rendered
    };

    // Whether a usable font was found (waits for the lookup); without one no text is drawn
    // (logged once).
    bool hasFont();
    // The font file texts are drawn with; empty while it is not known yet (or there is none).
    const std::string& fontPath() const { return fontPath_; }
    // Asks fontconfig (on a thread) whether the noted font is still its answer, and loads
    // SDL_ttf; the window calls this once its first frame is on screen.
    void FinishStartup();
    // The texture for a text; rendered on first use. Null when there is no font.
    const Entry* Get(std::string_view text, const TextLook& look, uint64_t now);
    // Drops entries unused for longer than `maxAgeMs`.
    void Sweep(uint64_t now, uint64_t maxAgeMs = 3000);
    // Called with each texture Sweep drops, just before it goes.
    void SetOnDrop(std::function<void(SDL_Texture*)> onDrop) { onDrop_ = std::move(onDrop); }
    size_t size() const { return entries_.size(); }
    // How many entries were ever rendered: an entry whose serial is at least the count
    // taken at some moment was rendered after it.
    uint64_t made() const { return made_; }

private:
    struct Key {
        std::string text;
        TextLook look;
    };
    struct KeyView {
        std::string_view text;
        const TextLook& look;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(const KeyView& k) const;
        size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.look}); }
    };
    struct Equal {
        using is_transparent = void;
        static bool Same(std::string_view a, const TextLook& la, std::string_view b,
                         const TextLook& lb);
        bool operator()(const Key& a, const Key& b) const {
            return Same(a.text, a.look, b.text, b.look);
        }
        bool operator()(const KeyView& a, const Key& b) const {
            return Same(a.text, a.look, b.text, b.look);
        }
        bool operator()(const Key& a, const KeyView& b) const {
            return Same(a.text, a.look, b.text, b.look);
        }
    };

    // Takes fontconfig's answer once it is there: waiting for it when no font is known yet,
    // else only when it has already come. Whether there is a font to draw with.
    bool ResolveFont(bool wait);
    // Takes what the thread started with the note opened (once; waits for it).
    void TakeOpenedAhead();
    // Loads and starts SDL_ttf (once); whether texts can be rendered.
    bool StartTtf();
    TTF_Font* Font(int pixelSize, bool bold);
    SDL_Surface* RenderSurface(TTF_Font* font, const std::string& text, const TextLook& look);
    SDL_Surface* RenderSpaced(TTF_Font* font, const std::string& text, const TextLook& look);

    SDL_Renderer* renderer_;
    bool software_ = false;  // textures for the compositor: readable, premultiplied
    std::function<void(SDL_Texture*)> onDrop_;
    std::filesystem::path fontNote_;
    std::optional<FontFile> noted_;
    std::shared_future<std::optional<FontFile>> lookup_;  // invalid once taken
    std::string fontPath_;
    int fontIndex_ = 0;
    const TtfApi* ttf_ = nullptr;  // SDL_ttf, once started
    bool ttfTried_ = false;
    bool checkStarted_ = false;
    uint64_t made_ = 0;
    struct OpenedAhead {
        const TtfApi* ttf = nullptr;  // null: SDL_ttf could not be loaded or started
        std::string error;            // why it could not be started
        TTF_Font* face = nullptr;     // null: opened by the first text, as without a note
        int size = 0;
    };
    std::future<OpenedAhead> ahead_;  // invalid once taken
    TTF_Font* face_ = nullptr;        // opened at the first text, at its size
    bool faceFailed_ = false;
    int faceSize_ = 0;
    bool faceBold_ = false;
    std::unordered_map<Key, Entry, Hash, Equal> entries_;
};

}  // namespace eng::sdl
