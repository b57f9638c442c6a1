#pragma once
// Rising score popups over the board. Its object is the popup layer, which shares the
// frame of the board container's parent.
#include "core/MonoSingleton.h"
#include "engine/Math.h"

namespace eng {
class Node;
}

class ScoreHitManager : public Toolkit::MonoSingleton<ScoreHitManager> {
public:
    void ShowScore(int score, eng::Vec3 position);

    eng::Node* m_ScoreHit = nullptr;  // popup template
    // Rise of the popups, set with the template.
    float m_time = 1.0f;
    eng::Vec3 m_Offset{};
};
