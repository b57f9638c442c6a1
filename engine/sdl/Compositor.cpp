/*
 * Draws into 32-bit pixel buffers on the CPU: plain rectangles, four-cornered shapes, and pictures
 * that are scaled, tinted or turned. A drawing call clips to its area, works out its pixels a row
 * at a time in premultiplied form, and mostly passes each row to the function held in the shared
 * Dispatch, which tints it and then blends, copies or keeps it. Scaled pictures go through Filter,
 * and it and Turned keep their working rows in the caller's Scratch, so one Scratch serves one
 * call at a time. MakeTexture builds the premultiplied streaming textures whose memory Read then
 * exposes as Pixels. Apart from FillRectOver, the calls that take an area do not clamp it to the
 * output, so it must already lie inside.
 */
#include "engine/sdl/Compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
// SSE2 is settled here at compile time, while AVX2 is looked for at run time in Dispatch::Pick.
// That is why the AVX2 functions carry a target attribute of their own and must be reached only
// through the flags and pointers Pick sets.
#define PLK_X86_SIMD 1
#else
#define PLK_X86_SIMD 0
#endif

namespace eng::sdl::compose {
namespace {

constexpr uint32_t kOpaque = 0xff000000u;

// x * m / 255, rounded to nearest, for x and m in 0..255; every path below uses these sums.
inline uint32_t Mul255(uint32_t x, uint32_t m) {
    // The largest sum is 255 * 255 + 128 = 65153, and adding its own high byte gives 65407, so it
    // all fits in 16 unsigned bits and the vector versions can use 16-bit lanes. For x = 200, m =
    // 128: t = 25728, plus 100 is 25828, and the shift gives 100. A multiplier of 255 gives x back
    // exactly.
    const uint32_t t = x * m + 128;
    return (t + (t >> 8)) >> 8;
}

// How a row of pixels is laid down.
enum class Mode { Blend, Copy, Keep };  // over the output; replacing it; as they are (Prepare)

// The four per-channel multipliers of a tint on premultiplied pixels, memory order (blue,
// green, red, alpha).
struct Factors {
    uint16_t c[4];
    // Set when the tint changes nothing, so that the row functions can leave out the
    // multiplications.
    bool identity;
};

// The colour multipliers take in the tint's alpha because premultiplied pixels must have their
// colours faded along with their alpha. A tint with red 255 and alpha 128 gives 128 for both red
// and alpha.
Factors FactorsOf(Tint t) {
    Factors f;
    f.c[0] = static_cast<uint16_t>(Mul255(t.b, t.a));
    f.c[1] = static_cast<uint16_t>(Mul255(t.g, t.a));
    f.c[2] = static_cast<uint16_t>(Mul255(t.r, t.a));
    f.c[3] = t.a;
    f.identity = t.identity();
    return f;
}

// --- one row: tint, then blend, copy or keep -----------------------------------------------

inline uint32_t TintPixel(uint32_t p, const Factors& f) {
    // Each product is back within 0..255 before it is shifted into place, so the channels can be
    // joined with OR and none spills into the next.
    return Mul255(p & 0xff, f.c[0]) | Mul255((p >> 8) & 0xff, f.c[1]) << 8 |
           Mul255((p >> 16) & 0xff, f.c[2]) << 16 | Mul255(p >> 24, f.c[3]) << 24;
}

// Source over destination for a premultiplied source: its colour is added as it stands and only
// the destination is scaled, by 255 minus the source's alpha. With alpha and channel both 128 over
// a destination of 255, this is 128 + Mul255(255, 127) = 255. The limit at 255 matters only for a
// source channel larger than its alpha. The result is marked opaque whatever alpha the destination
// had.
inline uint32_t BlendPixel(uint32_t d, uint32_t s) {
    const uint32_t inv = 255 - (s >> 24);
    const uint32_t b = std::min<uint32_t>(255, (s & 0xff) + Mul255(d & 0xff, inv));
    const uint32_t g = std::min<uint32_t>(255, ((s >> 8) & 0xff) + Mul255((d >> 8) & 0xff, inv));
    const uint32_t r = std::min<uint32_t>(255, ((s >> 16) & 0xff) + Mul255((d >> 16) & 0xff, inv));
    return kOpaque | r << 16 | g << 8 | b;
}

// The reference for the vector rows, and what finishes the pixels they leave over. Blending skips
// clear pixels altogether, whereas a vector group holding clear pixels beside others is computed
// as a whole. The two agree as long as clear pixels have zero colour and the output is already
// opaque.
void RowScalar(uint32_t* dst, const uint32_t* src, int n, const Factors& f, Mode mode) {
    for (int i = 0; i < n; ++i) {
        uint32_t s = src[i];
        if (!f.identity) s = TintPixel(s, f);
        switch (mode) {
            case Mode::Blend:
                // Alpha is tested after the tint, so an opaque pixel under a half-clear tint is
                // blended, not stored.
                if ((s >> 24) == 255)
                    dst[i] = s;
                else if (s >> 24)
                    dst[i] = BlendPixel(dst[i], s);
                break;
            case Mode::Copy:
                // Alpha is forced to 255 without dividing the colour back, so a half-clear pixel
                // is copied as if it lay over black.
                dst[i] = s | kOpaque;
                break;
            case Mode::Keep:
                dst[i] = s;
                break;
        }
    }
}

#if PLK_X86_SIMD
// The low 16 bits of the product are enough, because Mul255's sums never pass 65407. Both x and m
// must be in 0..255 in every lane.
inline __m128i Mul255x8(__m128i x, __m128i m) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

void RowSse2(uint32_t* dst, const uint32_t* src, int n, const Factors& f, Mode mode) {
    const __m128i zero = _mm_setzero_si128();
    // The arguments run from the highest lane to the lowest, so lane 0 gets c[0]. That matches the
    // unpacked bytes, which start with blue, and the four factors repeat for the second pixel.
    const __m128i m = _mm_set_epi16(static_cast<short>(f.c[3]), static_cast<short>(f.c[2]),
                                    static_cast<short>(f.c[1]), static_cast<short>(f.c[0]),
                                    static_cast<short>(f.c[3]), static_cast<short>(f.c[2]),
                                    static_cast<short>(f.c[1]), static_cast<short>(f.c[0]));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    const __m128i full = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The loads and stores are the unaligned kind, since a row can start at any pixel of a
        // picture.
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Four pixels are 16 bytes, and the products need 16 bits each, so the tint widens them
        // into two halves and packs them back together.
        if (!f.identity)
            s = _mm_packus_epi16(Mul255x8(_mm_unpacklo_epi8(s, zero), m),
                                 Mul255x8(_mm_unpackhi_epi8(s, zero), m));
        auto* d = reinterpret_cast<__m128i*>(dst + i);
        if (mode == Mode::Keep) {
            _mm_storeu_si128(d, s);
            continue;
        }
        if (mode == Mode::Copy) {
            _mm_storeu_si128(d, _mm_or_si128(s, opaque));
            continue;
        }
        // The opaque constant also serves as the mask for the alpha byte, so comparing the result
        // with zero or with the constant itself finds clear and opaque pixels.
        const __m128i alpha = _mm_and_si128(s, opaque);
        const int seen = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
        if (seen == 0xffff) continue;  // all four clear
        // All four are opaque, so they replace the output without its being read. A group of mixed
        // alphas falls through to the full blend, which gives the opaque ones the same result:
        // their weight for the output is 0.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xffff) {
            _mm_storeu_si128(d, s);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(d);
        __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
        // Copies each pixel's alpha, the fourth lane of its four, over all four, so that 255 minus
        // alpha can scale every channel of the output pixel.
        const __m128i alo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xff), 0xff);
        const __m128i ahi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xff), 0xff);
        const __m128i dlo = Mul255x8(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, alo));
        const __m128i dhi = Mul255x8(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, ahi));
        // The saturating add is BlendPixel's limit at 255 for all sixteen bytes at once, and the
        // OR gives the forced opaque alpha.
        _mm_storeu_si128(d, _mm_or_si128(_mm_adds_epu8(s, _mm_packus_epi16(dlo, dhi)), opaque));
    }
    // Zero to three pixels are left, and RowScalar returns at once when there are none.
    RowScalar(dst + i, src + i, n - i, f, mode);
}

