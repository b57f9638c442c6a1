#pragma once
// Draws a scene into memory with SDL's software renderer: no window, no display, the same
// drawing code as the window. Render tests, benchmarks and headless screenshots use it.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/headless/HeadlessBackend.h"

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Rect;

namespace eng {
class Scene;
}

namespace eng::sdl {

class SceneDrawer;

class SoftwareRenderer {
public:
    // An output of `width` x `height` pixels (e.g. 640 x 1136, 1080 x 1920).
    SoftwareRenderer(int width, int height);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    bool ok() const { return drawer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the whole scene (always, changed or not).
    void Draw(Scene& scene);
    // Draws only what changed since the last drawing, as the window does; false when
    // nothing did.
    bool DrawChanges(Scene& scene);
    // The areas the last DrawChanges drew again (the whole output after a Draw; none when
    // nothing changed), as the window would send them to the display.
    const std::vector<SDL_Rect>& areas() const { return areas_; }
    bool drawn() const { return drawn_; }
    // Writes the last drawing as a PNG file; false if there is none or writing failed.
    bool SavePng(const std::filesystem::path& file) const;
    // One output pixel, x from the left and y from the top; transparent black outside.
    Color PixelAt(int x, int y) const;

    SceneDrawer* drawer() { return drawer_.get(); }
    SDL_Surface* surface() { return surface_; }

private:
    int width_, height_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneDrawer> drawer_;
    std::vector<SDL_Rect> areas_;
    bool drawn_ = false;
};

// A renderer for eng::HeadlessBackend::SetRenderer: draws changed frames into a software
// renderer of the given size and writes captures from it. With `drawOnCapture`, frames are
// only drawn when a capture asks for one, which keeps long headless runs fast; the capture
// then shows the scene as it is at capture time.
HeadlessBackend::Renderer MakeSoftwareRenderer(int width, int height, bool drawOnCapture = false);

}  // namespace eng::sdl
