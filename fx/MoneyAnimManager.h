#pragma once
// STAND-IN for the floating coin texts until the effects are built: recorded in `log`.
#include <string>

#include "core/MonoSingleton.h"
#include "flow/CallLog.h"

class MoneyAnimManager : public Toolkit::MonoSingleton<MoneyAnimManager> {
public:
    void ShowDoubleMoney(int num) { log.Add("ShowDoubleMoney(" + std::to_string(num) + ")"); }
    void ShowAddMoney(int num) { log.Add("ShowAddMoney(" + std::to_string(num) + ")"); }

    CallLog log;
};