// The inline helpers need the same target attribute as the loops that call them, or the compiler
// refuses the AVX2 intrinsics in a build made for plain SSE2.
__attribute__((target("avx2"))) inline __m256i Mul255x16(__m256i x, __m256i m) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, m), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

__attribute__((target("avx2"))) void RowAvx2(uint32_t* dst, const uint32_t* src, int n,
                                             const Factors& f, Mode mode) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i m = _mm256_set_epi16(
        static_cast<short>(f.c[3]), static_cast<short>(f.c[2]), static_cast<short>(f.c[1]),
        static_cast<short>(f.c[0]), static_cast<short>(f.c[3]), static_cast<short>(f.c[2]),
        static_cast<short>(f.c[1]), static_cast<short>(f.c[0]), static_cast<short>(f.c[3]),
        static_cast<short>(f.c[2]), static_cast<short>(f.c[1]), static_cast<short>(f.c[0]),
        static_cast<short>(f.c[3]), static_cast<short>(f.c[2]), static_cast<short>(f.c[1]),
        static_cast<short>(f.c[0]));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
    const __m256i full = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        // Unpacking and packing both work within each 128-bit half, so the shuffled order the
        // first makes is undone by the second, and no permute is needed here.
        if (!f.identity)
            s = _mm256_packus_epi16(Mul255x16(_mm256_unpacklo_epi8(s, zero), m),
                                    Mul255x16(_mm256_unpackhi_epi8(s, zero), m));
        auto* d = reinterpret_cast<__m256i*>(dst + i);
        if (mode == Mode::Keep) {
            _mm256_storeu_si256(d, s);
            continue;
        }
        if (mode == Mode::Copy) {
            _mm256_storeu_si256(d, _mm256_or_si256(s, opaque));
            continue;
        }
        const __m256i alpha = _mm256_and_si256(s, opaque);
        // With 32 bytes compared, all 32 bits of the mask are set, which reads as -1 in an int.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaque)) == -1) {
            _mm256_storeu_si256(d, s);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(d);
        const __m256i slo = _mm256_unpacklo_epi8(s, zero), shi = _mm256_unpackhi_epi8(s, zero);
        const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(slo, 0xff), 0xff);
        const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(shi, 0xff), 0xff);
        const __m256i dlo = Mul255x16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(full, alo));
        const __m256i dhi = Mul255x16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(full, ahi));
        _mm256_storeu_si256(
            d, _mm256_or_si256(_mm256_adds_epu8(s, _mm256_packus_epi16(dlo, dhi)), opaque));
    }
    // The rest of the row, and everything after it, is SSE code: leaving the upper halves
    // of the registers dirty would slow each of its instructions down.
    _mm256_zeroupper();
    // Up to seven pixels are left, passed down by size: a row of 15 goes as 8 here, 4 in RowSse2
    // and 3 in RowScalar.
    RowSse2(dst + i, src + i, n - i, f, mode);
}

// Turned pixels x .. n - 1 of a row (see Turned), eight at a time while all eight sample
// inside the picture or not at all; where it stopped. The float sums are the scalar ones,
// operation for operation (no fused multiply-add), so every pixel comes out the same.
struct TurnedRow {
    // cx is the centre's x in the output, dy the row's distance from the centre, cs and sn the
    // cosine and sine of the angle, and kx and ky the picture pixels to one output pixel. ky is
    // negative for a flipped picture.
    float cx, dy, cs, sn, kx, ky, cw, ch;  // cw, ch: half the picture's size
    // The pitch counts pixels, not bytes, as it is used both as an offset from a pixel pointer and
    // to build gather indices.
    int w, h, pitch;
    const uint32_t* data;
};

// Eight pixels' channels mixed, `f` (0..256) parts of b: two channels a multiply, as the
// scalar loop does.
__attribute__((target("avx2"))) inline __m256i MixTurned(__m256i a, __m256i b, __m256i f) {
    // Each 32-bit lane holds two channels with eight spare bits above each. The weights add up to
    // 256, so a sum is at most 255 * 256 = 65280 and cannot carry into the channel above.
    const __m256i lanes = _mm256_set1_epi32(0x00ff00ff);
    const __m256i g = _mm256_sub_epi32(_mm256_set1_epi32(256), f);
    const __m256i lo = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(a, lanes), g),
                                           _mm256_mullo_epi32(_mm256_and_si256(b, lanes), f)),
                          8),
        lanes);
    const __m256i hi = _mm256_and_si256(
        _mm256_srli_epi32(
            _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 8), lanes), g),
                _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), lanes), f)),
            8),
        lanes);
    return _mm256_or_si256(lo, _mm256_slli_epi32(hi, 8));
}

