/*
 * Shows a level as locked or playable and turns a tap into a level start or a prompt. Setup must
 * come first, as it finds the nodes the other methods use; OnActive then compares the label's
 * number with the player's progress.
 */
#include "screens/panels/CellObject.h"

#include <charconv>
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/panels/LevelSelectPanel.h"

void CellObject::Setup() {
    m_Lock = node()->Find("Lock");
    m_UnLock = node()->Find("UnLock");
    m_Current = node()->FindDeep("Current");
    if (eng::Node* n = node()->FindDeep("Num")) m_text = n->GetComponent<eng::Text>();
    if (eng::Node* n = node()->FindDeep("LockNum")) m_lockText = n->GetComponent<eng::Text>();
    if (auto* b = m_UnLock ? m_UnLock->GetComponent<eng::Button>() : nullptr)
        b->SetOnClick([this] { onclickUnlock(); });
    if (auto* b = m_Lock ? m_Lock->GetComponent<eng::Button>() : nullptr)
        b->SetOnClick([this] { onclickLock(); });
    if (m_Lock) m_Lock->SetActive(!m_unlock);
    if (m_UnLock) m_UnLock->SetActive(m_unlock);
}

// A label of "12" gives 12. A missing label, one that does not begin with a number, or a number
// too big for an int gives 0.
int CellObject::Level() const {
    if (!m_text) return 0;
    const std::string& s = m_text->text();
    int level = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), level);
    return r.ec == std::errc() ? level : 0;
}

void CellObject::OnActive() {
    // Leaves at once when already playable, so a cell is never locked again here.
    if (m_unlock || Level() > GameDataManager::Instance()->LevelUnlock()) return;
    m_unlock = true;
    if (m_Lock) m_Lock->SetActive(false);
    if (m_UnLock) m_UnLock->SetActive(true);
}

void CellObject::SetCurrent(bool on) {
    if (m_Current) m_Current->SetActive(on);
}

void CellObject::onclickUnlock() {
    LevelSelectPanel::StartLevel(Level());
}

void CellObject::onclickLock() {
    GameUIManager::Instance()->SystemTips(ESystemTipType::LevelUnlockNotEnough);
}
