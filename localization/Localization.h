#pragma once
// STAND-IN for the language service until the language tables are built: a lookup gives
// the key itself and is recorded in `log`.
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "flow/CallLog.h"

class Localization : public Singleton<Localization> {
public:
    std::string GetLable(std::string_view key, int sheet) {
        (void)sheet;
        log.Add(std::string(key));
        return std::string(key);
    }

    CallLog log;

private:
    friend class Singleton<Localization>;
    Localization() = default;
};
