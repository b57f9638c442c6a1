#pragma once
// STAND-IN for the shake service until the effects are built: shakes are recorded in `log`.
#include "core/MonoSingleton.h"
#include "flow/CallLog.h"

class ShakeManager : public Toolkit::MonoSingleton<ShakeManager> {
public:
    void DoShake() { log.Add("DoShake"); }

    CallLog log;
};
