#pragma once
// STAND-IN for the shake service until the effects are built: shakes are only counted.
#include "core/MonoSingleton.h"

class ShakeManager : public Toolkit::MonoSingleton<ShakeManager> {
public:
    void DoShake() { ++m_Shakes; }

    // How many shakes were asked for.
    int m_Shakes = 0;
};
