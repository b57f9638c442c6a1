#pragma once
// STAND-IN for the game controller until it is built: the calls the board makes are
// recorded in `log`. CompleteCourse does what the first-game tutorial needs (the flags of
// the saved state and the tutorial panel); GameOver and StopCourse are only recorded (the
// tutorial panel is told to stop).
#include "core/MonoSingleton.h"
#include "flow/CallLog.h"
#include "save/SkinType.h"

class GameManager : public Toolkit::MonoSingleton<GameManager> {
public:
    void GameOver();
    void StopCourse();
    void CompleteCourse();

    // App pause changes and quit keep an unfinished game for the next start (the stand-in
    // has no loading screen, so start-up counts as finished from the first frame).
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // --- skins (stand-in, recorded only: "UseSkin(Crop,1)", "UnlockSkin(Flat,300)") ---
    void UseSkin(SkinType type, bool awake);
    void UnlockSkin(SkinType type, int price);
    // --- end of skins ---

    CallLog log;
};
