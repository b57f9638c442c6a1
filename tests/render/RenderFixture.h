#pragma once
// Shared set-up of the render tests: SDL without a display, an engine on the headless
// backend with the shipped data and generated assets, and pixel helpers.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "tests/support/HeadlessEngine.h"

namespace render_test {

// Tests never open a real display or sound device (test.sh sets these too).
inline void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline std::filesystem::path AssetDir() {
    return std::filesystem::path(PLINKORO_TEST_BIN_DIR) / "assets";
}
inline std::filesystem::path SourceDir() {
    return PLINKORO_SOURCE_DIR;
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba ToRgba(eng::Color c) {
    auto ch = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

inline ::testing::AssertionResult Near(Rgba got, Rgba want, int tolerance) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << "," << got.g << "," << got.b << ") want (" << want.r << ","
           << want.g << "," << want.b << ") +-" << tolerance;
}

// A PNG's pixels as RGBA32; empty when it cannot be read.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool ok() const { return w > 0; }
    Rgba At(int x, int y) const {
        const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Mean colour of the square of pixels within `r` of (x, y), all inside the picture.
    Rgba Mean(int x, int y, int r) const {
        long sr = 0, sg = 0, sb = 0, sa = 0, n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                const Rgba c = At(i, j);
                sr += c.r, sg += c.g, sb += c.b, sa += c.a, ++n;
            }
        return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n),
                static_cast<int>(sa / n)};
    }
};

inline Picture LoadPicture(const std::filesystem::path& file) {
    Picture out;
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return out;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return out;
    out.w = c->w;
    out.h = c->h;
    out.px.resize(static_cast<size_t>(c->w) * c->h * 4);
    SDL_LockSurface(c);
    for (int y = 0; y < c->h; ++y)
        std::memcpy(&out.px[static_cast<size_t>(y) * c->w * 4],
                    static_cast<uint8_t*>(c->pixels) + y * c->pitch, static_cast<size_t>(c->w) * 4);
    SDL_UnlockSurface(c);
    SDL_FreeSurface(c);
    return out;
}

// WCAG relative luminance.
inline double Luminance(double r, double g, double b) {
    auto lin = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
inline double Contrast(double y1, double y2) {
    return (std::max(y1, y2) + 0.05) / (std::min(y1, y2) + 0.05);
}
inline double Luminance(Rgba c) {
    return Luminance(c.r / 255.0, c.g / 255.0, c.b / 255.0);
}
inline double Contrast(Rgba a, Rgba b) {
    return Contrast(Luminance(a), Luminance(b));
}

// An engine on the headless backend that finds data/ and the generated assets.
class EngineTest : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        UseDummyDrivers();
        Open();
    }
    void TearDown() override { Close(); }

    // An image node in root space: centre `pos`, `size` in design pixels.
    eng::Node* AddImage(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Color color,
                        const std::string& sprite = {}, eng::Node* parent = nullptr) {
        eng::Node* n = scene().CreateNode(name, parent);
        n->SetLocalPosition({pos.x, pos.y, 0});
        n->SetSize(size);
        auto* img = n->AddComponent<eng::Image>();
        img->SetColor(color);
        if (!sprite.empty()) img->SetSprite(engine().resources().LoadSprite(sprite));
        return n;
    }
};

}  // namespace render_test
