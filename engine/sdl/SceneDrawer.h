#pragma once
// Draws a scene through an SDL renderer: the window and the offscreen software renderer share
// this code, so a render test sees exactly what a player sees.
//
// Order: depth-first, a parent before its children, siblings in order; inactive nodes and
// subtrees whose opacity is zero are skipped. The design canvas is letterboxed into the
// output and scaled to its pixels, so drawing is sharp on high-density screens.
//
// A frame is first written down as a list of draw commands (a picture at a place, a
// filled rectangle, ...) and then carried out. Kept from one frame to the next, the list
// tells which parts of the output a new frame changes: on an output that still holds the
// last frame (the software renderer's window surface), only those parts are drawn again,
// and a frame that changes no pixel is not drawn at all. At 1080 x 1920 a whole frame is
// 8 MB of pixels to fill, blend and send to the display; a shot in flight is a few bricks.
#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/sdl/Compositor.h"
#include "engine/sdl/TextCache.h"

namespace eng {
class Node;
class Scene;
class Sprite;
class Image;
class Text;
}  // namespace eng

namespace eng::sdl {

// Where the design canvas lands in the output: its top-left corner and pixels per design
// pixel.
struct Letterbox {
    float x = 0, y = 0, scale = 1;
    float width = 0, height = 0;  // of the canvas, in output pixels
    // Output pixel (y down) to design screen point (origin bottom-left, y up).
    Vec2 ToDesign(float px, float py) const;
    static Letterbox Fit(Vec2 design, int outWidth, int outHeight);
};

struct TextureSlot;
struct TextureUse;
class EarlyPictures;

class SceneDrawer {
public:
    // `fontNote`: see TextCache.
    explicit SceneDrawer(SDL_Renderer* renderer, std::filesystem::path fontNote = {});
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the output and draws the whole scene into it.
    void Draw(Scene& scene, int outWidth, int outHeight);
    // Draws what changed since the last Draw or DrawChanges. With `keepsPixels` (the output
    // still holds that frame) only the changed areas are drawn again and `areas` lists
    // them; otherwise any change draws everything and `areas` is the whole output. False,
    // with nothing drawn, when the frame looks exactly like the last one.
    bool DrawChanges(Scene& scene, int outWidth, int outHeight, bool keepsPixels,
                     std::vector<SDL_Rect>& areas);
    const Letterbox& letterbox() const { return box_; }
    // Whether the renderer is SDL's software one (which keeps what it drew in memory).
    bool software() const { return software_; }
    // The pixels a software renderer draws into (the window's surface, or an offscreen
    // one), null for any other renderer. With the software renderer our compositor draws
    // straight into it when it is a 32-bit surface with blue in the low byte (else into one
    // of its own, converted by SDL); SDL draws nothing.
    void SetOutput(SDL_Surface* output) { output_ = output; }
    // The most pixels a prepared copy of a picture may have (software rendering).
    void SetMostPrescaledPixels(int64_t pixels) { mostPrescaled_ = pixels; }
    // The most bytes all prepared copies together may hold (software rendering), one copy at
    // most half of it; past it no copy is made until older ones are dropped.
    void SetCacheBudget(int64_t bytes) { cacheBudget_ = bytes; }
    // Whether frames drawn whole over the same first commands may keep what those leave as a
    // backdrop (software rendering, within the budget; on by default). Tests turn it off for
    // a reference that lays every command of every frame.
    void UseBackdrop(bool on) {
        useBackdrop_ = on;
        if (!on) DropBackdrop();
    }
    bool hasBackdrop() const { return backdropCommands_ > 0; }
    // Bytes held by prepared copies (and the backdrop) now, and the most they ever held.
    int64_t cacheBytes() const;
    int64_t peakCacheBytes() const;
    // While the decoded pictures together hold more than `bytes`, pictures not drawn are let
    // go of, the longest unused first: before a frame's new pictures are decoded every one
    // that frame does not show (until they and the new ones fit), else those no frame has
    // drawn for `idleMs`. The ones on screen are kept whatever they hold; drawn again, a
    // picture is decoded again.
    void SetPictureBudget(int64_t bytes, uint64_t idleMs) {
        pictureBudget_ = bytes;
        pictureIdleMs_ = idleMs;
    }
    // Bytes held by decoded pictures now.
    int64_t pictureBytes() const;
    // Bytes of those whose pixels are given back while only the backdrop shows them.
    int64_t parkedBytes() const;

    // Pictures decoded ahead for the first frame (null: none); the drawer takes its pictures
    // from there while it is set, and so tells it which the first frame needed.
    void SetEarlyPictures(EarlyPictures* early) { early_ = early; }

    TextCache& texts() { return texts_; }
    // Pictures loaded into textures and still held by a sprite.
    size_t textureCount() const;

    // Shared with the sprites that hold textures of this drawer.
    struct Registry;

