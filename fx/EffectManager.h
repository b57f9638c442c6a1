#pragma once
// STAND-IN for the effects service until the effects are built: bursts and fireworks are
// recorded in `log`; the fireworks' callback runs at once so that a won level goes on.
#include <functional>

#include "core/MonoSingleton.h"
#include "engine/Math.h"
#include "flow/CallLog.h"

class EffectManager : public Toolkit::MonoSingleton<EffectManager> {
public:
    void PlayEffect(eng::Vec3 pos, int num);
    void PlayFireworksDisplay(std::function<void()> call);

    CallLog log;
};
