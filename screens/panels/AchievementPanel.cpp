#include "screens/panels/AchievementPanel.h"

#include "engine/Binder.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "screens/PanelButtons.h"

void AchievementPanel::Bind(eng::Binder& b) {
    b(m_textTip, "TextTip");
    panel::OnClick(b, "ContinueButton", [this] { Continue(); });
}

void AchievementPanel::SetText(const std::string& txt) {
    if (m_textTip) m_textTip->SetText(txt);
}

// A second tap while the panel still slides in or out must not resume twice.
void AchievementPanel::Continue() {
    if (!Tweener()) GameManager::Instance()->AchievementContinue();
}
