#pragma once
// The main menu: the coin balance, the classic and hard mode buttons, the level-mode entry
// with its lock, the skin store, the coin panel and the video-for-coins offer, and the
// settings fold-out. A red badge wobbles while a skin can be bought; otherwise the play
// label starts pulsing after ten seconds.
#include "engine/Math.h"
#include "screens/GameShow.h"

namespace eng {
class Text;
}
class RedHit;
class SettingBtns;
class TextTweener;

class HomePanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;

    void Open(Callback callBack, float dealy) override;
    void Refresh() override;
    void Close(Callback callBack, float dealy) override;
    void UnlockSkin(SkinType type) override;

    // World position of the coin icon: where coin flights land while Home is shown.
    eng::Vec3 GetCoinPos() const;
    void CloseWatchBtn();

    void OnClickPlayClassicMode();
    void OnClickPlayHardMode();
    void OnClickWatch();
    void OnClickStore();
    void OnClickPurchase();
    // The level-mode entry and its lock go to the screen manager's handlers.
    void OnClickLevelSelect() {}
    void OnClickUnlockLevel() {}

    eng::Text* MoneyText = nullptr;
    SettingBtns* m_SettingBtns = nullptr;
    RedHit* m_Red = nullptr;
    TextTweener* m_Play = nullptr;
    eng::Node* m_coin = nullptr;
    eng::Node* m_LevelLock = nullptr;
    eng::Node* m_WatchMoneyBtn = nullptr;
    eng::Node* m_btn = nullptr;
    bool m_CloseCondition = false;
    bool m_BuyState = false;
};
