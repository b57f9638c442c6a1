/*
 * Pulses a target's scale by a fixed step per frame between two limits. Show resets the timers and
 * shows the node, and Update then waits out the delay and pulses until the time is used up.
 */
#include "fx/TextTweener.h"

#include <cmath>

#include "engine/Node.h"
#include "fx/ReducedMotion.h"

eng::Node* TextTweener::Target() const {
    return m_Object ? m_Object : node();
}

void TextTweener::Show(float time, float delay) {
    m_Timer = 0;
    m_DelayTimer = 0;
    m_Play = true;
    m_Value = 1;
    m_Calm = false;
    m_Time = time;
    m_Delay = delay;
    node()->SetActive(true);
}

void TextTweener::Hide() {
    node()->SetActive(false);
}

void TextTweener::Init() {
    m_Play = false;
    Hide();
}

void TextTweener::PulseStep() {
    if (m_Value > m_MaxValue) {
        m_ChangeValue = -std::fabs(m_ChangeValue);
    } else if (m_Value < m_MinValue) {
        m_ChangeValue = std::fabs(m_ChangeValue);
    }
    Target()->SetLocalScale(m_Value);
    m_Value += m_ChangeValue;
}

void TextTweener::Update(float dt) {
    if (!m_Play) return;
    // A time of -1 never runs out. m_Timer grows only while pulsing, so the delay does not shorten
    // the time.
    const bool may =
        (m_Delay == 0 || m_DelayTimer >= m_Delay) && (m_Time == -1 || m_Timer < m_Time);
    m_PlayState = may;
    m_DelayTimer += dt;
    if (!may) return;
    m_Timer += dt;
    if (motion::Reduced()) {
        // m_Calm keeps the fade from starting again every frame.
        if (!m_Calm) {
            m_Calm = true;
            m_Value = 1;
            Target()->SetLocalScale(1);
            motion::FadeIn(Target());
        }
        return;
    }
    m_Calm = false;
    PulseStep();
    if (m_Time == -1 || m_Timer >= m_Time) Target()->SetLocalScale(m_Value);
}
