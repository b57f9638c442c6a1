#pragma once
// The JSON table resources the game ships, by name. Scoped, because the names are also the
// names of record types (ColorData).
#include <optional>
#include <string_view>

#include "engine/EnumNames.h"

enum class JsonEnum : int {
    ColorData = 0,
    LocalizationData0 = 1,
    Item = 2,
    Level = 3,
};

namespace json_enum {

inline constexpr eng::EnumNames<JsonEnum, 4> kNames{
    {"ColorData", "LocalizationData0", "Item", "Level"}};

// The resource name ("Level"); empty for a value outside the enumeration.
constexpr std::string_view Name(JsonEnum e) {
    return kNames.Name(e);
}
constexpr std::optional<JsonEnum> FromName(std::string_view name) {
    return kNames.FromName(name);
}

}  // namespace json_enum
