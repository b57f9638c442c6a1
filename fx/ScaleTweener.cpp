/*
 * Derives the scale from a clock that restarts whenever a frame was missed, rather than from a
 * running tween, so there is no tween to cancel when the node is hidden.
 */
#include "fx/ScaleTweener.h"

#include <cmath>

#include "engine/Ease.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "fx/ReducedMotion.h"

void ScaleTweener::Update(float dt) {
    const uint64_t frame = eng::Current().time().frameCount;
    const bool shownAgain = m_LastFrame == 0 || frame != m_LastFrame + 1;
    m_LastFrame = frame;
    if (shownAgain) {
        m_Clock = 0;
        node()->SetLocalScale(1);
        if (motion::Reduced()) motion::FadeIn(node());
        return;
    }
    if (motion::Reduced()) {
        node()->SetLocalScale(1);
        return;
    }
    m_Clock += dt;
    // Rejects zero, negative and NaN before the division.
    if (!(time > 0)) return;
    // Out and back like a yoyo tween: the way back runs the same ease backwards.
    const float legs = m_Clock / time;
    const float leg = std::floor(legs);
    float t = legs - leg;
    // Odd legs run back: with time 0.5 and a clock of 0.6, legs is 1.2, so t turns from 0.2 into
    // 0.8.
    if (static_cast<int64_t>(leg) % 2 == 1) t = 1 - t;
    node()->SetLocalScale(1 + (MaxScale - 1) * eng::Evaluate(eng::kDefaultEase, t));
}
