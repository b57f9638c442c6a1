#pragma once
// STAND-IN for the effects service until the effects are built: bursts and fireworks are only
// kept as records; the fireworks' callback runs at once so that a won level goes on.
#include <functional>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Math.h"

class EffectManager : public Toolkit::MonoSingleton<EffectManager> {
public:
    void PlayEffect(eng::Vec3 pos, int num);
    void PlayFireworksDisplay(std::function<void()> call);
    // The heart burst of an accepted continue; its callback runs at once here too.
    void PlayHeartDisplay(std::function<void()> call);

    struct Burst {
        int num = 0;
        eng::Vec3 pos;
    };
    // Every burst asked for, in order, and how many fireworks.
    std::vector<Burst> m_Bursts;
    int m_Fireworks = 0;
    int m_Hearts = 0;

    // Registered by the first access, not at creation: the hook leaves out the base's
    // registration.
    void Awake() override {}
};
