#pragma once
// A skin's look as read from its style file (data/skins/<Skin>.json), and the list of
// pictures every skin must provide (data/skins/pictures.json).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/assets/Paint.h"

namespace art {

enum class Shading { Soft, Neon, Organic, Glass, Bold };

struct BrickColors {
    RGBA fill;
    RGBA text;
    RGBA edge;  // outline / tube colour; derived from the fill when the file gives none
};

struct Style {
    std::string skin;
    Shading shading = Shading::Soft;
    // Fractions of a brick's size.
    float brickRadius = 0.2f;
    float border = 0.04f;
    RGBA outline{0.1f, 0.1f, 0.12f, 1};  // dark outline of the bold and organic looks
    float textOutline = 0;               // fraction of the digit height; 0 = none
    RGBA textOutlineColor{0, 0, 0, 1};
    std::map<std::string, BrickColors> bricks;

    RGBA bgTop{0.8f, 0.9f, 1, 1}, bgBottom{0.6f, 0.75f, 0.95f, 1};
    std::string pattern = "none";
    RGBA patternColor{1, 1, 1, 0.3f};
    RGBA lane{1, 1, 1, 0.15f};
    RGBA accent{1, 0.6f, 0.4f, 1}, accent2{0.4f, 0.7f, 1, 1};
    RGBA button{1, 0.6f, 0.4f, 1};
    RGBA icon{1, 1, 1, 1};
    RGBA panel{1, 1, 1, 1}, panelEdge{0.8f, 0.8f, 0.9f, 1};
    RGBA coin{1, 0.8f, 0.2f, 1}, heart{0.95f, 0.3f, 0.35f, 1};
    RGBA star{1, 0.8f, 0.2f, 1}, starOff{0.7f, 0.7f, 0.75f, 1};
    RGBA danger{0.95f, 0.25f, 0.3f, 1};
    RGBA finger{1, 1, 1, 1};
    RGBA text{0.2f, 0.2f, 0.3f, 1};
    float uiRadius = 0.25f;  // fraction of a plate's smaller side
};

// Reads a style file. Missing or malformed values keep their defaults and are reported in
// `warnings`; false only when the file cannot be read or is not a JSON object.
bool LoadStyle(const std::filesystem::path& file, Style& out, std::vector<std::string>& warnings);

struct PictureEntry {
    std::string name;
    int width = 0, height = 0;  // design pixels
    float scale = 2;            // output pixels per design pixel
    std::string text;           // the words of a picture that has some (per language)
    int pixelWidth() const { return static_cast<int>(width * scale + 0.5f); }
    int pixelHeight() const { return static_cast<int>(height * scale + 0.5f); }
};

struct PictureList {
    std::vector<std::string> skins;
    std::vector<PictureEntry> pictures;
};

bool LoadPictureList(const std::filesystem::path& file, PictureList& out, std::string& error);

}  // namespace art
