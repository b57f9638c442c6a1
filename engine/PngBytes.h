#pragma once
// What the places that read a PNG's structure without decoding it (the picture lookup, the
// bundle checks) share: the signature and the big-endian numbers of the chunks.
#include <array>
#include <cstdint>
#include <string_view>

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

}  // namespace png_detail

// The CRC-32 a PNG chunk carries (over its type and data). A skin's pictures are checked
// whole as they load, megabytes at a time: eight bytes a step, not one.
inline uint32_t Crc32(std::string_view data) {
    const auto& t = png_detail::kCrcTables;
    uint32_t c = 0xFFFFFFFFu;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size();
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
