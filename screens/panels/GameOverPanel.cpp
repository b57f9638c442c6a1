/*
 * Runs the result screen: Open chooses what suits the game mode and outcome, Refresh fills in
 * scores and money, and the button handlers pass taps on to GameManager or GameUIManager. Either
 * the red badge or the button labels are animated to draw the eye. That choice depends on
 * m_CloseCondition, saved by Close, and m_BuyState, set by UnlockSkin, so it carries over from one
 * showing to the next.
 */
#include "screens/panels/GameOverPanel.h"

#include <string>

#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "fx/RedHit.h"
#include "fx/TextTweener.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"
#include "screens/panels/SettingBtns.h"

void GameOverPanel::Bind(eng::Binder& b) {
    b(MoneyText, "MoneyText")(m_coin, "Coin")(m_Score, "Score")(m_MaxScore, "MaxScore");
    b(m_BestImage, "BestImage")(m_WinImage, "WinImage")(m_GetMoney, "GetMoney");
    b(m_DoubleMoney, "DoubleButton")(m_Home, "HomeButton")(m_LevelBtn, "LevelButton");
    b(m_LevelLock, "LevelLock")(m_SucceedImage, "SucceedImage")(m_FailImage, "FailImage");
    b(m_WatchMoneyBtn, "WatchButton")(m_btn, "StoreButton");
    b.Attach(m_Share, "ShareButton").Attach(m_Restart, "RestartButton");
    b.Attach(m_NextLevel, "NextButton").Attach(m_Red, "RedBadge");
    b.Attach(m_SettingBtns, "Settings");
    if (m_SettingBtns) m_SettingBtns->Bind(b, "");
    panel::OnClick(b, "RestartButton", [this] { OnClickRestart(); });
    panel::OnClick(b, "HomeButton", [this] { OnClickHome(); });
    panel::OnClick(b, "ShareButton", [this] { OnClickShare(); });
    panel::OnClick(b, "StoreButton", [this] { OnClickStore(); });
    panel::OnClick(b, "CoinButton", [this] { OnClickPurchase(); });
    panel::OnClick(b, "WatchButton", [this] { OnClickWatch(); });
    panel::OnClick(b, "DoubleButton", [this] { OnClickGameOverDoubleMoney(); });
    panel::OnClick(b, "NextButton", [] { GameUIManager::Instance()->OnClickNextLevel(); });
    panel::OnClick(b, "LevelButton", [] { GameUIManager::Instance()->OnClickOpenLevelSelect(); });
    panel::OnClick(b, "LevelLock", [] { GameUIManager::Instance()->OnClickOpenMessageBox(); });
}

// Open calls this in the cases where the red badge is not to play.
void GameOverPanel::StartLabels() {
    if (m_Share) m_Share->Show(5, 1);
    if (m_Restart) m_Restart->Show(-1, 10);
    if (m_NextLevel) m_NextLevel->Show(-1, 10);
}

void GameOverPanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    auto* data = GameDataManager::Instance();
    // The badge plays when a skin has become affordable since the last close, which also forgets
    // any earlier purchase. If one was affordable then too, the badge plays again unless the
    // player has bought a skin in between; in that case the labels run. With nothing affordable
    // the labels run as well.
    const bool affordable = data->MeetBuyCondition();
    if (!affordable) {
        StartLabels();
    } else if (!m_CloseCondition) {
        m_BuyState = false;
        if (m_Red) m_Red->Play();
    } else if (m_BuyState) {
        StartLabels();
    } else if (m_Red) {
        m_Red->Play();
    }
    // Takes nodes and components alike: a node is switched directly, a component through its node.
    // Null members are skipped.
    auto show = [](auto* n, bool on) {
        if (!n) return;
        if constexpr (std::is_same_v<std::remove_pointer_t<decltype(n)>, eng::Node>)
            n->SetActive(on);
        else
            n->node()->SetActive(on);
    };
    if (data->GameMode() == GameMode::Level) {
        show(m_MaxScore, false);
        show(m_Score, false);
        show(m_BestImage, false);
        const bool won = GamePlayManager::Instance()->GameWin;
        const bool last = data->GameLevel() == GameLevelManger::Instance()->LevelCount();
        // Next and restart are opposites, so just one of them shows. Of 20 levels, winning level
        // 19 offers the next one; winning level 20 or losing any level offers a restart.
        show(m_NextLevel, won && !last);
        show(m_Restart, !won || last);
        show(m_SucceedImage, won);
        show(m_FailImage, !won);
    } else {
        show(m_MaxScore, true);
        show(m_Score, true);
        show(m_BestImage, true);
        show(m_SucceedImage, false);
        show(m_FailImage, false);
        show(m_NextLevel, false);
        show(m_Restart, true);
    }
}

