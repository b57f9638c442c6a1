#pragma once
// Makes an element breathe: while it is shown its scale goes from 1 to MaxScale and back,
// `time` seconds each way, without end; shown again, it starts from 1. With reduced motion
// it stays at 1 and fades in once each time it is shown.
#include <cstdint>

#include "engine/Component.h"

class ScaleTweener : public eng::Component {
public:
    float MaxScale = 1.2f;
    float time = 0.5f;

    void Update(float dt) override;

private:
    uint64_t m_LastFrame = 0;  // the frame it last ran in; a gap means it was hidden
    float m_Clock = 0;
};