// `line` holds pixel x at line[x - origin].
__attribute__((target("avx2"))) int TurnedAvx2(uint32_t* line, int origin, const TurnedRow& t,
                                               int x, int n) {
    // Returns the first pixel not done, which is either where fewer than eight are left or the
    // start of a group that needs the scalar edge handling. The caller must finish from there.
    const __m256 half = _mm256_set1_ps(0.5f), cx = _mm256_set1_ps(t.cx);
    const __m256 cs = _mm256_set1_ps(t.cs), sn = _mm256_set1_ps(t.sn);
    const __m256 dysn = _mm256_mul_ps(_mm256_set1_ps(t.dy), sn);
    const __m256 dycs = _mm256_mul_ps(_mm256_set1_ps(t.dy), cs);
    const __m256 kx = _mm256_set1_ps(t.kx), ky = _mm256_set1_ps(t.ky);
    const __m256 cw = _mm256_set1_ps(t.cw), ch = _mm256_set1_ps(t.ch);
    const __m256 minus1 = _mm256_set1_ps(-1), fw = _mm256_set1_ps(static_cast<float>(t.w));
    const __m256 fh = _mm256_set1_ps(static_cast<float>(t.h)), k256 = _mm256_set1_ps(256);
    // Exclusive-or with -0.0 flips just the sign bit, which is the scalar code's -dx.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256i low8 = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    const __m256i lastI = _mm256_set1_epi32(t.w - 1), lastJ = _mm256_set1_epi32(t.h - 1);
    const __m256i pitch = _mm256_set1_epi32(t.pitch);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const auto* base = reinterpret_cast<const int*>(t.data);
    for (; x + 8 <= n; x += 8) {
        const __m256 fx = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), step));
        const __m256 dx = _mm256_sub_ps(_mm256_add_ps(fx, half), cx);
        const __m256 u = _mm256_sub_ps(
            _mm256_add_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(dx, cs), dysn), kx), cw), half);
        const __m256 v = _mm256_sub_ps(
            _mm256_add_ps(
                _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_xor_ps(dx, sign), sn), dycs), ky),
                ch),
            half);
        // Strictly between -1 and the size, as in the scalar test: a sample up to one pixel
        // outside still mixes with the edge.
        const __m256 in = _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(u, minus1, _CMP_GT_OQ),
                          _mm256_cmp_ps(v, minus1, _CMP_GT_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(u, fw, _CMP_LT_OQ), _mm256_cmp_ps(v, fh, _CMP_LT_OQ)));
        const int inMask = _mm256_movemask_ps(in);
        // The zeros must be written, since the line still holds whatever an earlier row or picture
        // left in it.
        if (inMask == 0) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + (x - origin)), zero);
            continue;
        }
        // Positions become fixed point with 8 bits of fraction. u = 2.75 gives 704, so pixel 2 and
        // weight 192. Rounding down before the conversion is what makes u = -0.5 give -128, which
        // is pixel -1 with weight 128.
        const __m256i ui = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_mul_ps(u, k256)));
        const __m256i vi = _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_mul_ps(v, k256)));
        const __m256i i = _mm256_srai_epi32(ui, 8), j = _mm256_srai_epi32(vi, 8);
        // Every lane that shows has its four taps inside the picture, or the scalar loop
        // (which knows the edges) takes these eight.
        const __m256i inside = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpgt_epi32(i, _mm256_set1_epi32(-1)),
                             _mm256_cmpgt_epi32(j, _mm256_set1_epi32(-1))),
            _mm256_and_si256(_mm256_cmpgt_epi32(lastI, i), _mm256_cmpgt_epi32(lastJ, j)));
        // Stops if a lane that shows has a tap beyond the picture. Lanes that do not show are left
        // out of the test, as the mask keeps them from being read.
        if ((_mm256_movemask_ps(_mm256_castsi256_ps(inside)) & inMask) != inMask) break;
        const __m256i mask = _mm256_castps_si256(in);
        // The index of a hidden lane is set to 0, and the masked gathers below neither read memory
        // for it nor give anything but zero.
        const __m256i at =
            _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(j, pitch), i), mask);
        // The four taps: the pixel, the one to its right, and the two below them. The test above
        // ensured i + 1 and j + 1 are still in the picture for every lane that is read.
        const __m256i a = _mm256_mask_i32gather_epi32(zero, base, at, mask, 4);
        const __m256i b = _mm256_mask_i32gather_epi32(zero, base + 1, at, mask, 4);
        const __m256i c = _mm256_mask_i32gather_epi32(zero, base + t.pitch, at, mask, 4);
        const __m256i d = _mm256_mask_i32gather_epi32(zero, base + t.pitch + 1, at, mask, 4);
        const __m256i fu = _mm256_and_si256(ui, low8), fv = _mm256_and_si256(vi, low8);
        // Across both rows first, then down, in the scalar order. Each mix drops its fraction, so
        // another order could give other values.
        const __m256i p = MixTurned(MixTurned(a, b, fu), MixTurned(c, d, fu), fv);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + (x - origin)),
                            _mm256_and_si256(p, mask));
    }
    _mm256_zeroupper();
    return x;
}
#endif

// `n` pixels of `under` with the premultiplied colour `s` (neither clear nor opaque)
// blended over them, into `dst`: BlendPixel's sums.
void OverScalar(uint32_t* dst, const uint32_t* under, int n, uint32_t s) {
    // The output is written from another buffer, so unlike a row blended in place, each pixel must
    // be stored even where the colour changes little.
    for (int i = 0; i < n; ++i) dst[i] = BlendPixel(under[i], s);
}

#if PLK_X86_SIMD
void OverSse2(uint32_t* dst, const uint32_t* under, int n, uint32_t s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i sv = _mm_set1_epi32(static_cast<int>(s));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(kOpaque));
    // One colour covers the whole run, so the weight of what lies under it is the same for every
    // channel and pixel and is worked out once.
    const __m128i inv = _mm_set1_epi16(static_cast<short>(255 - (s >> 24)));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const __m128i lo = Mul255x8(_mm_unpacklo_epi8(dv, zero), inv);
        const __m128i hi = Mul255x8(_mm_unpackhi_epi8(dv, zero), inv);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(_mm_adds_epu8(sv, _mm_packus_epi16(lo, hi)), opaque));
    }
    OverScalar(dst + i, under + i, n - i, s);
}

__attribute__((target("avx2"))) void OverAvx2(uint32_t* dst, const uint32_t* under, int n,
                                              uint32_t s) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i sv = _mm256_set1_epi32(static_cast<int>(s));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(kOpaque));
    const __m256i inv = _mm256_set1_epi16(static_cast<short>(255 - (s >> 24)));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        const __m256i lo = Mul255x16(_mm256_unpacklo_epi8(dv, zero), inv);
        const __m256i hi = Mul255x16(_mm256_unpackhi_epi8(dv, zero), inv);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(dst + i),
            _mm256_or_si256(_mm256_adds_epu8(sv, _mm256_packus_epi16(lo, hi)), opaque));
    }
    _mm256_zeroupper();
    OverSse2(dst + i, under + i, n - i, s);
}
#endif

using RowFn = void (*)(uint32_t*, const uint32_t*, int, const Factors&, Mode);
using OverFn = void (*)(uint32_t*, const uint32_t*, int, uint32_t);

// The chosen set of row functions, shared by all drawing. avx2 is set only together with simd,
// which is why some callers test avx2 inside their simd branch.
struct Dispatch {
    RowFn row = RowScalar;
    OverFn over = OverScalar;
    bool simd = false, avx2 = false;
    const char* name = "scalar";
    Dispatch() { Pick(false); }
    void Pick(bool scalar) {
        // Starts again from scalar each time, so a second call can lower the choice as well as
        // raise it.
        row = RowScalar, over = OverScalar, simd = false, avx2 = false, name = "scalar";
        if (scalar) return;
#if PLK_X86_SIMD
        // SSE2 needs no test, because this branch is compiled only when the whole build already
        // assumes it. AVX2 replaces it only if the processor reports support.
        row = RowSse2, over = OverSse2, simd = true, name = "sse2";
        if (__builtin_cpu_supports("avx2"))
            row = RowAvx2, over = OverAvx2, avx2 = true, name = "avx2";
#endif
    }
};

