#pragma once
// The panels of the screen manager. Stored as a 32-bit integer; the member names are what
// the state line says.
#include "engine/EnumNames.h"

enum class EUIWindow : int {
    Home = 0,
    Continue = 1,
    GameOver = 2,
    Course = 3,
    Pause = 4,
    Store = 5,
    Load = 6,
    Loading = 7,
    LevelSelect = 8,
    WinLose = 9,
    Purchase = 10,
    Grade = 11,
    Pop = 12,
    Achievement = 13,
    MessageBox = 14,
    GameOverWatch = 15,
    GamePoster = 16,
};

inline constexpr eng::EnumNames<EUIWindow, 17> kEUIWindowNames{
    {"Home", "Continue", "GameOver", "Course", "Pause", "Store", "Load", "Loading", "LevelSelect",
     "WinLose", "Purchase", "Grade", "Pop", "Achievement", "MessageBox", "GameOverWatch",
     "GamePoster"}};
