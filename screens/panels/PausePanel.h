#pragma once
// The pause menu: continue, restart, home, and either the leaderboard (classic and hard, with
// the running score) or the level list (level mode, with the level number).
#include "screens/GameShow.h"

namespace eng {
class Text;
}

class PausePanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Open(Callback callBack, float dealy) override;

    void Continue();
    void Restart();
    void Home();
    void Rank();
    void Level();

    eng::Text* m_ScoreText = nullptr;  // its first child is the caption
    eng::Node* m_rank = nullptr;
    eng::Node* m_LevelSelect = nullptr;
};
