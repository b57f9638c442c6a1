/*
 * Wires the menu's buttons and picks its attention cue. Close and UnlockSkin leave two flags,
 * m_CloseCondition and m_BuyState, from which the next Open decides between the wobbling badge and
 * the pulsing label. Refresh decides separately whether the badge is visible. The button handlers
 * do nothing while Tweener() is set and otherwise pass the tap to GameManager or GameUIManager.
 */
#include "screens/panels/HomePanel.h"

#include <string>

#include "engine/Binder.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "fx/RedHit.h"
#include "fx/TextTweener.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"
#include "screens/panels/SettingBtns.h"

void HomePanel::Bind(eng::Binder& b) {
    b(MoneyText, "MoneyText")(m_coin, "Coin")(m_LevelLock, "LevelLock");
    b(m_WatchMoneyBtn, "WatchButton")(m_btn, "StoreButton");
    b.Attach(m_Red, "RedBadge");
    b.Attach(m_Play, "PlayLabel");
    b.Attach(m_SettingBtns, "Settings");
    if (m_SettingBtns) m_SettingBtns->Bind(b, "");
    panel::OnClick(b, "ClassicButton", [this] { OnClickPlayClassicMode(); });
    panel::OnClick(b, "HardButton", [this] { OnClickPlayHardMode(); });
    panel::OnClick(b, "WatchButton", [this] { OnClickWatch(); });
    panel::OnClick(b, "StoreButton", [this] { OnClickStore(); });
    panel::OnClick(b, "CoinButton", [this] { OnClickPurchase(); });
    panel::OnClick(b, "LevelButton", [this] {
        if (!Tweener()) GameUIManager::Instance()->OnClickOpenLevelSelect();
    });
    panel::OnClick(b, "LevelLock", [this] {
        if (!Tweener()) GameUIManager::Instance()->OnClickOpenMessageBox();
    });
}

void HomePanel::Open(Callback callBack, float dealy) {
    auto* data = GameDataManager::Instance();
    const bool affordable = data->MeetBuyCondition();
    if (!affordable && m_Play) m_Play->Show(-1, 10);
    GameShow::Open(std::move(callBack), dealy);
    if (affordable) {
        // No skin was affordable at the last close, or the panel has not closed yet, so this is
        // news: the mark of an earlier unlock is dropped and the badge plays. If one was
        // affordable then too, the badge plays only while m_BuyState is clear; after an unlock the
        // label pulses instead.
        if (!m_CloseCondition) {
            m_BuyState = false;
            if (m_Red) m_Red->Play();
            return;
        }
        if (!m_BuyState) {
            if (m_Red) m_Red->Play();
            return;
        }
    }
    if (m_Play) m_Play->Show(-1, 10);
}

void HomePanel::Refresh() {
    GameShow::Refresh();
    auto* data = GameDataManager::Instance();
    if (m_LevelLock) m_LevelLock->SetActive(data->LevelUnlock() == 0);
    if (MoneyText) MoneyText->SetText(std::to_string(data->Money()));
    // The badge shows whenever a skin can be bought, even after an unlock has stopped its wobble.
    if (m_Red) {
        const bool on = data->MeetBuyCondition();
        if (!on) m_Red->Stop();
        m_Red->node()->SetActive(on);
    }
    if (m_SettingBtns) m_SettingBtns->Refresh(!UIState());
}

void HomePanel::Close(Callback callBack, float dealy) {
    if (m_SettingBtns && m_SettingBtns->OpenSetting()) m_SettingBtns->Setting();
    if (m_Play) m_Play->Stop();
    GameShow::Close(std::move(callBack), dealy);
    // Kept for the next Open, which compares it with what is affordable by then.
    m_CloseCondition = GameDataManager::Instance()->MeetBuyCondition();
}

void HomePanel::UnlockSkin(SkinType type) {
    // Stays set until an Open finds a skin newly affordable.
    m_BuyState = true;
    if (m_Red) m_Red->Stop();
    GameShow::UnlockSkin(type);
}

eng::Vec3 HomePanel::GetCoinPos() const {
    return m_coin ? m_coin->worldPosition() : eng::Vec3{};
}

void HomePanel::CloseWatchBtn() {
    if (m_WatchMoneyBtn) m_WatchMoneyBtn->SetActive(false);
    // With the offer hidden the store button takes a fixed place; nothing in this class moves it
    // back.
    if (m_btn) m_btn->SetLocalPosition({0, 120, 0});
}

void HomePanel::OnClickPlayClassicMode() {
    if (!Tweener()) GameManager::Instance()->GameStart(0);
}

void HomePanel::OnClickPlayHardMode() {
    if (!Tweener()) GameManager::Instance()->GameStart(1);
}

void HomePanel::OnClickWatch() {
    if (!Tweener()) GameManager::Instance()->OnClickOpenWatch();
}

void HomePanel::OnClickStore() {
    if (!Tweener()) GameUIManager::Instance()->OpenStorePanel(nullptr, 0);
}

void HomePanel::OnClickPurchase() {
    if (!Tweener()) GameUIManager::Instance()->OpenPurchasePanel(nullptr, 0);
}