Dispatch& Isas() {
    // Built on first use, after which every caller shares the one object. Pick changes its fields
    // with no lock, so a switch belongs where no other thread is drawing.
    static Dispatch d;
    return d;
}

// --- bilinear filtering ----------------------------------------------------------------------

// Where output pixel `i` of `n` samples a source of `size` pixels: the lower source pixel
// and the weight (0..256) of the one after it.
inline void Sample(int i, int n, int size, int& lower, int& weight) {
    // Pixel centres are mapped, hence the two halves. Scaling 100 pixels to 200, output 0 falls at
    // -0.25 and is held at 0, output 1 falls at 0.25 and gives pixel 0 with weight 64, and output
    // 199 falls at 99.25 and is held at 99 with weight 0.
    double u = (i + 0.5) * size / n - 0.5;
    u = std::clamp(u, 0.0, static_cast<double>(size - 1));
    lower = std::min(static_cast<int>(u), size - 1);
    // Rounding can give a full 256: a fraction of 0.999 does. The weight then belongs wholly to
    // the next pixel, and the mixing sums allow for it.
    weight = static_cast<int>(std::lround((u - lower) * 256));
}

#if PLK_X86_SIMD
// MixAcross for output pixels x .. safe - 1, two at a time; where it stopped.
__attribute__((target("avx2"))) int MixAcrossAvx2(uint16_t* out, const uint32_t* src,
                                                  const int* col, const uint16_t* w, int x,
                                                  int safe) {
    // Each output pixel needs two neighbouring source pixels, loaded together as 8 bytes. Staying
    // below `safe` keeps that load from running past the end of the row.
    for (; x + 2 <= safe; x += 2) {
        const __m128i pairs = _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + col[2 * x])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + col[2 * x + 2])));
        // The weights lie eight to an output pixel, four for the left source pixel and four for
        // the right, in the same layout as the widened pair, so one multiplication covers both.
        const __m256i m =
            _mm256_mullo_epi16(_mm256_cvtepu8_epi16(pairs),
                               _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8 * x)));
        // Shifting each half down by 8 bytes brings the right pixel's products beside the left's,
        // and the add joins them. The sum is at most 65280, so it fits the unsigned lane.
        const __m256i v = _mm256_srli_epi16(_mm256_add_epi16(m, _mm256_srli_si256(m, 8)), 8);
        // Each half's result sits in its lower quarter. The permute brings quarters 0 and 2
        // together at the bottom, which is what gets stored.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x),
                         _mm256_castsi256_si128(_mm256_permute4x64_epi64(v, 0x08)));
    }
    _mm256_zeroupper();
    return x;
}

__attribute__((target("avx2"))) inline __m256i MixDown16(const uint16_t* a, const uint16_t* b,
                                                         __m256i wa, __m256i wb) {
    const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    // The weights add up to 256 and the inputs are at most 255, so the 16-bit sums cannot wrap.
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(va, wa), _mm256_mullo_epi16(vb, wb)), 8);
}

// MixDown for pixels x .. n - 1, eight at a time; where it stopped.
__attribute__((target("avx2"))) int MixDownAvx2(uint32_t* line, const uint16_t* r0,
                                                const uint16_t* r1, int x, int n, int fy) {
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    for (; x + 8 <= n; x += 8) {
        // Pixels 0-1 and 4-5 in the first, 2-3 and 6-7 in the second: packing per lane
        // leaves them in order once the middle quarters are swapped.
        const __m256i lo = MixDown16(r0 + 4 * x, r1 + 4 * x, wa, wb);
        // Sixteen lanes further on is four pixels, as each pixel takes four lanes.
        const __m256i hi = MixDown16(r0 + 4 * x + 16, r1 + 4 * x + 16, wa, wb);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(line + x),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8));
    }
    _mm256_zeroupper();
    return x;
}
#endif

// One source row filtered across: output pixel x of `n` mixes source pixels columns[2x] and
// the one after it, columns[2x+1] (0..256) parts of the latter, into four 16-bit lanes.
// Columns from `safe` on have no pixel after them in the row (their weight is 0).
void MixAcross(uint16_t* out, const uint32_t* src, const Scratch::Columns& s, int n, int safe) {
    // Columns are stored in pairs, the lower source pixel and then the weight of the one after it.
    const int* col = s.columns.data();
    int x = 0;
#if PLK_X86_SIMD
    if (Isas().simd) {
        const __m128i zero = _mm_setzero_si128();
        const uint16_t* w = s.weights.data();
        // Leaves at most one column below `safe`, which the SSE2 loop after it takes.
        if (Isas().avx2) x = MixAcrossAvx2(out, src, col, w, x, safe);
        for (; x < safe; ++x) {
            const __m128i pair = _mm_unpacklo_epi8(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + col[2 * x])), zero);
            const __m128i m =
                _mm_mullo_epi16(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8 * x)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x),
                             _mm_srli_epi16(_mm_add_epi16(m, _mm_srli_si128(m, 8)), 8));
        }
    }
#endif
    // Takes whatever the vector loops left, or the whole row in scalar mode. From `safe` on, the
    // pixel stands in for its missing neighbour, and mixing it with itself gives it back exactly,
    // since the weights add up to 256.
    for (; x < n; ++x) {
        const uint32_t a = src[col[2 * x]], b = x < safe ? src[col[2 * x] + 1] : a;
        const uint32_t f = static_cast<uint32_t>(col[2 * x + 1]), g = 256 - f;
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = static_cast<uint16_t>(
                (((a >> (8 * c)) & 0xff) * g + ((b >> (8 * c)) & 0xff) * f) >> 8);
    }
}

// Pixels spread to four 16-bit lanes each: what MixAcross gives for a row not scaled across.
void Widen(uint16_t* out, const uint32_t* src, int n) {
    int x = 0;
#if PLK_X86_SIMD
    if (Isas().simd) {
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= n; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            // Interleaving with zero bytes turns each channel into a 16-bit lane, two pixels to a
            // register.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x + 8),
                             _mm_unpackhi_epi8(v, zero));
        }
    }
#endif
    for (; x < n; ++x)
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = static_cast<uint16_t>((src[x] >> (8 * c)) & 0xff);
}

// Two filtered rows mixed down, `fy` (0..256) parts of the second, packed to pixels.
void MixDown(uint32_t* line, const uint16_t* r0, const uint16_t* r1, int n, int fy) {
    // With fy = 0 each lane is multiplied by 256 and shifted back by 8, so the first row comes
    // through unchanged.
    int x = 0;
#if PLK_X86_SIMD
    if (Isas().simd) {
        const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - fy));
        const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
        const auto mix = [&](const uint16_t* a, const uint16_t* b) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(va, wa), _mm_mullo_epi16(vb, wb)),
                                  8);
        };
        if (Isas().avx2) x = MixDownAvx2(line, r0, r1, x, n, fy);
        for (; x + 4 <= n; x += 4)
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(line + x),
                _mm_packus_epi16(mix(r0 + 4 * x, r1 + 4 * x), mix(r0 + 4 * x + 8, r1 + 4 * x + 8)));
    }
