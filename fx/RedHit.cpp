/*
 * Pulses a badge's size with an endless tween started by Play, while Update turns the node by a
 * fixed angle per frame, alternating between rest and wobble. Play resets the state and begins
 * with a rest. A frame in which Update did not run counts as hidden and stops the badge, which
 * then needs a new Play.
 */
#include "fx/RedHit.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Node.h"
#include "fx/ReducedMotion.h"

void RedHit::Play() {
    m_Angle = 0;
    m_Timer = 0;
    m_Count = 0;
    m_Play = true;
    m_PlayState = false;
    m_LastFrame = 0;
    node()->SetRotation(0);
    node()->SetLocalScale(1);
    eng::TweenManager& tweens = eng::Current().tweens();
    tweens.Kill(node());
    m_Calm = motion::Reduced();
    if (m_Calm) {
        motion::FadeIn(node());
        return;
    }
    tweens.Scale(node(), 1.2f, 0.4f).SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Yoyo);
}

void RedHit::Stop() {
    m_Angle = 0;
    m_Timer = 0;
    m_Count = 0;
    m_Play = false;
    m_PlayState = false;
    eng::Current().tweens().Kill(node());
    node()->SetRotation(0);
}

void RedHit::Update(float dt) {
    if (!m_Play) return;
    // Hidden since the last frame it ran in: hiding stops the badge.
    const uint64_t frame = eng::Current().time().frameCount;
    // Zero marks the first update after Play, with no earlier frame to compare; later, 100
    // followed by 102 means one was missed.
    const bool hidden = m_LastFrame != 0 && frame != m_LastFrame + 1;
    m_LastFrame = frame;
    if (hidden || !node()->activeInHierarchy()) {
        Stop();
        return;
    }
    // The motion switch turned while it plays: it starts again in the other form.
    if (m_Calm != motion::Reduced()) {
        Play();
        // Play has cleared m_LastFrame; restoring it keeps a gap at the very next frame
        // detectable.
        m_LastFrame = frame;
        return;
    }
    if (m_Calm) return;
    if (!m_PlayState) {
        m_Timer += dt;
        if (m_Timer >= m_WaitingTime) {
            m_PlayState = true;
            m_Timer = 0;
        }
        return;
    }
    const float step = std::fabs(m_ChangeValue);
    if (m_Angle >= m_MaxAnagel) {
        m_ChangeValue = -step;
        ++m_Count;
    } else if (m_Angle <= m_MinAngle) {
        m_ChangeValue = step;
        ++m_Count;
    }
    m_Angle += m_ChangeValue;
    // Each swing has two turning points. With the defaults the fourth turn is at -30, and the
    // wobble ends when the angle is back at 0.
    if (m_Count == 2 * m_Times && m_Angle > -step && m_Angle < step) {
        m_Count = 0;
        m_PlayState = false;
        m_Timer = 0;
    }
    node()->SetRotation(m_Angle);
}
