#pragma once
// What the places that read a PNG's structure without decoding it (the picture lookup, the
// bundle checks) share: the signature and the big-endian numbers of the chunks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#include <cpuid.h>
#include <immintrin.h>
#define ENG_CRC_CARRYLESS 1
#endif

namespace eng {

inline constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};

inline bool StartsWithPngSignature(std::string_view data) {
    if (data.size() < kPngSignature.size()) return false;
    for (size_t i = 0; i < kPngSignature.size(); ++i)
        if (static_cast<unsigned char>(data[i]) != kPngSignature[i]) return false;
    return true;
}

// The four bytes at `at` as a big-endian number; the caller checks they are there.
inline uint32_t BigEndian32(std::string_view data, size_t at) {
    const auto b = [&](size_t i) { return uint32_t{static_cast<unsigned char>(data[at + i])}; };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

namespace png_detail {

// Eight tables of the chunk CRC (the reflected polynomial 0xEDB88320): table k gives the CRC
// of a byte followed by k zero bytes, so eight bytes are taken in one step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
    CrcTables t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (uint32_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}

inline constexpr CrcTables kCrcTables = MakeCrcTables();

#ifdef ENG_CRC_CARRYLESS
// The same CRC by carry-less multiplication: four 16-byte lanes are folded forward 64 bytes
// a step, then into one, and the last 128 bits reduced to 32 (Barrett). The constants are
// powers of x modulo the polynomial, bit-reflected: x^(4*128+32) and x^(4*128-32) for the
// wide fold, x^(128+32) and x^(128-32) for the narrow one, x^64 for 64 to 32 bits, then the
// polynomial and its Barrett quotient.
__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcLoad(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("pclmul,sse4.1"))) inline __m128i CrcFold(__m128i x, __m128i k,
                                                                __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The running CRC `c` (not inverted at the end) over `n` bytes: at least 64, a multiple of 16.
__attribute__((target("pclmul,sse4.1"))) inline uint32_t CrcCarryless(const unsigned char* p,
                                                                      size_t n, uint32_t c) {
    const __m128i wide = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i narrow = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i to32 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i a = _mm_xor_si128(CrcLoad(p), _mm_cvtsi32_si128(static_cast<int>(c)));
    __m128i b = CrcLoad(p + 16), d = CrcLoad(p + 32), e = CrcLoad(p + 48);
    p += 64;
    n -= 64;
    for (; n >= 64; p += 64, n -= 64) {
        a = CrcFold(a, wide, CrcLoad(p));
        b = CrcFold(b, wide, CrcLoad(p + 16));
        d = CrcFold(d, wide, CrcLoad(p + 32));
        e = CrcFold(e, wide, CrcLoad(p + 48));
    }
    a = CrcFold(a, narrow, b);
    a = CrcFold(a, narrow, d);
    a = CrcFold(a, narrow, e);
    for (; n >= 16; p += 16, n -= 16) a = CrcFold(a, narrow, CrcLoad(p));
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, narrow, 0x10));
    a = _mm_xor_si128(_mm_srli_si128(a, 4),
                      _mm_clmulepi64_si128(_mm_and_si128(a, low32), to32, 0x00));
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(a, low32), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(a, t), 1));
}

// Asked of the processor itself: the compiler's feature test links a routine of its runtime
// that asks about every feature at the start of every run, each question a trap to the host
// in a virtual machine.
inline bool HasCarryless() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_PCLMUL) && (c & bit_SSE4_1);
    }();
    return has;
}
#endif

}  // namespace png_detail

// The CRC-32 a PNG chunk carries (over its type and data). A skin's pictures are checked
// whole as they load, megabytes at a time: by carry-less multiplication where the processor
// has it, else eight bytes a step, not one.
inline uint32_t Crc32(std::string_view data) {
    const auto& t = png_detail::kCrcTables;
    uint32_t c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
#ifdef ENG_CRC_CARRYLESS
    if (n >= 64 && png_detail::HasCarryless()) {
        const size_t whole = n & ~size_t{15};
        c = png_detail::CrcCarryless(p, whole, c);
        p += whole;
        n -= whole;
    }
#endif
    for (; n >= 8; n -= 8, p += 8) {
        const uint32_t lo = c ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                 uint32_t{p[3]} << 24);
        c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace eng
