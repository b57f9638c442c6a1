#pragma once
// Finds font files through fontconfig, so the game draws with what the system has installed
// instead of shipping fonts.
#include <optional>
#include <string>
#include <string_view>

namespace eng::sdl {

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection (.ttc)
};

// The best installed font for a fontconfig pattern ("sans-serif:lang=zh-cn",
// "DejaVu Sans:bold") that has a glyph for every code point of `mustCover`. Only scalable
// TrueType/OpenType files are considered. nullopt when none fits.
std::optional<FontFile> FindFont(const std::string& pattern, std::u32string_view mustCover = {});

// The font for interface texts: covers Latin and Chinese when such a font is installed,
// else any sans font; nullopt when there is no usable font at all.
std::optional<FontFile> FindTextFont();

}  // namespace eng::sdl
