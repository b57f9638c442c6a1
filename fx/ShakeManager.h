#pragma once
// Shakes the board after a pass that merged bricks, and makes the phone buzz when the
// player allows it (the vibration switch on the home panel). The node that carries this
// service is the view that shakes; its strength and length come with its layout, and so
// does its calm form for reduced motion (the view dims to `alpha` and back in `time`):
//   "data": {"shake": {"time": 0.25, "strength": [9, 9], "calm": {"alpha": 0.8, "time": 0.3}}}
#include "core/MonoSingleton.h"
#include "engine/Math.h"
#include "engine/Tween.h"

class ShakeManager : public Toolkit::MonoSingleton<ShakeManager> {
public:
    void Awake() override;

    void DoShake();
    void ScreenShake();
    void PhoneShake();

    float m_ShakeTime = 0;
    eng::Vec3 m_ShakeValue{};
    eng::Vec3 m_DefPos{};
    float m_CalmAlpha = 0.8f;
    float m_CalmTime = 0.3f;

    // How many shakes were asked for.
    int m_Shakes = 0;

private:
    eng::TweenRef m_Running;
};
