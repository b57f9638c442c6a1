#pragma once
// One row of a language table: a key and its text in English and in Chinese (one column
// serves Simplified and Traditional Chinese alike).
#include <string>

#include "core/DataJsonBase.h"
#include "core/JsonFields.h"

struct LocalizationData {
    std::string Key;
    std::string En;
    std::string Zh;
};
PLK_JSON_RECORD(LocalizationData, Key, En, Zh)

using LocalizationDataJson = DataJsonBase<LocalizationData>;
