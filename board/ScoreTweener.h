#pragma once
// One rising score popup: "+N" floats from where a merge scored and disappears.
#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {
class Text;
}

class ScoreTweener : public eng::Component {
public:
    void Show(int number, eng::Vec3 position);

    eng::Text* m_Score = nullptr;
    float m_time = 1.0f;
    eng::Vec3 m_Offset{};
};
