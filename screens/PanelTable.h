#pragma once
// One row per panel: its layout file, whether it blocks play while shown, its place in the
// order in which "close everything" closes panels and in the start-up set-up, and the class
// that drives it. Everything the screen manager does for every panel reads this table.
#include <array>
#include <string_view>

#include "screens/EUIWindow.h"

namespace eng {
class Node;
}
class GameShow;

struct PanelRow {
    EUIWindow window;
    std::string_view layout;  // resource path of the panel's layout file
    bool blocksPlay;          // counts for GameUIManager::UIState
    int closeOrder;           // place in CloseCurrentPanel; -1: never closed by it
    int initOrder;            // place in the start-up set-up; -1: not set up there
    // Built with the screen, since the start shows or sets it up (the loading screen, the
    // tutorial overlay); every other panel is built the first time the game needs it.
    bool atStart;
    // Attaches the panel's class to the top node of its layout.
    GameShow* (*attach)(eng::Node* top);
};

// Every panel, in EUIWindow order (GamePoster has none).
const std::array<PanelRow, 16>& PanelTable();
