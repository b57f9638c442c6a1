#pragma once
// Finds font files through fontconfig, so the game draws with what the system has installed
// instead of shipping fonts.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng::sdl {

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection (.ttc)
    bool operator==(const FontFile&) const = default;
};

// The best installed font for a fontconfig pattern ("sans-serif:lang=zh-cn",
// "DejaVu Sans:bold") that has a glyph for every code point of `mustCover`. Only scalable
// TrueType/OpenType files are considered. nullopt when none fits.
std::optional<FontFile> FindFont(const std::string& pattern, std::u32string_view mustCover = {});

// The font for interface texts: covers Latin and Chinese when such a font is installed,
// else any sans font; nullopt when there is no usable font at all.
std::optional<FontFile> FindTextFont();

// Fontconfig reads its whole configuration and every cache file before it answers its first
// question, which is a good part of a start-up. So the answer is noted in a small file (in
// the player's data folder) and taken from there on the next start.
//
// The noted font, when the note can be read and names a font file that is still there
// (else nullopt: ask fontconfig).
std::optional<FontFile> ReadFontNote(const std::filesystem::path& note);
// Writes the note (its folder is made when missing); false when it cannot be written.
bool WriteFontNote(const std::filesystem::path& note, const FontFile& font);

}  // namespace eng::sdl
