#pragma once
// STAND-IN for the game controller until it is built: the calls the board makes are
// recorded in `log`. CompleteCourse does what the first-game tutorial needs (the flags of
// the saved state and the tutorial panel); GameOver and StopCourse are only recorded (the
// tutorial panel is told to stop).
#include "core/MonoSingleton.h"
#include "flow/CallLog.h"

class GameManager : public Toolkit::MonoSingleton<GameManager> {
public:
    void GameOver();
    void StopCourse();
    void CompleteCourse();

    CallLog log;
};