#endif
    const uint32_t wa = 256 - static_cast<uint32_t>(fy), wb = static_cast<uint32_t>(fy);
    for (; x < n; ++x) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= ((r0[4 * x + c] * wa + r1[4 * x + c] * wb) >> 8) << (8 * c);
        line[x] = p;
    }
}

#if PLK_X86_SIMD
// Widens four pixels in order across the whole register, two to each half.
__attribute__((target("avx2"))) inline __m256i Widen16(const uint32_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"))) int MixDownPixelsAvx2(uint32_t* line, const uint32_t* p0,
                                                      const uint32_t* p1, int x, int n, int fy,
                                                      uint32_t set) {
    const __m256i wa = _mm256_set1_epi16(static_cast<short>(256 - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i bits = _mm256_set1_epi32(static_cast<int>(set));
    // The eight-bit sums match MixDown's on widened rows, so whether a row goes through lanes or
    // straight from pixels does not change the result.
    for (; x + 8 <= n; x += 8) {
        const __m256i lo =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Widen16(p0 + x), wa),
                                               _mm256_mullo_epi16(Widen16(p1 + x), wb)),
                              8);
        const __m256i hi =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(Widen16(p0 + x + 4), wa),
                                               _mm256_mullo_epi16(Widen16(p1 + x + 4), wb)),
                              8);
        // Packing works per half, giving pixels 0-1, 4-5, 2-3, 6-7. The permute takes the quarters
        // as 0, 2, 1, 3 to put them in order, and the OR then sets the wanted bits.
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(line + x),
            _mm256_or_si256(_mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xd8), bits));
    }
    _mm256_zeroupper();
    return x;
}
#endif

// Two rows of pixels mixed down, `fy` (0..256) parts of the second; the bits of `set` are
// set in every pixel (the alpha of a copy).
void MixDownPixels(uint32_t* line, const uint32_t* p0, const uint32_t* p1, int n, int fy,
                   uint32_t set = 0) {
    int x = 0;
#if PLK_X86_SIMD
    // Each step goes on from the x the one before reached, so the AVX2 loop leaves up to seven
    // pixels, the SSE2 loop up to three, and the scalar loop ends the row.
    if (Isas().avx2) x = MixDownPixelsAvx2(line, p0, p1, x, n, fy, set);
    if (Isas().simd) {
        const __m128i bits = _mm_set1_epi32(static_cast<int>(set));
        const __m128i zero = _mm_setzero_si128();
        const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - fy));
        const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
        const auto mix = [&](__m128i a, __m128i b) {
            return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
        };
        for (; x + 4 <= n; x += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + x));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(line + x),
                _mm_or_si128(
                    _mm_packus_epi16(mix(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                                     mix(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero))),
                    bits));
        }
    }
#endif
    const uint32_t wa = 256 - static_cast<uint32_t>(fy), wb = static_cast<uint32_t>(fy);
    for (; x < n; ++x) {
        uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= ((((p0[x] >> (8 * c)) & 0xff) * wa + ((p1[x] >> (8 * c)) & 0xff) * wb) >> 8)
                 << (8 * c);
        line[x] = p | set;
    }
}

// The columns output pixels area.x .. area.x + n - 1 of a picture `srcW` wide laid `dstW` wide
// at `dstX` sample, worked out once and kept among the last few asked for.
const Scratch::Columns& ColumnsFor(Scratch& s, int areaX, int n, int dstX, int dstW, int srcW) {
    // Looks for a set with the same five inputs and on the way notes the one used longest ago,
    // which is refilled if none matches. The reference returned is good until a later call reuses
    // that set.
    Scratch::Columns* pick = &s.sets[0];
    for (Scratch::Columns& c : s.sets) {
        // All five values decide the table, so another clip or position counts as a different one
        // even for the same picture and size.
        if (c.n == n && c.areaX == areaX && c.dstX == dstX && c.dstW == dstW && c.srcW == srcW) {
            c.used = ++s.uses;
            return c;
        }
        if (c.used < pick->used) pick = &c;
    }
    Scratch::Columns& c = *pick;
    c.areaX = areaX, c.n = n, c.dstX = dstX, c.dstW = dstW, c.srcW = srcW;
    c.used = ++s.uses;
    c.columns.resize(static_cast<size_t>(n) * 2);
    for (int x = 0; x < n; ++x)
        Sample(areaX + x - dstX, dstW, srcW, c.columns[2 * x], c.columns[2 * x + 1]);
    // Counts back from the right end over columns whose neighbour would lie past the row. That is
    // enough because the source column never decreases with x. For a picture 100 wide, columns
    // sampling pixel 99 are cut off, and for one 1 wide none is left.
    c.safe = n;
    while (c.safe > 0 && c.columns[2 * (c.safe - 1)] + 1 > srcW - 1) --c.safe;
    // The same weights again, each repeated for four channels, so that the vector loops can load
    // them without shuffling.
    c.weights.resize(static_cast<size_t>(n) * 8);
    for (int x = 0; x < n; ++x) {
        const auto f = static_cast<uint16_t>(c.columns[2 * x + 1]);
        std::fill_n(&c.weights[8 * x], 4, static_cast<uint16_t>(256 - f));
        std::fill_n(&c.weights[8 * x + 4], 4, f);
    }
    return c;
}

