#pragma once
// Where the program meets the game: building it, knowing when start-up is over, and going
// into a game as the home panel's mode buttons and the level list do.
#include <string>
#include <vector>

#include "app/Cli.h"

namespace eng {
class Engine;
}

namespace app {

inline constexpr int kGameOverState = 8;  // GameState::GameOver

// Builds the game scene and runs the start-up set-up. False when the game has no board, or
// (with `error` set) when an ad setting is refused. `adNetwork` "on" or "off" overrides the
// preference; `adSettings` are --ad settings.
bool BuildGame(eng::Engine& engine, const std::string& adNetwork,
               const std::vector<std::string>& adSettings, std::string& error);

// --reduced-motion: "on" or "off" holds for this run (until the player turns the settings'
// motion switch); "" leaves the switch's stored choice.
void ReducedMotionForRun(const std::string& onOff);

// A script's `ad FORMAT:KEY=VALUE`: false with a message when it is refused.
bool AdSetting(const std::string& setting, std::string& error);
// The ad surface on screen: "none", "interstitial", "video" or "video2".
std::string AdOnScreen();

// The loading screen has closed: the player could press a mode button now.
bool StartupDone();

// Goes into a game of the given kind. Returns false, with a message, when it cannot (a
// level that the table does not have). Called between frames, once start-up is done, and
// again on later frames while it returns false with `retry` set (an interrupted game's
// prompt is being answered first).
bool StartGame(const StartRequest& request, bool& retry, std::string& error);

// A panel is in the middle of its show or hide transition.
bool AnyPanelMoving();

// The play state as its GameState value.
int CurrentPlayState();

}  // namespace app
