#pragma once
// The short cover: half a second over the screen before an ad or a video, with the board
// standing still under it. It never blocks the board's input by itself.
#include "engine/Routine.h"
#include "screens/GameShow.h"

class LoadingPanel : public GameShow {
public:
    // Shows the cover for m_ShowTime, closes it, then runs `callBack`; `dealy` is not used.
    // A second Show while the cover is up restarts the wait and replaces the callback.
    void Show(Callback callBack, float dealy);
    using GameShow::Show;
    void Open(Callback callBack, float dealy) override;
    void Close(Callback callBack, float dealy) override;

    float m_ShowTime = 0.5f;

private:
    eng::RoutineId m_Timer = 0;
};
