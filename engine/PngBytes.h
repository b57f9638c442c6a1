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

}  // namespace eng
