#pragma once
// The short banner between the end of a level and its result: won or failed.
#include "screens/GameShow.h"

namespace eng {
class Text;
}

class WinLosePanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Open(Callback callBack, float dealy) override;

    eng::Text* m_winText = nullptr;
    eng::Text* m_loseText = nullptr;
};
