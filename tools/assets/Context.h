#pragma once
// What every picture painter works with: the canvas, the skin's style, the list entry, the
// fonts and the other skins' styles, plus small helpers the painters share.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/assets/Digits.h"
#include "tools/assets/Paint.h"
#include "tools/assets/Style.h"

namespace art {

// Shared by every picture of a run: the fonts and every skin's style (for pictures that show
// other skins, such as the store's previews).
struct PaintKit {
    DigitFont& digits;
    DigitFont& words;  // Latin and Chinese, for the few pictures with words on them
    const std::map<std::string, Style>& styles;
};

struct Ctx {
    Canvas& c;
    const Style& st;
    const PictureEntry& pic;
    DigitFont& font;
    std::vector<std::string>& warnings;
    const PaintKit& kit;
    float W() const { return static_cast<float>(c.width()); }
    float H() const { return static_cast<float>(c.height()); }
};

// A stable seed from a text, so every picture has its own but repeatable randomness.
uint32_t Seed(const std::string& text);

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 0x9e3779b9u) {}
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xffffff) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

// A plate in the skin's look over the whole picture (see Pictures.cpp).
void Plate(Ctx& x, RGBA col, float radiusFrac, float margin = 0.05f, const Shape* custom = nullptr);

}  // namespace art