void GameOverPanel::Refresh() {
    GameShow::Refresh();
    auto* data = GameDataManager::Instance();
    if (m_LevelLock) m_LevelLock->SetActive(data->LevelUnlock() == 0);
    if (m_Score) m_Score->SetText(std::to_string(GamePlayManager::Instance()->Score()));
    if (m_MaxScore) m_MaxScore->SetText(std::to_string(data->MaxScore()));
    if (m_WinImage && ConfigeManager::HasInstance() && ConfigeManager::Instance()->WinTexture())
        m_WinImage->SetSprite(ConfigeManager::Instance()->WinTexture());
    // The badge is visible only while a skin can be bought, and its animation is stopped before it
    // is hidden. Starting it is left to Open.
    if (m_Red) {
        const bool on = data->MeetBuyCondition();
        if (!on) m_Red->Stop();
        m_Red->node()->SetActive(on);
    }
    if (MoneyText) MoneyText->SetText(std::to_string(data->Money()));
    if (m_GetMoney)
        m_GetMoney->SetText("+" + std::to_string(GamePlayManager::Instance()->GetMoney));
    if (m_SettingBtns) m_SettingBtns->Refresh(!UIState());
}

void GameOverPanel::Close(Callback callBack, float dealy) {
    // The settings are toggled only if they are open, so that the panel does not come back with
    // them unfolded.
    if (m_SettingBtns && m_SettingBtns->OpenSetting()) m_SettingBtns->Setting();
    for (TextTweener* t : {m_Share, m_Restart, m_NextLevel})
        if (t) t->Stop();
    GameShow::Close(std::move(callBack), dealy);
    // Offered once a run: nothing shows it again.
    if (m_DoubleMoney) m_DoubleMoney->SetActive(false);
    // Kept for the next Open, which uses it to tell a newly affordable skin from one that was
    // already within reach.
    m_CloseCondition = GameDataManager::Instance()->MeetBuyCondition();
}

// Notes the purchase for the next Open and quiets the badge at once, then lets the base class do
// its part.
void GameOverPanel::UnlockSkin(SkinType type) {
    m_BuyState = true;
    if (m_Red) m_Red->Stop();
    GameShow::UnlockSkin(type);
}

// Takes the watch button away and moves the store button to a fixed place relative to its parent.
// Nothing in this class undoes either change.
void GameOverPanel::CloseWatchBtn() {
    if (m_WatchMoneyBtn) m_WatchMoneyBtn->SetActive(false);
    if (m_btn) m_btn->SetLocalPosition({0, 120, 0});
}

// Without a coin node the result is the zero vector, so a caller cannot tell that case from a coin
// at the origin.
eng::Vec3 GameOverPanel::GetCoinPos() const {
    return m_coin ? m_coin->worldPosition() : eng::Vec3{};
}

void GameOverPanel::OnClickRestart() {
    GameManager::Instance()->GameRestart();
}

void GameOverPanel::OnClickHome() {
    GameManager::Instance()->GameHome();
}

void GameOverPanel::OnClickShare() {
    GameManager::Instance()->GameShare();
}

void GameOverPanel::OnClickStore() {
    GameUIManager::Instance()->OpenStorePanel(nullptr, 0);
}

void GameOverPanel::OnClickPurchase() {
    GameUIManager::Instance()->OpenPurchasePanel(nullptr, 0);
}

void GameOverPanel::OnClickWatch() {
    GameManager::Instance()->OnClickOpenWatch();
}

void GameOverPanel::OnClickGameOverDoubleMoney() {
    // Hidden before the video is asked for, so a second tap cannot ask for another.
    if (m_DoubleMoney) m_DoubleMoney->SetActive(false);
    GameManager::Instance()->ShowVideo(GameManager::EAdName::doubleVideo);
}
