/*
 * Shows the coin balance and how many paid videos are left, and starts a video through
 * GameManager. Both the display and the click handler compare the stored watch count with
 * MaxWatchTimes, so the limit holds even if the button's look is out of date. The panel keeps no
 * count of its own.
 */
#include "screens/panels/PurchasePanel.h"

#include <string>

#include "engine/Binder.h"
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "save/GameDataManager.h"
#include "screens/PanelButtons.h"

void PurchasePanel::Bind(eng::Binder& b) {
    b(MoneyText, "MoneyText")(m_Coin, "Coin")(m_Watch, "WatchButton");
    b(m_WatchNum, "WatchNum")(m_HeadText, "HeadText")(m_VideoText, "VideoText");
    panel::OnClick(b, "WatchButton", [this] { OnClickWatchVedio(); });
    panel::OnClick(b, "CloseButton", [this] { OnClickClose(); });
}

void PurchasePanel::Refresh() {
    GameShow::Refresh();
    auto* data = GameDataManager::Instance();
    const int watched = data->WatchCoinVideoTimes();
    // With 7 videos watched this shows "X3". The floor at zero keeps a stored count above the
    // limit from showing a negative number.
    if (m_WatchNum) m_WatchNum->SetText("X" + std::to_string(std::max(0, MaxWatchTimes - watched)));
    if (m_Watch) m_Watch->SetInteractable(watched < MaxWatchTimes);
    if (MoneyText) MoneyText->SetText(std::to_string(data->Money()));
}

eng::Vec3 PurchasePanel::GetCoinPos() const {
    // A layout without the icon yields a default vector instead of a position, so callers get no
    // sign that it is missing.
    return m_Coin ? m_Coin->worldPosition() : eng::Vec3{};
}

void PurchasePanel::SetTextColor(eng::Color nameColor, eng::Color, eng::Color,
                                 eng::Color videoColor) {
    // The colour's own alpha is replaced by the text's current one, so recolouring doesn't undo a
    // fade or a translucent layout.
    auto keepAlpha = [](eng::Text* t, eng::Color c) {
        if (!t) return;
        c.a = t->color().a;
        t->SetColor(c);
    };
    keepAlpha(m_HeadText, nameColor);
    keepAlpha(m_VideoText, videoColor);
}

void PurchasePanel::OnClickWatchVedio() {
    if (Tweener()) return;
    // The button is greyed out at ten; a tap that still arrives pays nothing more.
    if (GameDataManager::Instance()->WatchCoinVideoTimes() >= MaxWatchTimes) return;
    GameManager::Instance()->OnClickOpenWatch();
}

void PurchasePanel::OnClickClose() {
    if (!Tweener()) Close(nullptr, 0);
}
