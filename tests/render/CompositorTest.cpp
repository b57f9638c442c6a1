// The software path's pixel routines: whatever instruction set draws, and whichever part of
// the output is drawn, the pixels are the same; a prepared (scaled, tinted) copy lays
// exactly what filtering on the fly lays.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/sdl/Compositor.h"

namespace {

namespace cp = eng::sdl::compose;

struct Image {
    int w, h;
    std::vector<uint32_t> px;
    Image(int w_, int h_, uint32_t fill = 0xff000000u) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
    cp::Pixels pixels() { return {px.data(), w, w, h}; }
};

// A picture with every kind of pixel: clear, half seen, opaque; premultiplied.
Image Noise(int w, int h, unsigned seed) {
    Image im(w, h);
    std::mt19937 rng(seed);
    for (auto& p : im.px) {
        const uint32_t a =
            std::array<uint32_t, 4>{0, 255, 128, static_cast<uint32_t>(rng() & 255)}[rng() % 4];
        p = a << 24 | (rng() & 0xffffff);
    }
    cp::Premultiply(im.px.data(), im.px.size());
    return im;
}

struct Case {
    const char* what;
    SDL_Rect dst;
    int srcW, srcH;
    cp::Tint tint;
    bool blend;
};

const Case kCases[] = {
    {"same size, plain", {3, 5, 40, 30}, 40, 30, {}, true},
    {"same size, tinted and faded", {3, 5, 40, 30}, 40, 30, {200, 100, 50, 128}, true},
    {"enlarged", {-7, 2, 91, 77}, 40, 30, {}, true},
    {"enlarged, tinted", {1, 1, 91, 77}, 40, 30, {255, 0, 128, 200}, true},
    {"shrunk", {10, 10, 33, 21}, 80, 60, {}, true},
    {"enlarged, copied", {0, 0, 120, 100}, 40, 30, {}, false},
    // Copied from a copy scaled across, its rows are mixed straight into the output.
    {"enlarged, copied, partly off the output", {-9, -4, 97, 123}, 40, 30, {}, false},
};

class Compositor : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { cp::UseScalar(false); }
};

