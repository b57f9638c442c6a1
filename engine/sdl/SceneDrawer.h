#pragma once
// Draws a scene through an SDL renderer: the window and the offscreen software renderer share
// this code, so a render test sees exactly what a player sees.
//
// Order: depth-first, a parent before its children, siblings in order; inactive nodes and
// subtrees whose opacity is zero are skipped. The design canvas is letterboxed into the
// output and scaled to its pixels, so drawing is sharp on high-density screens.
#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

#include "engine/Math.h"
#include "engine/sdl/TextCache.h"

namespace eng {
class Node;
class Scene;
class Sprite;
class Image;
class Text;
class ParticleEffect;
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

class SceneDrawer {
public:
    // `fontNote`: see TextCache.
    explicit SceneDrawer(SDL_Renderer* renderer, std::filesystem::path fontNote = {});
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Clears the output and draws the whole scene into it.
    void Draw(Scene& scene, int outWidth, int outHeight);
    const Letterbox& letterbox() const { return box_; }

    TextCache& texts() { return texts_; }
    // Pictures loaded into textures and still held by a sprite.
    size_t textureCount() const;

    // Shared with the sprites that hold textures of this drawer.
    struct Registry;

private:
    struct Affine {
        float a, b, c, d, tx, ty;
    };
    void DrawNode(Node& n, const Affine& parent, float alpha);
    void DrawImage(const Node& n, const Image& img, const Affine& m, float alpha);
    void DrawText(const Node& n, const Text& t, const Affine& m, float alpha);
    void DrawParticles(const ParticleEffect& p, const Affine& m, float alpha);
    // Draws `tex` over the local rectangle `r` mapped by `m`. `opaque` pictures at full
    // opacity are copied without blending; `prescale` lets the software renderer keep a
    // copy at the drawn size.
    void DrawQuad(SDL_Texture* tex, const Affine& m, const Rect& r, Color tint, float alpha,
                  bool opaque, bool prescale);
    SDL_Texture* Scaled(SDL_Texture* source, int w, int h);
    void FillQuad(const Affine& m, const Rect& r, Color col, float alpha);
    SDL_Texture* TextureFor(Sprite& sprite, bool& opaque);
    // Pictures shown for the first time are decoded before a frame is drawn, several at once
    // on threads: decoding is most of the work of a frame that opens a screen, the first
    // frame above all.
    void LoadNewPictures(Node& root);
    void CollectNew(Node& n, float alpha);
    TextureSlot* SlotOf(Sprite& sprite);
    const TextureUse* UseOf(const Sprite& sprite) const;
    SDL_Texture* AddTexture(const Sprite& sprite, TextureSlot& slot, SDL_Surface* surface,
                            bool surfaceOpaque, const std::string& error, bool& opaque);
    SDL_FPoint ToScreen(const Affine& m, float x, float y) const;
    void PushClip(const Affine& m, const Rect& r);
    void PopClip();

    SDL_Renderer* renderer_;
    TextCache texts_;
    std::shared_ptr<Registry> registry_;
    SDL_Texture* dot_ = nullptr;  // soft disc for particle bursts
    Letterbox box_;
    Vec2 design_{640, 1136};
    uint64_t now_ = 0, lastSweep_ = 0;
    uint64_t draws_ = 1;
    bool software_ = false;
    std::vector<SDL_Rect> clips_;  // the canvas, then one per scroll view being drawn
    std::vector<Sprite*> newPictures_;
    static constexpr size_t kMaxDecodeThreads = 8;
};

}  // namespace eng::sdl
