#pragma once
// The play states of the play service. The numbers are part of the game's vocabulary (the
// screens and the controller set some of them directly), so they must not change; the
// member names are what scripts and the state line say.
#include "engine/EnumNames.h"

enum class GameState : int {
    None = 0,          // no game running (home screen, during set-up)
    CourseHandle = 1,  // first-game tutorial: waiting for the one guided shot
    StartWait = 2,     // ready, waiting for the first shot; the prompt is pulsing
    Handle = 3,        // normal play: aiming and shooting
    Check = 4,         // merge resolution and end-of-turn tests
    Tween = 5,         // waiting for brick animations to finish
    Pause = 6,         // frozen
    ContinueWait = 7,  // lost, waiting for the continue decision
    GameOver = 8,      // the game has ended (lost or won)
    LevelCourse = 9,   // level tutorial: waiting for a guided shot
    LevelAnim = 10,    // the mission banner is animating
    UseItem = 11,      // item use; nothing leads into it
};

inline constexpr eng::EnumNames<GameState, 12> kGameStateNames{
    {"None", "CourseHandle", "StartWait", "Handle", "Check", "Tween", "Pause", "ContinueWait",
     "GameOver", "LevelCourse", "LevelAnim", "UseItem"}};
