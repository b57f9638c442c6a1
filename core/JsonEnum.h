#pragma once
// The JSON table resources the game ships, by name. Scoped, because the names are also the
// names of record types (ColorData).
#include <array>
#include <optional>
#include <string_view>

enum class JsonEnum : int {
    ColorData = 0,
    LocalizationData0 = 1,
    Item = 2,
    Level = 3,
};

namespace json_enum {

inline constexpr std::array<std::string_view, 4> kNames = {"ColorData", "LocalizationData0", "Item",
                                                           "Level"};

// The resource name ("Level"); empty for a value outside the enumeration.
constexpr std::string_view Name(JsonEnum e) {
    const int i = static_cast<int>(e);
    return i >= 0 && i < static_cast<int>(kNames.size()) ? kNames[static_cast<size_t>(i)]
                                                         : std::string_view{};
}

constexpr std::optional<JsonEnum> FromName(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<JsonEnum>(i);
    return std::nullopt;
}

}  // namespace json_enum
