#pragma once
// The names of the skin bundle files. A skin's bundle is the member with the same number as
// its SkinType (DAY -> day, NIGHT -> night, Crop -> neon, Crystal -> notebook,
// Flat -> summer); the build packs them under these names, so they must never change.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "save/SkinType.h"

enum class Bundlename : int {
    day = 1,
    night = 2,
    neon = 3,
    notebook = 4,
    summer = 5,
    outerspace = 6,
    ice = 7,
    under = 8,
    city = 9,
};

namespace bundle_name {

// 0 is no bundle: its name is empty.
inline constexpr eng::EnumNames<Bundlename, 10> kNames{
    {"", "day", "night", "neon", "notebook", "summer", "outerspace", "ice", "under", "city"}};

inline std::string_view Name(Bundlename b) {
    return kNames.Name(b);
}

// The bundle of a skin; none for `unkown`.
inline std::optional<Bundlename> ForSkin(SkinType skin) {
    const int i = static_cast<int>(skin);
    if (i <= 0 || i >= static_cast<int>(kNames.size())) return std::nullopt;
    return static_cast<Bundlename>(i);
}

// The bundle file of a skin, relative to the read-only data folder
// ("AssetsBundle/Android/neon.assetbundle" for Crop); empty for `unkown`.
inline std::string FileOf(SkinType skin) {
    auto b = ForSkin(skin);
    if (!b) return {};
    std::string path = "AssetsBundle/Android/";
    path += Name(*b);
    path += ".assetbundle";
    return path;
}

}  // namespace bundle_name
