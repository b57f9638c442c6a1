/*
 * Drives a store item: it shows the price, switches between the use and buy buttons, and passes
 * taps to GameManager unless a skin change is already under way.
 */
#include "screens/Skin.h"

#include <string>

#include "engine/Button.h"
#include "flow/GameManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

namespace {

eng::Button* ButtonOf(eng::Node* n) {
    return n ? n->GetComponentInChildren<eng::Button>() : nullptr;
}

}  // namespace

void Skin::Start() {
    ShowPrice();
    HookButtons();
}

void Skin::ShowPrice() {
    if (priceText) priceText->SetText(std::to_string(m_SkinPrice));
}

// Start and SkinState both come here, in either order. AddOnClick adds a handler, so without the
// flag one tap would run UseSkin or UnlockSkin twice.
void Skin::HookButtons() {
    if (m_Hooked) return;
    m_Hooked = true;
    if (eng::Button* b = ButtonOf(m_Use)) b->AddOnClick([this] { UseSkin(); });
    if (eng::Button* b = ButtonOf(m_Unlock)) b->AddOnClick([this] { UnlockSkin(); });
}

void Skin::SkinState(bool unlock) {
    ShowPrice();
    HookButtons();
    if (m_Use) m_Use->SetActive(unlock);
    if (m_Unlock) m_Unlock->SetActive(!unlock);
    if (m_Red)
        m_Red->SetActive(!unlock && GameDataManager::Instance()->SkinMeetBuyCondition(m_Type));
}

void Skin::UseSkin() {
    if (GameUIManager::Instance()->ChangeSkinState()) return;
    // Marked before the call, since the controller clears the mark when it is done.
    ChangeSkin = true;
    GameManager::Instance()->UseSkin(m_Type, false);
}

void Skin::UnlockSkin() {
    if (GameUIManager::Instance()->ChangeSkinState()) return;
    ChangeSkin = true;
    GameManager::Instance()->UnlockSkin(m_Type, m_SkinPrice);
}
