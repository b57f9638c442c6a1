/*
 * Turns a hex colour into four channels of 0..1, two digits each; one bad digit rejects the whole
 * text.
 */
#include "engine/Parse.h"

namespace eng {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace eng