// Draws rows area.y .. of `src` scaled to `dst`, each handed to `lay(y, pixels)` as the
// area's span of filtered, untinted pixels. Each source row is filtered across once, then
// each output row mixes the two it falls between.
template <class Src, class Lay>
void Filter(const SDL_Rect& area, const SDL_Rect& dst, const Src& src, Scratch& s, Lay lay) {
    // At equal size the source's own rows are passed on with no copy, so `lay` must treat its
    // pixels as read-only. Neither Scratch buffer is touched then.
    const bool sameSize = dst.w == src.w && dst.h == src.h;
    if (sameSize) {
        for (int y = area.y; y < area.y + area.h; ++y)
            lay(y, src.Row(y - dst.y) + (area.x - dst.x));
        return;
    }
    const int n = area.w;
    const Scratch::Columns& cols = ColumnsFor(s, area.x, n, dst.x, dst.w, src.w);
    const int safe = cols.safe;
    // Two filtered source rows (and which), the second half of the room for the other.
    const size_t lanes = static_cast<size_t>(n) * 4;
    // Sized before the two row pointers are taken, since growing the vector would move its
    // storage.
    s.row.resize(lanes * 2);
    uint16_t* rows[2] = {s.row.data(), s.row.data() + lanes};
    // -1 matches no source row, so both halves start out empty.
    int have[2] = {-1, -1};
    // Gives source row j filtered across, reusing it if one of the two halves already holds it.
    // When enlarging, several output rows fall between the same two source rows, and this saves
    // filtering them each time.
    const auto across = [&](int j) -> const uint16_t* {
        for (int k = 0; k < 2; ++k)
            if (have[k] == j) return rows[k];
        // Replace the one the next rows need least: the lower of the two.
        const int k = have[0] < have[1] ? 0 : 1;
        if (dst.w == src.w)
            Widen(rows[k], src.Row(j) + (area.x - dst.x), n);  // the same sums, weights 0
        else
            MixAcross(rows[k], src.Row(j), cols, n, safe);
        have[k] = j;
        return rows[k];
    };
    s.line.resize(static_cast<size_t>(n));
    if (dst.w == src.w) {
        // Not scaled across (a copy kept scaled across already): the rows are mixed down
        // straight from the picture, the sums MixDown does on widened rows.
        for (int y = area.y; y < area.y + area.h; ++y) {
            int j = 0, fy = 0;
            Sample(y - dst.y, dst.h, src.h, j, fy);
            // p0 is still read after the next row has been asked for, so a source that makes its
            // rows on demand must keep two of them valid at once.
            const uint32_t* p0 = src.Row(j) + (area.x - dst.x);
            // Falls exactly on a source row, which is passed on as it is.
            if (fy == 0) {
                lay(y, p0);
                continue;
            }
            MixDownPixels(s.line.data(), p0, src.Row(std::min(j + 1, src.h - 1)) + (area.x - dst.x),
                          n, fy);
            lay(y, s.line.data());
        }
        return;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        int j = 0, fy = 0;
        Sample(y - dst.y, dst.h, src.h, j, fy);
        // j never decreases going down the area, so fetching j + 1 replaces the row above j and
        // leaves r0 intact. With rows 4 and 5 held, an output row between 5 and 6 finds 5 and puts
        // 6 in place of 4. Laying rows in another order would break this.
        const uint16_t* r0 = across(j);
        const uint16_t* r1 = fy == 0 ? r0 : across(std::min(j + 1, src.h - 1));
        if (r1 == r0 || fy == 0)
            MixDown(s.line.data(), r0, r0, n, 0);
        else
            MixDown(s.line.data(), r0, r1, n, fy);
        lay(y, s.line.data());
    }
}

// False when the two do not overlap, so after a true result `out` has a width and height of at
// least 1.
bool Clip(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

}  // namespace

const char* Isa() {
    return Isas().name;
}

// Passing false picks the best set for the processor again, so the switch can be undone.
void UseScalar(bool scalar) {
    Isas().Pick(scalar);
}

// Turns straight alpha into premultiplied in place, 0x80ff0000 becoming 0x80800000. Run it once
// for each picture: a second pass would darken that pixel to 0x80400000. Clear pixels become zero
// altogether, so that no leftover colour is added when a group is blended.
void Premultiply(uint32_t* px, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = px[i], a = p >> 24;
        if (a == 255) continue;
        px[i] = a == 0 ? 0
                       : (a << 24 | Mul255((p >> 16) & 0xff, a) << 16 |
                          Mul255((p >> 8) & 0xff, a) << 8 | Mul255(p & 0xff, a));
    }
}

// Returns null if converting, creating or locking fails, with nothing left allocated. The surface
// passed in stays the caller's, and only the converted copy is freed here.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* own = nullptr;
    // The channel shifts used throughout expect alpha in the top byte and blue in the lowest, so
    // other formats are converted first.
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        own = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!own) return nullptr;
        surface = own;
    }
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            // Copied row by row, since the surface and the texture can have different pitches.
            std::memcpy(to, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch,
                        static_cast<size_t>(surface->w) * 4);
            // Done on the texture's copy, so the caller's surface keeps its straight alpha.
            Premultiply(to, static_cast<size_t>(surface->w));
        }
        SDL_UnlockSurface(surface);
        SDL_UnlockTexture(t);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    } else if (t) {
        // A texture that could not be filled is dropped, so that the caller gets either a complete
        // one or null.
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    if (own) SDL_FreeSurface(own);
    return t;
}

// Accepts only textures of the format and access that MakeTexture uses. `out` borrows the
// texture's memory and must not outlive it, and its fields may have been written even when the
// result is false.
bool Read(SDL_Texture* texture, Pixels& out) {
    Uint32 format = 0;
    int access = 0;
    if (!texture || SDL_QueryTexture(texture, &format, &access, &out.w, &out.h) != 0 ||
        format != SDL_PIXELFORMAT_ARGB8888 || access != SDL_TEXTUREACCESS_STREAMING)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    // The software renderer's streaming textures are plain memory: the pointer stays good.
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
    SDL_UnlockTexture(texture);
    out.data = static_cast<uint32_t*>(pixels);
    // SDL gives the pitch in bytes, while Pixels counts in 4-byte pixels: 4096 becomes 1024.
    out.pitch = pitch / 4;
    return out.w > 0 && out.h > 0;
}

void FillRect(const Pixels& out, const SDL_Rect& area, const SDL_Rect& rect, SDL_Color c,
              bool blend) {
    SDL_Rect r;
    if (!Clip(area, rect, r)) return;
    // Nothing to draw for a clear colour, but only when blending: a plain fill ignores the alpha
    // and lays the colour opaque.
    if (blend && c.a == 0) return;
    uint32_t p;
    if (blend)
        p = uint32_t{c.a} << 24 | Mul255(c.r, c.a) << 16 | Mul255(c.g, c.a) << 8 | Mul255(c.b, c.a);
    else
        p = kOpaque | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    // One row of the colour is made and laid on each output row by the same row function pictures
    // use. Keeping it per thread avoids an allocation for each rectangle and sharing between
    // threads.
    thread_local std::vector<uint32_t> line;
    line.assign(static_cast<size_t>(r.w), p);
    const Factors none = FactorsOf({});
    const Mode mode = blend ? Mode::Blend : Mode::Copy;
    for (int y = r.y; y < r.y + r.h; ++y)
        Isas().row(out.Row(y) + r.x, line.data(), r.w, none, mode);
}

void FillRectOver(const Pixels& out, const Pixels& under, const SDL_Rect& area, SDL_Color c) {
    SDL_Rect r;
    // Held to the part that both buffers have, so here the area may reach beyond either of them.
    const SDL_Rect whole{0, 0, std::min(out.w, under.w), std::min(out.h, under.h)};
    if (!Clip(area, whole, r)) return;
    const uint32_t a = c.a;
    const uint32_t p = a << 24 | Mul255(c.r, a) << 16 | Mul255(c.g, a) << 8 | Mul255(c.b, a);
    const size_t bytes = static_cast<size_t>(r.w) * 4;
    // The two ends need no blending: a clear colour leaves a plain copy of `under`, an opaque one
    // a plain fill. The copy uses memcpy, so `out` and `under` must not share pixels.
    if (a == 0 || a == 255) {
        for (int y = r.y; y < r.y + r.h; ++y) {
            if (a == 0)
                std::memcpy(out.Row(y) + r.x, under.Row(y) + r.x, bytes);
            else
                std::fill_n(out.Row(y) + r.x, r.w, p);
        }
        return;
    }
    for (int y = r.y; y < r.y + r.h; ++y) Isas().over(out.Row(y) + r.x, under.Row(y) + r.x, r.w, p);
}

