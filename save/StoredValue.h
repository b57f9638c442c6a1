#pragma once
// One value the game keeps between runs: its key in the preference store, how it is stored,
// its default, and the field of the saved state it mirrors. The table of them
// (GameDataManager::StoredValues) is what load and save both read, so a key is written in one
// place only.
#include <string_view>
#include <vector>

#include "core/GameConstant.h"
#include "core/ValuePer.h"

class GameDataManager;

// Keys with an encoding of their own, read and written by code of their own; every other key
// is in the table.
namespace stored_key {
inline constexpr std::string_view kGameMode = "GAMEMODE";        // the GameMode number
inline constexpr std::string_view kDownSpeed = "DOWNSPEED";      // default: the mode's start speed
inline constexpr std::string_view kUseSkin = "USESKIN";          // a skin's member name
inline constexpr std::string_view kUnlockSkin = "UNLOCKSKIN";    // ":3:5", skin numbers
inline constexpr std::string_view kBrickNumDic = "BRICKNUMDIC";  // 13 merge counts, 2 to 8192
inline constexpr std::string_view kNewestVersionGameDay = "NewestVersionGameDay";
inline constexpr std::string_view kColumnKeys[5] = {"0", "1", "2", "3", "4"};  // "8:4:2", top first
}  // namespace stored_key

// The numbers a brick can carry as stored: powers of two up to the largest brick, and -1, the
// marker the bonus clear-out leaves.
inline bool IsStoredBrickNumber(int n) {
    if (n == -1) return true;
    return n >= 2 && n <= GameConstant::BrickMaxValue && (n & (n - 1)) == 0;
}

// Classic mode's draw: the six smallest numbers, equally likely.
inline std::vector<ValuePer> ClassicDrawList() {
    return {{2, 100}, {4, 100}, {8, 100}, {16, 100}, {32, 100}, {64, 100}};
}

struct StoredValue {
    enum class Kind { Int, Float, Bool };  // a bool is stored as the integer 1 or 0
    enum class Saved {
        Own,        // written by the operation that changes it, the moment it changes
        EverySave,  // written from its field at every save point
        WhileKept,  // the game in progress: written while a game is kept, reset to 0 when it ends
        Special,    // read from the table, written by the save step that computes it
    };

    std::string_view key;
    Kind kind;
    Saved saved;
    float def;
    int GameDataManager::*i = nullptr;
    float GameDataManager::*f = nullptr;
    bool GameDataManager::*b = nullptr;
};
