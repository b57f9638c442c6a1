#pragma once
// Makes an element pulse in size, for a while or without end, after an optional delay.
// The pulse changes the scale by a fixed step per frame between two bounds. With reduced
// motion the element stays at rest size and fades in once where the pulse would start.
#include "engine/Component.h"

namespace eng {
class Node;
}

class TextTweener : public eng::Component {
public:
    // time: seconds of pulsing, -1 without end; delay: seconds before it starts.
    void Show(float time, float delay);
    void Hide();
    void Stop() { m_Play = false; }
    void Play() { m_Play = true; }
    void Init();

    void Update(float dt) override;

    eng::Node* m_Object = nullptr;  // the element whose scale pulses; its own node if unset
    float m_MinValue = 1;
    float m_MaxValue = 1;
    float m_ChangeValue = 1;
    float m_Value = 1;
    bool m_Play = false;
    float m_Time = -1;
    float m_Delay = 0;
    float m_Timer = 0;
    float m_DelayTimer = 0;
    bool m_PlayState = true;
    bool m_Calm = false;  // the fade that stands in for this showing's pulse has run

private:
    eng::Node* Target() const;
    void PulseStep();
};
