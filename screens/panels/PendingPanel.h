#pragma once
// STAND-IN for the panels that are not built yet (the store, the level list): a plain panel on the panel base whose
// buttons run controller operations named in its layout data, so that a game can be played
// through them:
//
//   "data": {"pending": {"RestartButton": "GameRestart", "HomeButton": "GameHome"}}
//
// Operations: "Close" (the panel closes itself), "GameRestart", "GameHome",
// "ContinueToGameOver", "WatchADtoContinueGame", "AchievementContinue". A text named "Text"
// shows the message the screen manager hands the panel (the milestone text), "ScoreText"
// the game's score and "ResultText" whether the level was won.
#include <string>

#include "screens/GameShow.h"

namespace eng {
class Text;
}

class PendingPanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Refresh() override;

    // Shown in "Text" at the next refresh.
    std::string m_Message;
    eng::Text* m_Text = nullptr;
    eng::Text* m_ScoreText = nullptr;
    eng::Text* m_ResultText = nullptr;
};