    // One call into the renderer, as the frame's walk wrote it down.
    struct Command {
        enum class Kind : uint8_t { Copy, CopyTurned, FillRect, FillQuad };
        Kind kind = Kind::Copy;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        SDL_Color color{255, 255, 255, 255};  // texture colour and alpha, or fill colour
        bool flip = false;                    // CopyTurned: mirrored top to bottom
        SDL_Texture* texture = nullptr;
        SDL_FRect dst{};       // Copy, CopyTurned, FillRect
        double angle = 0;      // CopyTurned, degrees clockwise on the output
        SDL_FPoint quad[4]{};  // FillQuad
        SDL_Rect clip{};       // the canvas or the scroll view being drawn
        // What is compared instead of `texture` and `color`: the picture and tint asked for.
        // A prepared copy (scaled, perhaps tinted) lays exactly the pixels its source does
        // filtered on the fly, so the frame that swaps one for the other changes nothing.
        SDL_Texture* source = nullptr;
        SDL_Color look{255, 255, 255, 255};
        // Not compared: the output pixels the command can touch (within `clip`), and
        // whether its source was made for this frame (so its pixels may be new even at the
        // address of a texture of the last frame).
        SDL_Rect bounds{};
        bool fresh = false;

        // `o` is the next frame's command.
        bool SameAs(const Command& o) const;
    };

private:
    struct Affine {
        float a, b, c, d, tx, ty;
    };
    // Walks the scene into `commands_`.
    void Record(Scene& scene, int outWidth, int outHeight);
    void Emit(Command c);
    // Carries out the commands that touch `area` (null: all of them, after clearing the
    // whole output), clipped to it; a whole frame lays the backdrop first when
    // `makeBackdrop` (MakeBackdrop has just made room for one).
    void Replay(const SDL_Rect* area, bool makeBackdrop = false);
    // The areas of the output that differ between `last_` and `commands_`, merged into a
    // few rectangles.
    void Changes(std::vector<SDL_Rect>& areas) const;
    void Finish();
    void DrawNode(Node& n, const Affine& parent, float alpha);
    void DrawImage(const Node& n, const Image& img, const Affine& m, float alpha);
    void DrawText(const Node& n, const Text& t, const Affine& m, float alpha);
    // Draws `tex` over the local rectangle `r` mapped by `m`. `opaque` pictures at full
    // opacity are copied without blending; `prescale` lets the software renderer keep a
    // copy at the drawn size. `slot`: the sprite's, when `tex` is its picture. False, with
    // nothing drawn, when the picture is held at another size than this draw wants.
    bool DrawQuad(SDL_Texture* tex, const Affine& m, const Rect& r, Color tint, float alpha,
                  bool opaque, bool prescale, TextureSlot* slot = nullptr);
    // A picture drawn at one size only, from its prepared copy at that size, needs no more
    // than that copy: once a walk has drawn it so, the copy takes the decoded picture's
    // place (drawing it untinted at its own size lays the very same pixels). Drawn at
    // another size or turned, it is decoded again.
    void NoteSize(TextureSlot& slot, const TextureUse& use, int w, int h, bool direct);
    void HoldDrawnSizes();
    // The picture's texture and its prepared copies freed; drawn again, it is decoded again.
    void LetGo(TextureSlot& slot);
    // Software rendering: `source` scaled to w x h and tinted, kept from the second frame in
    // a row that wants it so; null while there is none.
    SDL_Texture* Prepared(SDL_Texture* source, int w, int h, SDL_Color tint);
    // `source` scaled to w x h and tinted, in a texture of its own (null on failure).
    SDL_Texture* MakeCopy(SDL_Texture* source, int w, int h, compose::Tint tint);
    // Whether the compositor can draw into `output_`.
    bool CanCompose() const;
    // `makeBackdrop`: the commands the backdrop is to hold are laid into it first.
    void Compose(const SDL_Rect* area, bool makeBackdrop = false);
    // Commands from .. to - 1 over `target` of `out`, over the backdrop's pixels when
    // `under` is given (commands it holds are not laid again), else over black.
    void Lay(const compose::Pixels& out, const SDL_Rect& target, size_t from, size_t to,
             const compose::Pixels* under);
    // The backdrop: the output as the first commands of a frame leave it, kept while the
    // frames that follow begin with the very same commands, so a panel moving or fading over
    // a still board lays one copy instead of the background, the board and every brick.
    void CheckBackdrop();
    bool MakeBackdrop();
    void DropBackdrop();
    // While the backdrop lasts, the pictures only the commands under it lay are not laid:
    // their pixels go back to the system as it is made (the backdrop's 8 MB at 1080 x 1920
    // then takes the room of the background and the board) and are decoded again into the
    // same textures when it goes, or when a command above it lays one of them.
    void PlanParking(const std::unordered_set<SDL_Texture*>& above);
    // The frame that makes the backdrop has laid the output's rows above `y`.
    void ParkRows(int y);
    void ParkUnder();
    void Unpark(SDL_Texture* texture);
    void FillQuad(const Affine& m, const Rect& r, Color col, float alpha);
    // `later`: a picture not decoded yet, left for after the walk that collects them.
    SDL_Texture* TextureFor(Sprite& sprite, bool& opaque, bool& later);
    // Pictures shown for the first time are decoded before a frame is drawn, several at once
    // on threads: decoding is most of the work of a frame that opens a screen, the first
    // frame above all.
    void LoadNewPictures();
    TextureSlot* SlotOf(Sprite& sprite);
    const TextureUse* UseOf(const Sprite& sprite) const;
    const TextureUse* UseOf(const TextureSlot& slot) const;
    // Bytes of the pictures held scaled across (see TextureUse) with their pixels: they take
    // the room, within the copies' budget, of the copy each was made from.
    int64_t AcrossBytes() const;
    // Down to the picture budget less `coming` bytes (pictures about to be decoded).
    void ReleaseIdlePictures(uint64_t idleMs, int64_t coming = 0);
    // `made`: a texture the picture was decoded into, else one is made of `surface` (freed
    // here either way).
    SDL_Texture* AddTexture(const Sprite& sprite, TextureSlot& slot, SDL_Texture* made,
                            SDL_Surface* surface, bool surfaceOpaque, const std::string& error,
                            bool& opaque, int heldW = 0, int heldH = 0);
    SDL_FPoint ToScreen(const Affine& m, float x, float y) const;
    void PushClip(const Affine& m, const Rect& r);
    void PopClip();

