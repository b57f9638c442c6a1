#pragma once
// STAND-IN for the ad bridge until it is built: the calls are recorded in `log`.
#include "core/MonoSingleton.h"
#include "flow/CallLog.h"

class GAEvent : public Toolkit::MonoSingleton<GAEvent> {
public:
    void StopFetchAd() { log.Add("StopFetchAd"); }

    CallLog log;
};
