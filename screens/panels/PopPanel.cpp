/*
 * Binds the three choices for an unfinished game and hands each to GameManager, which does the
 * actual work.
 */
#include "screens/panels/PopPanel.h"

#include "engine/Binder.h"
#include "flow/GameManager.h"
#include "screens/PanelButtons.h"

void PopPanel::Bind(eng::Binder& b) {
    b(m_Root, "Box")(m_Bg, "Dim")(m_List, "Buttons");
    panel::OnClick(b, "PopContinue", [this] { Continue(); });
    panel::OnClick(b, "PopNewGame", [this] { NewGame(); });
    panel::OnClick(b, "PopHome", [this] { Home(); });
}

void PopPanel::Continue() {
    // As with the other two choices, a tap during the panel's own movement is dropped, so one
    // choice can't start twice.
    if (!Tweener()) GameManager::Instance()->PopContinueGame();
}

void PopPanel::NewGame() {
    if (!Tweener()) GameManager::Instance()->PopNewGame();
}

void PopPanel::Home() {
    if (!Tweener()) GameManager::Instance()->PopGameHome();
}
