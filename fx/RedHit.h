#pragma once
// A notice badge that pulses in size without end and, every few seconds, wobbles side to
// side: it says that something new can be had (a skin the player can afford). With reduced
// motion it stands still and fades in once when it starts.
#include <cstdint>

#include "engine/Component.h"

class RedHit : public eng::Component {
public:
    void Play();
    void Stop();
    void Update(float dt) override;

    bool m_Play = false;
    bool m_PlayState = false;  // wobbling (true) or resting
    float m_Angle = 0;
    float m_MaxAnagel = 30;
    float m_MinAngle = -30;
    float m_ChangeValue = 3;  // degrees per frame
    float m_Timer = 0;
    float m_WaitingTime = 5;
    int m_Count = 0;
    int m_Times = 2;
    bool m_Calm = false;  // started in its reduced-motion form

private:
    // The frame it last ran in: a frame missed means it was hidden in between.
    uint64_t m_LastFrame = 0;
};
