/*
 * Drives one box with two faces, chosen by m_type: the help and the offer to unlock level mode.
 * InitMessageType has to come before Refresh, which lays the box out from the type, and the click
 * handlers read the same type to decide what a tap does. Closing the help also moves the game on,
 * either to the mission screen or out of a pause, while a confirmed offer is either paid for or
 * leads to the coin panel.
 */
#include "screens/panels/MessageBox.h"

#include <string>

#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"

void MessageBox::Bind(eng::Binder& b) {
    b(m_Bg, "Box")(m_Text, "Text")(m_Sure, "SureButton")(m_SureText, "Price");
    b(m_Close, "CloseButton")(m_CloseOut, "CloseOut")(m_CoinImage, "Coin");
    b(m_help, "Help");
    panel::OnClick(b, "CloseButton", [this] { OnClickCloseSelf(); });
    panel::OnClick(b, "CloseOut", [this] { OnClickCloseSelf(); });
    panel::OnClick(b, "SureButton", [this] { OnClickSure(); });
}

void MessageBox::InitMessageType(EMessageType type) {
    // The help flies in from near the help button and back there.
    if (!m_ShowList.empty())
        m_ShowList[0].m_EndValue =
            type == EMessageType::Help ? eng::Vec3{270, 500, 0} : eng::Vec3{0, 0, 0};
    m_type = type;
}

void MessageBox::Refresh() {
    auto on = [](auto* c, bool active) {
        if (c) c->node()->SetActive(active);
    };
    // The offer's layout is set in full first and the help then overrides parts of it. A box that
    // showed the help before thus gets its text, coin and buy button back, and its size returns
    // from 580 by 700 to 560 by 560.
    if (m_Bg) m_Bg->SetSize({560, 560});
    on(m_Text, true);
    if (m_Text) m_Text->SetText(Localization::instance()->GetLable("UNLOCKLEVELMODE", 0));
    on(m_Sure, true);
    if (m_SureText)
        m_SureText->SetText(std::to_string(GameDataManager::LevelModeUnlockMoney) + "  ");
    on(m_Close, true);
    if (m_CoinImage) m_CoinImage->SetActive(true);
    on(m_CloseOut, false);
    if (m_help) m_help->SetActive(false);
    if (m_type == EMessageType::Help) {
        if (m_Bg) m_Bg->SetSize({580, 700});
        if (m_CoinImage) m_CoinImage->SetActive(false);
        on(m_Sure, false);
        on(m_Text, false);
        if (m_help) m_help->SetActive(true);
    }
    GameShow::Refresh();
}

void MessageBox::OnClickCloseSelf() {
    if (Tweener()) return;
    if (m_type == EMessageType::Help) {
        auto* data = GameDataManager::Instance();
        auto* play = GamePlayManager::Instance();
        // At level 1 with the course value still 0, the help leads into the mission screen, and
        // the course with its finger starts from that screen's callback. In other cases a paused
        // game goes back to taking moves, and a game in another state is left as it is.
        if (data->GameMode() == GameMode::Level && data->LevelCourse() == 0 &&
            data->GameLevel() == 1) {
            GameUIManager::Instance()->ShowMissionUI([] {
                GamePlayManager::Instance()->GameStateToLevelCourse();
                GameUIManager::Instance()->ShowCourseFinger();
            });
        } else if (play->State() == GameState::Pause) {
            play->GameStateToHandle();
        }
    }
    Close(nullptr, 0);
}

void MessageBox::OnClickSure() {
    // The type is checked as well as the running tween, so a tap can't spend coins unless the box
    // is showing the offer.
    if (Tweener() || m_type != EMessageType::UnlockBox) return;
    unLockLevelMode();
}

void MessageBox::unLockLevelMode() {
    auto* data = GameDataManager::Instance();
    // A balance equal to the price is enough. The coins are taken and the level unlocked before
    // the current panel is refreshed, so that it reads the new values.
    if (data->LevelUnlock() == 0 && data->Money() >= GameDataManager::LevelModeUnlockMoney) {
        data->AddMoney(-GameDataManager::LevelModeUnlockMoney);
        data->UnlockNextLevel();
        Close(nullptr, 0);
        GameUIManager::Instance()->RefreshCurrentPanel();
        return;
    }
    GameUIManager::Instance()->OpenPurchasePanel(nullptr, 0);
}
