#pragma once
// The game's named constants.
#include <string_view>

struct GameConstant {
    // Frames per second: normal and the three quality settings; the game runs at the low one.
    static constexpr int GameFrameRate = 60;
    static constexpr int HighLevelFrameRate = 60;
    static constexpr int MidLevelFrameRate = 45;
    static constexpr int LowLevelFrameRate = 30;

    // Board units between neighbouring cells, across and down.
    static constexpr float BrickSize = 105;
    // The largest brick number with its own picture and merge counter.
    static constexpr int BrickMaxValue = 8192;
    // Merges never make a number above this (so that chains cannot overflow); a board
    // saved just before its clear-out may hold any power of two up to it.
    static constexpr int BrickNumberCeiling = 1 << 30;
    // What the bonus clear-out leaves where the over-limit brick was.
    static constexpr int BonusMarker = -1;
    // Board height of the fail line.
    static constexpr float GameOverHeight = -744;

    // The base skin, by its SkinType member name; its pictures stand in for any picture
    // another skin lacks. Kept as the name because skins are stored and looked up by name.
    static constexpr std::string_view DefType = "DAY";
};
