#pragma once
// The languages the game speaks. The member names are part of picture names
// ("Logo_ChineseTraditional") and the numbers are stored under "Localization_Key".
#include <string_view>

#include "engine/EnumNames.h"

enum class LanguageEnum : int {
    ChineseSimplified = 0,
    ChineseTraditional = 1,
    English = 2,
};

inline constexpr eng::EnumNames<LanguageEnum, 3> kLanguageEnumNames{
    {"ChineseSimplified", "ChineseTraditional", "English"}};
