#pragma once
// The state line: the game's state as one line of JSON, for scripts, tests and
// tools. Field names are an interface other tools read; add fields, never
// rename or drop one.
//
//   frame, time            engine frames run and engine seconds
//   state                  the play state's GameState name
//   mode, level            game mode (0 classic, 1 hard, 2 level) and selected
//   level score, best            score of the game and best score money,
//   getMoney        coins in the wallet and coins earned in this game
//   continues, gameTime    continues used, level seconds left
//   downValue, boardY      how far the board has sunk, and where the board
//   container is columns                five arrays of numbers, index 0 first
//   next                   {column, value} of the next-brick display
//   coin                   {shown, column, index} of the board coin
//   combineTimes           merges since the last coin pick-up
//   mergeCounts            {"2": n, ... "8192": n}: bricks made by merges in
//   this game win                    the level has been won panels names of the
//   shown panels
//   ads                    {network, screen, left, banner, bannerState, interstitialState,
//                          videoState, video2State}: the ad network
//   autoplay               {shots, games}, only while the built-in
//   player plays
#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AutoplayCounts {
    uint64_t shots = 0;
    uint64_t games = 0;
};

// Reads the running game's services. Before the game exists, every game field
// holds its empty value ("state": "None", empty columns, zeros).
std::string BuildStateLine(const std::optional<AutoplayCounts>& autoplay = std::nullopt);

}  // namespace app
