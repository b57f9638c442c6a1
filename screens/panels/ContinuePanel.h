#pragma once
// The continue offer after the board has crossed the fail line: five seconds to continue by
// video (only the first continue of a game, and only with a video ready) or by coins (100,
// or 150 once a coin continue was bought in this game), or to let the game end. Accepting
// first flies the heart that stands for the continue, then continues.
#include "screens/GameShow.h"

namespace eng {
class Text;
}

class ContinuePanel : public GameShow {
public:
    static constexpr float BottumPosY = -320;

    void Bind(eng::Binder& b) override;
    void Open(Callback callBack, float dealy) override;
    void Close(Callback callBack, float dealy) override;
    void Update(float dt) override;

    void OnclickContinue();
    void OnclickContinueCoin();
    void OnclickNoThanks();
    void continueAnim(Callback call);

    eng::Node* m_ContinueWatch = nullptr;
    eng::Node* m_ContinueCoin = nullptr;
    eng::Text* m_ContinueCoinText = nullptr;
    eng::Node* m_TimerImage = nullptr;
    eng::Node* m_ReturnTimeImage = nullptr;
    eng::Text* m_NumberText = nullptr;
    eng::Node* m_heart1 = nullptr;
    eng::Node* m_heart2 = nullptr;
    float m_WaitTime = 5;
    float m_ReturnTime = 2;
    float m_Timer = 0;
    bool m_play = false;
    bool m_HeartTweener = false;

private:
    void ReadTimes();
};
