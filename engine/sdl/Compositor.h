#pragma once
// The software path's own pixel work: what the game draws (plain copies, alpha blends, a
// constant tint and opacity, scaled and turned pictures, filled shapes, text), done on
// whole rows at a time with SSE2 or AVX2 where the machine has them and plain C++
// elsewhere, into an opaque 32-bit output (blue in the low byte, as ARGB8888 and RGB888).
//
// Pictures are kept with premultiplied alpha. Every output pixel is worked out from its own
// position only (never from where the drawn area starts), and every code path does the same
// integer sums: a part of the output drawn again matches its surroundings exactly, and a
// picture drawn from a prepared copy (see Prepare) matches one filtered on the fly.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng::sdl::compose {

// 32-bit pixels, `pitch` counted in pixels.
struct Pixels {
    uint32_t* data = nullptr;
    int pitch = 0;
    int w = 0, h = 0;
    uint32_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * pitch; }
};

// A constant colour and opacity laid over a picture, 0..255 each.
struct Tint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool identity() const { return (r & g & b & a) == 255; }
    uint32_t packed() const {
        return uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | uint32_t{b};
    }
};

// Room the filters reuse from one call to the next.
struct Scratch {
    // Where the output columns of a scaled picture sample it: a frame is laid a band of rows
    // at a time, so the same few pictures ask for the same columns once a band.
    struct Columns {
        int areaX = 0, n = -1, dstX = 0, dstW = 0, srcW = 0;  // what they were worked out for
        int safe = 0;                   // the columns from here on have no pixel after them
        std::vector<int> columns;       // per output column: lower source column, its weight
        std::vector<uint16_t> weights;  // the same weights, four lanes each (SIMD)
        uint64_t used = 0;
    };
    static constexpr size_t kColumnSets = 8;
    Columns sets[kColumnSets];
    uint64_t uses = 0;
    std::vector<uint16_t> row;   // one output row's mix of two source rows, 4 lanes a pixel
    std::vector<uint32_t> line;  // one output row of filtered pixels
};

// Which instruction set the row loops use: "avx2", "sse2" or "scalar".
const char* Isa();
// Forces the plain C++ loops (tests compare them with the SIMD ones).
void UseScalar(bool scalar);

// Straight alpha to premultiplied, in place.
void Premultiply(uint32_t* pixels, size_t count);
// A streaming texture of the software renderer holding `surface`'s pixels premultiplied,
// so the compositor can read them (null on failure). The surface is left as it is.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface);
// The pixels of a texture made by MakeTexture (or a streaming ARGB8888 one).
bool Read(SDL_Texture* texture, Pixels& out);

// `area` is where the output may change (within the output); the rest of each call's shape
// is clipped away.
void FillRect(const Pixels& out, const SDL_Rect& area, const SDL_Rect& rect, SDL_Color c,
              bool blend);
// The colour `c` blended over `under`'s pixels of `area` into the same pixels of `out`: what
// copying them and then FillRect(out, area, area, c, true) leaves, in one pass.
void FillRectOver(const Pixels& out, const Pixels& under, const SDL_Rect& area, SDL_Color c);
// A convex quadrilateral: the pixels whose centre is inside it.
void FillQuad(const Pixels& out, const SDL_Rect& area, const SDL_FPoint quad[4], SDL_Color c);
// `src` laid over the whole-pixel rectangle `dst` (scaled bilinearly when the sizes differ),
// tinted; blended by its alpha, or copied as it is when `blend` is false.
void Picture(const Pixels& out, const SDL_Rect& area, const SDL_Rect& dst, const Pixels& src,
             Tint tint, bool blend, Scratch& scratch);
// `src` over `dst` turned `angle` degrees clockwise about its centre (mirrored top to
// bottom first with `flip`), filtered bilinearly, with soft edges.
void Turned(const Pixels& out, const SDL_Rect& area, const SDL_FRect& dst, double angle, bool flip,
            const Pixels& src, Tint tint, Scratch& scratch);
// `to` filled with `src` scaled to its size and tinted: exactly the pixels Picture lays
// before blending, so drawing `to` untinted at its own size gives the same output.
void Prepare(const Pixels& to, const Pixels& src, Tint tint, Scratch& scratch);
// A picture handed over a row at a time, premultiplied: `row(y)` is asked for rows top to
// bottom, never for one above the row before the last one asked for, and the pixels it
// gave for the last two stay where they are.
struct Rows {
    int w = 0, h = 0;
    std::function<const uint32_t*(int y)> row;
};
// The same as Prepare from the whole picture, with only two of its rows at hand at a time:
// a picture scaled down as it is decoded is never whole at its stored size.
void Prepare(const Pixels& to, const Rows& src, Tint tint, Scratch& scratch);

}  // namespace eng::sdl::compose
