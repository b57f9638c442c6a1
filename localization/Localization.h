#pragma once
// STAND-IN for the language service until the language tables are built: a lookup gives
// the key itself.
#include <string>
#include <string_view>

#include "core/Singleton.h"

class Localization : public Singleton<Localization> {
public:
    std::string GetLable(std::string_view key, int sheet) {
        (void)sheet;
        return std::string(key);
    }

private:
    friend class Singleton<Localization>;
    Localization() = default;
};
