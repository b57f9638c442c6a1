/*
 * Draws scenes into a memory surface and reads them back as single pixels or a PNG. The
 * constructor builds surface, renderer and drawer in that order and stops at the first failure, so
 * a set drawer_ means all three exist. Draw paints everything, while DrawChanges builds on the
 * pixels the previous drawing left in the surface. MakeSoftwareRenderer wraps one instance in a
 * callback for headless runs.
 */
#include "engine/sdl/SoftwareRenderer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/SceneDrawer.h"

namespace eng::sdl {

// Sizes are clamped rather than refused: 0 becomes 1 and 10000 becomes 8192.
SoftwareRenderer::SoftwareRenderer(int width, int height)
    : width_(std::clamp(width, 1, 8192)), height_(std::clamp(height, 1, 8192)) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) {
        log::Error(std::string("software renderer: no surface: ") + SDL_GetError());
        return;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log::Error(std::string("software renderer: ") + SDL_GetError());
        return;
    }
    drawer_ = std::make_unique<SceneDrawer>(renderer_);
    drawer_->SetOutput(surface_);
}

SoftwareRenderer::~SoftwareRenderer() {
    drawer_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    // Freed last, because the renderer draws into it.
    if (surface_) SDL_FreeSurface(surface_);
}

void SoftwareRenderer::Draw(Scene& scene) {
    if (!drawer_) return;
    drawer_->Draw(scene, width_, height_);
    // SDL queues drawing commands; presenting runs them, so the surface holds the frame before it
    // is read.
    SDL_RenderPresent(renderer_);
    areas_.assign(1, SDL_Rect{0, 0, width_, height_});
    drawn_ = true;
}

bool SoftwareRenderer::DrawChanges(Scene& scene) {
    if (!drawer_) return false;
    // With no earlier frame in the surface there is nothing to add changes to.
    if (!drawn_) {
        Draw(scene);
        return true;
    }
    if (!drawer_->DrawChanges(scene, width_, height_, /*keepsPixels=*/true, areas_)) {
        areas_.clear();
        return false;
    }
    SDL_RenderPresent(renderer_);
    return true;
}

bool SoftwareRenderer::SavePng(const std::filesystem::path& file) const {
    if (!drawn_ || !surface_) return false;
    std::string why;
    if (!WritePng(surface_, file, why)) {
        log::Error("cannot write " + file.string() + ": " + why);
        return false;
    }
    return true;
}

Color SoftwareRenderer::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    SDL_LockSurface(surface_);
    // The pitch is in bytes and may exceed width * 4, so rows are stepped in bytes and only then
    // indexed as 32-bit pixels.
    const auto* row =
        static_cast<const Uint8*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    const Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    SDL_UnlockSurface(surface_);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, surface_->format, &r, &g, &b, &a);
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

HeadlessBackend::Renderer MakeSoftwareRenderer(int width, int height, bool drawOnCapture) {
    // Shared ownership lets the callback be copied, with all copies drawing into one surface.
    auto sr = std::make_shared<SoftwareRenderer>(width, height);
    return [sr, drawOnCapture](Scene& scene, const std::filesystem::path* captureTo) {
        if (!sr->ok()) return false;
        if (!captureTo) {
            // The result is dropped: an unchanged frame is still a success.
            if (!drawOnCapture) sr->DrawChanges(scene);
            return true;
        }
        // Otherwise the surface already holds the last drawn frame, which is saved as it is.
        if (drawOnCapture || !sr->drawn()) sr->Draw(scene);
        return sr->SavePng(*captureTo);
    };
}

}  // namespace eng::sdl
