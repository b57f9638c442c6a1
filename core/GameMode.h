#pragma once
// The three kinds of game. The numbers are what the store keeps under "GAMEMODE" and what the
// state line prints, so they never change.

enum class GameMode : int {
    Classic = 0,
    Hard = 1,
    Level = 2,
};
