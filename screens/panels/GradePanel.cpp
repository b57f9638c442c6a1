/*
 * Shows the stars lit up to the chosen one and passes the count to GameManager. Bind fills m_Stars
 * in order, so star n sits at index n - 1, which ChooseStar relies on.
 */
#include "screens/panels/GradePanel.h"

#include <string>

#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "flow/GameManager.h"
#include "screens/PanelButtons.h"

void GradePanel::Bind(eng::Binder& b) {
    m_Stars.clear();
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Star" + std::to_string(i);
        eng::Image* star = nullptr;
        b(star, name);
        // A missing star is stored as null to keep the later indexes right.
        m_Stars.push_back(star);
        panel::OnClick(b, name, [this, i] { ChooseStar(i); });
    }
    // Two hidden patterns carry the lit and the unlit star.
    b(m_Lit, "StarLit")(m_Unlit, "StarUnlit");
    panel::OnClick(b, "GradeLater", [this] { GradeLater(); });
}

void GradePanel::Init() {
    GameShow::Init();
    m_StarCount = 5;
}

void GradePanel::ChooseStar(int count) {
    if (Tweener()) return;
    m_StarCount = count;
    // Read when chosen: a skin change since start-up has given the patterns its pictures.
    if (m_Lit) m_Enable = m_Lit->sprite();
    if (m_Unlit) m_Disable = m_Unlit->sprite();
    for (size_t i = 0; i < m_Stars.size(); ++i)
        if (m_Stars[i]) {
            // A count of 3 lights indexes 0 to 2 and dims 3 and 4; a missing picture leaves the
            // star as it is.
            const eng::SpritePtr& s = static_cast<int>(i) < count ? m_Enable : m_Disable;
            if (s) m_Stars[i]->SetSprite(s);
        }
    GameManager::Instance()->GradeGame(count);
}

void GradePanel::GradeLater() {
    if (!Tweener()) Close(nullptr, 0);
}
