#pragma once
// The result of every game and every level attempt: the score and the best score (classic
// and hard) or the level's outcome with the next level (level mode), the coins earned and the
// balance, and the ways on: restart, home, share, the skin store, the coin panel, a video
// that doubles the earned coins and a video that pays coins. Attention cues as on home: the
// red badge while a skin can be bought, otherwise the labels pulse.
#include "screens/GameShow.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
class RedHit;
class SettingBtns;
class TextTweener;

class GameOverPanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;

    void Open(Callback callBack, float dealy) override;
    void Refresh() override;
    void Close(Callback callBack, float dealy) override;
    void UnlockSkin(SkinType type) override;
    void CloseWatchBtn();

    void OnClickRestart();
    void OnClickHome();
    void OnClickShare();
    void OnClickStore();
    void OnClickPurchase();
    void OnClickWatch();
    void OnClickGameOverDoubleMoney();
    // The next-level button and the level entry reach the screen manager's handlers.
    void OnClickLevelSelect() {}
    void OnClickUnlockLevel() {}
    void OnClickNextLevel() {}

    eng::Text* MoneyText = nullptr;
    eng::Text* m_Score = nullptr;
    eng::Text* m_MaxScore = nullptr;
    eng::Node* m_BestImage = nullptr;
    eng::Image* m_WinImage = nullptr;
    SettingBtns* m_SettingBtns = nullptr;
    RedHit* m_Red = nullptr;
    eng::Text* m_GetMoney = nullptr;
    TextTweener* m_Share = nullptr;
    TextTweener* m_Restart = nullptr;
    TextTweener* m_NextLevel = nullptr;
    eng::Node* m_DoubleMoney = nullptr;
    eng::Node* m_Home = nullptr;
    eng::Node* m_LevelBtn = nullptr;
    eng::Node* m_LevelLock = nullptr;
    eng::Node* m_SucceedImage = nullptr;
    eng::Node* m_FailImage = nullptr;
    eng::Node* m_WatchMoneyBtn = nullptr;
    eng::Node* m_btn = nullptr;
    eng::Node* m_coin = nullptr;
    bool m_CloseCondition = false;
    bool m_BuyState = false;

    // World position of the coin icon: where coin flights land while this panel is shown.
    eng::Vec3 GetCoinPos() const;

private:
    void StartLabels();
};
