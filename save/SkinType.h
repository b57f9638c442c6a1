#pragma once
// The board skins. The numbers and member names are stored in the preference store
// ("USESKIN" keeps the name, "UNLOCKSKIN" the numbers), so they must never change.
#include <optional>
#include <string_view>

#include "engine/EnumNames.h"

enum class SkinType : int {
    unkown = 0,
    DAY = 1,
    NIGHT = 2,
    Crop = 3,
    Crystal = 4,
    Flat = 5,
};

namespace skin_type {

inline constexpr eng::EnumNames<SkinType, 6> kNames{
    {"unkown", "DAY", "NIGHT", "Crop", "Crystal", "Flat"}};

inline std::string_view Name(SkinType t) {
    return kNames.Name(t);
}
// Exact member name, case included: "Crop" is a skin, "crop" is not.
inline std::optional<SkinType> FromName(std::string_view name) {
    return kNames.FromName(name);
}
inline std::optional<SkinType> FromNumber(int n) {
    return kNames.FromNumber(n);
}

}  // namespace skin_type
