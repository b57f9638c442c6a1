#pragma once
// The messages of the system prompt. Stored as a 32-bit integer.

enum class ESystemTipType : int {
    coming = 0,
    SkinNotEnough = 1,
    LevelUnlockNotEnough = 2,
    CallbackFail = 3,
};