void FillQuad(const Pixels& out, const SDL_Rect& area, const SDL_FPoint q[4], SDL_Color c) {
    // The corners may run either way round, but the shape must be convex, since a pixel is taken
    // only if its centre lies on one side of all four edges.
    if (c.a == 0) return;
    float x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, q[i].x), x1 = std::max(x1, q[i].x);
        y0 = std::min(y0, q[i].y), y1 = std::max(y1, q[i].y);
    }
    // Limits the value before the cast, as converting a float too large for an int is undefined.
    const auto px = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    // Rounded outwards so that no touched pixel is missed: corners from 1.3 to 4.2 give columns 1
    // to 4.
    const SDL_Rect box{px(std::floor(x0)), px(std::floor(y0)),
                       px(std::ceil(x1)) - px(std::floor(x0)),
                       px(std::ceil(y1)) - px(std::floor(y0))};
    SDL_Rect r;
    if (!Clip(area, box, r)) return;
    const uint32_t p =
        uint32_t{c.a} << 24 | Mul255(c.r, c.a) << 16 | Mul255(c.g, c.a) << 8 | Mul255(c.b, c.a);
    const Factors none = FactorsOf({});
    for (int y = r.y; y < r.y + r.h; ++y) {
        const float cy = y + 0.5f;
        uint32_t* row = out.Row(y);
        for (int x = r.x; x < r.x + r.w; ++x) {
            const float cx = x + 0.5f;
            bool pos = true, neg = true;
            for (int i = 0; i < 4; ++i) {
                const SDL_FPoint& a = q[i];
                const SDL_FPoint& b = q[(i + 1) % 4];
                // The sign tells which side of the edge from a to b the centre lies on. For an
                // edge from (0, 0) to (10, 0) and a centre at (5.5, 2.5) it is 10 * 2.5 = 25, so
                // the point is below the edge. Zero means on the line and counts as inside for
                // both directions.
                const float e = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
                pos = pos && e >= 0;
                neg = neg && e <= 0;
            }
            if (pos || neg) Isas().row(row + x, &p, 1, none, Mode::Blend);
        }
    }
}

void Picture(const Pixels& out, const SDL_Rect& area, const SDL_Rect& dst, const Pixels& src,
             Tint tint, bool blend, Scratch& scratch) {
    SDL_Rect r;
    if (!src.data || !Clip(area, dst, r)) return;
    const Factors f = FactorsOf(tint);
    // Only a blend can stop here. A copy with a clear tint still has to replace the output, and
    // leaves it opaque black.
    if (blend && f.c[3] == 0) return;
    const Mode mode = blend ? Mode::Blend : Mode::Copy;
    const RowFn row = Isas().row;
    // The conditions matter: without a tint or a blend to apply afterwards, the mixed row is
    // already the final one and needs only its alpha set.
    if (!blend && f.identity && dst.w == src.w && dst.h != src.h) {
        // A copy kept scaled across only (the full-screen background) and laid as it is:
        // its rows are mixed down straight into the output, opaque, as Filter and a copied
        // row together would leave them, without the round through a line of its own.
        for (int y = r.y; y < r.y + r.h; ++y) {
            int j = 0, fy = 0;
            Sample(y - dst.y, dst.h, src.h, j, fy);
            const uint32_t* p0 = src.Row(j) + (r.x - dst.x);
            if (fy == 0)
                row(out.Row(y) + r.x, p0, r.w, f, mode);
            else
                MixDownPixels(out.Row(y) + r.x, p0,
                              src.Row(std::min(j + 1, src.h - 1)) + (r.x - dst.x), r.w, fy,
                              kOpaque);
        }
        return;
    }
    // Filter gives whole spans of the clipped width, so the row function always starts at r.x.
    Filter(r, dst, src, scratch,
           [&](int y, const uint32_t* pixels) { row(out.Row(y) + r.x, pixels, r.w, f, mode); });
}

// Scales and tints a picture once into `to`, keeping its alpha, so that later it can be drawn at
// that size without filtering. The tint is then already in the pixels and must not be applied
// again.
void Prepare(const Pixels& to, const Pixels& src, Tint tint, Scratch& scratch) {
    if (!src.data || !to.data || to.w <= 0 || to.h <= 0) return;
    // Used as both area and destination, so the whole of `to` is written and every offset into it
    // starts at 0.
    const SDL_Rect whole{0, 0, to.w, to.h};
    const Factors f = FactorsOf(tint);
    const RowFn row = Isas().row;
    Filter(whole, whole, src, scratch,
           [&](int y, const uint32_t* pixels) { row(to.Row(y), pixels, to.w, f, Mode::Keep); });
}

void Prepare(const Pixels& to, const Rows& src, Tint tint, Scratch& scratch) {
    if (!src.row || src.w <= 0 || src.h <= 0 || !to.data || to.w <= 0 || to.h <= 0) return;
    // What Filter reads of a picture, asked of `src` row by row.
    struct Asked {
        const Rows& rows;
        int w, h;
        // Called for one source row at a time, but Filter may hold one result while asking for the
        // next.
        const uint32_t* Row(int y) const { return rows.row(y); }
    } asked{src, src.w, src.h};
    const SDL_Rect whole{0, 0, to.w, to.h};
    const Factors f = FactorsOf(tint);
    const RowFn row = Isas().row;
    Filter(whole, whole, asked, scratch,
           [&](int y, const uint32_t* pixels) { row(to.Row(y), pixels, to.w, f, Mode::Keep); });
}

