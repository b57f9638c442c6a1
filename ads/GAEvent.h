#pragma once
// STAND-IN for the ad bridge until it is built: no ad is fetched, so there is nothing to stop.
#include "core/MonoSingleton.h"

class GAEvent : public Toolkit::MonoSingleton<GAEvent> {
public:
    void StopFetchAd() {}
};
