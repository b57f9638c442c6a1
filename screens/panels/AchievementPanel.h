#pragma once
// A milestone of a classic or hard game (the board speeds up): its message and a button to go
// on with the game.
#include <string>

#include "screens/GameShow.h"

namespace eng {
class Text;
}

class AchievementPanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void SetText(const std::string& txt);
    void Continue();

    eng::Text* m_textTip = nullptr;
};