void Turned(const Pixels& out, const SDL_Rect& area, const SDL_FRect& dst, double angle, bool flip,
            const Pixels& src, Tint tint, Scratch& scratch) {
    if (!src.data || dst.w <= 0 || dst.h <= 0) return;
    const Factors f = FactorsOf(tint);
    if (f.c[3] == 0) return;
    const double rad = angle * 3.14159265358979323846 / 180.0;
    // The samples are found by turning output positions back into the picture. With y running
    // down, a positive angle turns the picture clockwise on the screen.
    const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
    // Half the width and height of the upright box around the turned picture. A picture of 100 by
    // 20 turned by 90 degrees gives hx = 10 and hy = 50.
    const float hx = 0.5f * (dst.w * std::fabs(cs) + dst.h * std::fabs(sn));
    const float hy = 0.5f * (dst.w * std::fabs(sn) + dst.h * std::fabs(cs));
    const auto px = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
    // One pixel wider on each side, since samples just outside the picture still mix in some of
    // its edge.
    const SDL_Rect box{px(std::floor(cx - hx)) - 1, px(std::floor(cy - hy)) - 1,
                       px(std::ceil(cx + hx)) - px(std::floor(cx - hx)) + 2,
                       px(std::ceil(cy + hy)) - px(std::floor(cy - hy)) + 2};
    SDL_Rect r;
    if (!Clip(area, box, r)) return;
    // Output offset from the centre to picture pixels: turned back, mirrored, scaled.
    const float kx = src.w / dst.w, ky = src.h / dst.h * (flip ? -1.0f : 1.0f);
    scratch.line.resize(static_cast<size_t>(r.w));
    // Pixels beyond the picture count as clear, which makes the turned edges fade out instead of
    // ending in steps.
    const auto tap = [&](int x, int y) -> uint32_t {
        return x < 0 || y < 0 || x >= src.w || y >= src.h ? 0 : src.Row(y)[x];
    };
    // Two channels at a time (blue and red, green and alpha): each sum stays below 2^16, so
    // the lanes never carry into each other and give what one channel at a time gives.
    constexpr uint32_t kLanes = 0x00ff00ffu;
    const auto mix = [](uint32_t a, uint32_t b, uint32_t w) {
        const uint32_t lo = (((a & kLanes) * (256 - w) + (b & kLanes) * w) >> 8) & kLanes;
        const uint32_t hi =
            ((((a >> 8) & kLanes) * (256 - w) + ((b >> 8) & kLanes) * w) >> 8) & kLanes;
        return lo | hi << 8;
    };
    // Where the picture can show on a row: the centre offset of a pixel maps linearly to the
    // picture, so the pixels whose sample lies within it (a pixel's margin either side, as
    // the test below stays the judge) form one run. Outside it nothing is laid: a clear
    // pixel blended leaves the output as it is.
    const float du = cs * kx, dv = -sn * ky;
    // Gives the run as offsets from the row's first pixel, `to` being one past the end. The limits
    // across and down the picture each allow an interval, and the run is where the two overlap.
    const auto span = [&](float u0, float v0, int& from, int& to) {
        float lo = -1e9f, hi = 1e9f;
        const auto within = [&](float p0, float d, float low, float high) {
            // This coordinate hardly changes along the row, and dividing by d would blow up. So
            // the row is either wholly within this limit or wholly out, and lo = 1, hi = 0 marks
            // it empty, which the other limit can only narrow further.
            if (std::fabs(d) < 1e-6f) {
                if (p0 <= low || p0 >= high) lo = 1, hi = 0;
                return;
            }
            // The offsets at which the coordinate meets each limit. From p0 = -11 with d = 0.5,
            // the lower limit of -1 is met 20 pixels along. With a negative d the two come out
            // reversed, hence the swap.
            float a = (low - p0) / d, b = (high - p0) / d;
            if (a > b) std::swap(a, b);
            lo = std::max(lo, a), hi = std::min(hi, b);
        };
        // A little wider than the picture: the run is only a bound, worked out with other
        // roundings than the pixels' own.
        constexpr float kSlack = 1.0f / 64;
        within(u0, du, -1 - kSlack, src.w + kSlack);
        within(v0, dv, -1 - kSlack, src.h + kSlack);
        if (!(lo <= hi)) {
            from = to = 0;
            return;
        }
        // Widened by a few pixels and limited before the cast. Too wide a run only costs time, as
        // pixels outside the picture come out clear, while too narrow a one would cut the edge.
        from = static_cast<int>(std::clamp(std::floor(lo) - 2, -1e6f, 1e6f));
        to = static_cast<int>(std::clamp(std::ceil(hi) + 3, -1e6f, 1e6f));
    };
    for (int y = r.y; y < r.y + r.h; ++y) {
        const float dy = y + 0.5f - cy;
        // The offsets of the row's first pixel (the run is found from them; each pixel is
        // still worked out from its own position below).
        const float dx0 = r.x + 0.5f - cx;
        int from = 0, to = 0;
        span((dx0 * cs + dy * sn) * kx + src.w * 0.5f - 0.5f,
             (-dx0 * sn + dy * cs) * ky + src.h * 0.5f - 0.5f, from, to);
        // The run is cut to the clipped box, so x1 - x0 is never more than r.w, the room made in
        // the line.
        const int x0 = r.x + std::max(0, from), x1 = r.x + std::min(r.w, to);
        if (x0 >= x1) continue;
        const auto one = [&](int x) {
            // Worked out from x itself instead of by adding a step each time, so the value does
            // not depend on where the run started or which loop handles the pixel.
            const float dx = x + 0.5f - cx;
            const float u = (dx * cs + dy * sn) * kx + src.w * 0.5f - 0.5f;
            const float v = (-dx * sn + dy * cs) * ky + src.h * 0.5f - 0.5f;
            uint32_t p = 0;
            if (u > -1 && v > -1 && u < src.w && v < src.h) {
                const int ui = static_cast<int>(std::floor(u * 256)),
                          vi = static_cast<int>(std::floor(v * 256));
                // The shift rounds down for negative values too, so a sample just left of the
                // picture gets pixel -1 and not 0.
                const int i = ui >> 8, j = vi >> 8;
                const uint32_t fx = static_cast<uint32_t>(ui & 255),
                               fy = static_cast<uint32_t>(vi & 255);
                uint32_t a, b, c, d;
                // With all four taps inside they can be read directly. At an edge each goes
                // through `tap`, which checks its position.
                if (i >= 0 && j >= 0 && i + 1 < src.w && j + 1 < src.h) {
                    const uint32_t* row = src.Row(j) + i;
                    a = row[0], b = row[1];
                    c = row[src.pitch], d = row[src.pitch + 1];
                } else {
                    a = tap(i, j), b = tap(i + 1, j), c = tap(i, j + 1), d = tap(i + 1, j + 1);
                }
                p = mix(mix(a, b, fx), mix(c, d, fx), fy);
            }
            // Stored even when clear, since the line is reused from row to row.
            scratch.line[static_cast<size_t>(x - x0)] = p;
        };
#if PLK_X86_SIMD
        const TurnedRow t{cx,           dy,           cs,    sn,    kx,        ky,
                          src.w * 0.5f, src.h * 0.5f, src.w, src.h, src.pitch, src.data};
#endif
        // The two loops take turns: the vector one runs until it meets an edge or has fewer than
        // eight left, then up to eight pixels are done singly before it tries again. The single
        // pixels guarantee that each round moves on.
        for (int x = x0; x < x1;) {
#if PLK_X86_SIMD
            // Eight at a time inside the picture; the eight at an edge one by one.
            if (Isas().avx2) x = TurnedAvx2(scratch.line.data(), x0, t, x, x1);
#endif
            for (const int end = std::min(x + 8, x1); x < end; ++x) one(x);
        }
        // The tint is applied here to the mixed pixels, and the clear ones leave the output as it
        // was.
        Isas().row(out.Row(y) + x0, scratch.line.data(), x1 - x0, f, Mode::Blend);
    }
}

}  // namespace eng::sdl::compose
