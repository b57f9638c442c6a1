#pragma once
// Which dialog the message box shows. Stored as a 32-bit integer.

enum class EMessageType : int {
    Unkown = 0,
    Help = 1,
    UnlockBox = 2,
};