TEST_P(Compositor, EveryPathAndEveryPartLaysTheSamePixels) {
    const Case& c = GetParam();
    Image src = Noise(c.srcW, c.srcH, 7);
    Image base = Noise(130, 110, 9);
    for (auto& p : base.px) p |= 0xff000000u;  // the output is opaque
    cp::Scratch scratch;
    const SDL_Rect all{0, 0, base.w, base.h};

    const auto draw = [&](bool scalar, const std::vector<SDL_Rect>& parts) {
        cp::UseScalar(scalar);
        Image out = base;
        for (const SDL_Rect& r : parts)
            cp::Picture(out.pixels(), r, c.dst, src.pixels(), c.tint, c.blend, scratch);
        return out.px;
    };
    const std::vector<uint32_t> whole = draw(false, {all});
    EXPECT_EQ(whole, draw(true, {all})) << "SIMD and plain C++ differ";
    // In strips of odd sizes, as a partial redraw would.
    std::vector<SDL_Rect> strips;
    for (int y = 0; y < base.h; y += 13)
        for (int x = 0; x < base.w; x += 37)
            strips.push_back({x, y, std::min(37, base.w - x), std::min(13, base.h - y)});
    EXPECT_EQ(whole, draw(false, strips)) << "a part drawn alone differs";

    // A prepared copy drawn at its own size, untinted, lays the same pixels.
    cp::UseScalar(false);
    Image prepared(c.dst.w, c.dst.h, 0);
    cp::Prepare(prepared.pixels(), src.pixels(), c.tint, scratch);
    Image out = base;
    cp::Picture(out.pixels(), all, c.dst, prepared.pixels(), {}, c.blend, scratch);
    EXPECT_EQ(whole, out.px) << "the prepared copy differs";

    // So does a copy scaled across only, at the picture's own height (how a full-screen
    // background is kept), tinted on the fly.
    Image across(c.dst.w, c.srcH, 0);
    cp::Prepare(across.pixels(), src.pixels(), {}, scratch);
    for (bool scalar : {false, true}) {
        cp::UseScalar(scalar);
        out = base;
        for (const SDL_Rect& r : strips)
            cp::Picture(out.pixels(), r, c.dst, across.pixels(), c.tint, c.blend, scratch);
        EXPECT_EQ(whole, out.px) << "the copy scaled across differs"
                                 << (scalar ? " (plain C++)" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, Compositor, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.what;
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(CompositorTurned, PartsMatchTheWholeAndAQuarterTurnMovesPixels) {
    Image src = Noise(20, 10, 3);
    for (auto& p : src.px) p |= 0xff000000u;
    cp::Scratch scratch;
    Image whole(60, 60), parts(60, 60);
    const SDL_FRect dst{20, 25, 20, 10};
    cp::Turned(whole.pixels(), {0, 0, 60, 60}, dst, 90, false, src.pixels(), {}, scratch);
    for (int y = 0; y < 60; y += 7)
        cp::Turned(parts.pixels(), {0, y, 60, 7}, dst, 90, false, src.pixels(), {}, scratch);
    EXPECT_EQ(whole.px, parts.px);
    // A quarter turn clockwise about the centre (30, 30): picture pixel (x, y) lands at
    // output (34 - y, 20 + x), give or take the rounding of the turn.
    for (auto [x, y] : {std::pair{5, 5}, {12, 3}, {15, 7}}) {
        const uint32_t got = whole.px[size_t(20 + x) * 60 + (34 - y)],
                       want = src.px[size_t(y) * 20 + x];
        for (int k = 0; k < 32; k += 8)
            EXPECT_NEAR(int((got >> k) & 255), int((want >> k) & 255), 2) << x << "," << y;
    }
}

// Turned pictures are laid eight pixels at a time where the machine can, pixel by pixel at
// the picture's edges and elsewhere: the same pixels at every angle, size, tint and mirror.
TEST(CompositorTurned, TheSimdAndThePlainLoopsLayTheSamePixels) {
    const struct {
        int w, h;
        SDL_FRect dst;
        double angle;
        bool flip;
        cp::Tint tint;
    } cases[] = {
        {37, 23, {10.5f, 12.25f, 90, 55}, 3.0, false, {}},  // a brick's wobble
        {64, 64, {-20, 30, 150, 150}, 33.7, true, {}},      // off the left edge
        {16, 40, {40, 40, 30, 80}, -118.2, false, {255, 128, 0, 200}},
        {50, 50, {5, 5, 110, 110}, 0.001, false, {10, 20, 30, 255}},
        {9, 9, {60, 60, 8, 8}, 271, true, {255, 255, 255, 40}},  // smaller than the source
    };
    for (const auto& c : cases) {
        Image src = Noise(c.w, c.h, 11);
        Image simd(140, 140, 0xff336699u), plain = simd;
        cp::Scratch scratch;
        cp::Turned(simd.pixels(), {0, 0, 140, 140}, c.dst, c.angle, c.flip, src.pixels(), c.tint,
                   scratch);
        cp::UseScalar(true);
        cp::Turned(plain.pixels(), {0, 0, 140, 140}, c.dst, c.angle, c.flip, src.pixels(), c.tint,
                   scratch);
        cp::UseScalar(false);
        EXPECT_EQ(simd.px, plain.px) << c.angle << " degrees";
        EXPECT_NE(simd.px, Image(140, 140, 0xff336699u).px) << "nothing laid";
    }
}

TEST(CompositorFill, BlendsPremultipliedAndCopiesPlainly) {
    Image out(8, 8, 0xff204060u);
    cp::FillRect(out.pixels(), {0, 0, 8, 8}, {2, 2, 4, 4}, {255, 255, 255, 128}, true);
    // 0x20 + (255 - 0x20) * 128 / 255 and so on, rounded.
    EXPECT_EQ(out.px[2 * 8 + 2], 0xff90a0b0u);
    EXPECT_EQ(out.px[0], 0xff204060u);
    cp::FillRect(out.pixels(), {0, 0, 8, 8}, {0, 0, 1, 1}, {1, 2, 3, 0}, false);
    EXPECT_EQ(out.px[0], 0xff010203u);
}

// A dimming laid straight from the pixels under it gives what copying them and blending the
// fill over the copy gives, on every instruction set and at every opacity.
TEST(CompositorFill, OverPixelsBelowMatchesCopyThenBlend) {
    Image under = Noise(37, 9, 3);
    for (auto& p : under.px) p |= 0xff000000u;
    for (const bool scalar : {false, true}) {
        cp::UseScalar(scalar);
        for (const uint8_t a : {0, 1, 77, 128, 254, 255}) {
            const SDL_Color c{200, 30, 90, a};
            const SDL_Rect area{2, 1, 33, 7};
            Image copied = under;
            cp::FillRect(copied.pixels(), area, area, c, true);
            Image fused(37, 9, 0xff010203u);
            cp::FillRectOver(fused.pixels(), under.pixels(), area, c);
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 37; ++x) {
                    const SDL_Point at{x, y};
                    const bool inside = SDL_PointInRect(&at, &area) == SDL_TRUE;
                    const uint32_t want = inside ? copied.px[size_t(y) * 37 + x] : 0xff010203u;
                    ASSERT_EQ(fused.px[size_t(y) * 37 + x], want)
                        << (scalar ? "scalar" : "simd") << " alpha " << int(a) << " at " << x << ","
                        << y;
                }
        }
    }
    cp::UseScalar(false);
}

}  // namespace
