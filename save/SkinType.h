#pragma once
// The board skins. The numbers and member names are stored in the preference store
// ("USESKIN" keeps the name, "UNLOCKSKIN" the numbers), so they must never change.
#include <array>
#include <optional>
#include <string_view>

enum class SkinType : int {
    unkown = 0,
    DAY = 1,
    NIGHT = 2,
    Crop = 3,
    Crystal = 4,
    Flat = 5,
};

namespace skin_type {

inline constexpr std::array<std::string_view, 6> kNames = {"unkown", "DAY",     "NIGHT",
                                                           "Crop",   "Crystal", "Flat"};

inline std::string_view Name(SkinType t) {
    const int i = static_cast<int>(t);
    return i >= 0 && i < static_cast<int>(kNames.size()) ? kNames[i] : std::string_view{};
}

// Exact member name, case included: "Crop" is a skin, "crop" is not.
inline std::optional<SkinType> FromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<SkinType>(i);
    return std::nullopt;
}

inline std::optional<SkinType> FromNumber(int n) {
    if (n < 0 || n >= static_cast<int>(kNames.size())) return std::nullopt;
    return static_cast<SkinType>(n);
}

}  // namespace skin_type