    SDL_Renderer* renderer_;
    TextCache texts_;
    std::shared_ptr<Registry> registry_;
    Letterbox box_;
    Vec2 design_{640, 1136};
    uint64_t now_ = 0, lastSweep_ = 0;
    uint64_t draws_ = 1;
    bool software_ = false;
    SDL_Surface* output_ = nullptr;
    SDL_Surface* own_ = nullptr;  // drawn into when the output is of another pixel format
    // Prepared copies together hold at most the budget, and one copy at most half of it: a
    // full-screen background pre-scaled at 1080 x 1920 is 8 MB, as much as the window
    // itself, and is filtered anew where a frame changes unless the budget is raised.
    int64_t mostPrescaled_ = int64_t{1} << 22;
    int64_t cacheBudget_ = int64_t{12} << 20;
    // Screens come and go (the loading screen, home, the ads, the panels): what they showed
    // need not stay decoded beside what is on screen now, least of all while the next
    // screen's pictures are decoded. A picture let go of and shown again costs one decoding
    // on the frame that shows it.
    int64_t pictureBudget_ = int64_t{8} << 20;
    uint64_t pictureIdleMs_ = 2000;
    compose::Scratch scratch_;
    std::vector<SDL_Rect> clips_;  // the canvas, then one per scroll view being drawn
    std::vector<Command> commands_, last_;
    std::unique_ptr<uint32_t[]> backdrop_;
    size_t backdropSize_ = 0;      // pixels
    size_t backdropCommands_ = 0;  // how many of the frame's first commands it holds; 0: none
    // A picture under the backdrop made this frame, and the pages of its pixels given back.
    struct Parking {
        TextureSlot* slot = nullptr;
        uintptr_t from = 0;                       // its first pixel
        size_t rowBytes = 0;                      // pitch
        uintptr_t first = 0, last = 0, done = 0;  // whole pages; given back up to `done`
        bool rows = false;  // laid by plain copies only: its rows go as the bands are laid
        std::vector<std::pair<int, int>> laid;  // the top and height of each copy
        int srcH = 0;
    };
    std::vector<Parking> parkPlan_;
    // Smaller pictures keep their pixels: decoding them again would cost more than they hold.
    static constexpr int64_t kParkBytes = int64_t{256} << 10;
    uint64_t backdropUsed_ = 0;  // ms
    size_t lastSame_ = 0;        // commands the frame shares with the last, from the first
    int stableUnder_ = 0;        // frames in a row that shared as many
    bool useBackdrop_ = true;
    int outWidth_ = 0, outHeight_ = 0, lastWidth_ = -1, lastHeight_ = -1;
    std::vector<SDL_Texture*> fresh_;   // textures made during this walk
    uint64_t textsBefore_ = 0;          // texts_.made() when the walk began
    std::vector<Sprite*> newPictures_;  // pictures the walk found not decoded yet
    bool collecting_ = false;           // the walk leaves those out, to decode them together
    EarlyPictures* early_ = nullptr;
    // Pictures the walk drew that are not held at their drawn size yet.
    std::vector<TextureSlot*> heldCandidates_;
    // The size each of `newPictures_` is wanted at, and whether only at that one, as laid out.
    struct NewSize {
        const Sprite* sprite;
        int w, h;
        bool one;
    };
    std::vector<NewSize> newSizes_;
    // New pictures at least this big that are to be held smaller are decoded one at a time.
    static constexpr int64_t kAloneBytes = int64_t{1} << 20;
    static constexpr size_t kMaxDecodeThreads = 8;
};

}  // namespace eng::sdl
