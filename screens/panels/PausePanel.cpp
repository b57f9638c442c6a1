/*
 * Shows the pause menu over a running game and passes its buttons on to the game's controllers.
 * Open reads the game mode each time and adapts the menu to it, so the same panel serves level
 * mode and the scored modes. The button handlers do nothing while the panel is still moving.
 */
#include "screens/panels/PausePanel.h"

#include <string>

#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "localization/Localization.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"
#include "screens/PanelButtons.h"

void PausePanel::Bind(eng::Binder& b) {
    b(m_ScoreText, "ScoreText")(m_rank, "RankButton")(m_LevelSelect, "LevelButton");
    panel::OnClick(b, "ContinueButton", [this] { Continue(); });
    panel::OnClick(b, "RestartButton", [this] { Restart(); });
    panel::OnClick(b, "HomeButton", [this] { Home(); });
    panel::OnClick(b, "RankButton", [this] { Rank(); });
    panel::OnClick(b, "LevelButton", [this] { Level(); });
}

void PausePanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    // Read at each opening, because the mode can differ from the last time the menu was shown.
    const bool level = GameDataManager::Instance()->GameMode() == GameMode::Level;
    if (m_rank) m_rank->SetActive(!level);
    if (m_LevelSelect) m_LevelSelect->SetActive(level);
    // The mode's buttons are already set by now, so a layout without the score text still gets the
    // right ones.
    if (!m_ScoreText) return;
    // One text serves both modes: level 12 shows "12" in level mode, and a score of 340 shows
    // "340" otherwise. The caption below it tells the player which of the two it is.
    const int value =
        level ? GameDataManager::Instance()->GameLevel() : GamePlayManager::Instance()->Score();
    m_ScoreText->SetText(std::to_string(value));
    eng::Node* caption = m_ScoreText->node()->child(0);
    // A text without a child, or a child without a text component, just keeps its caption as it
    // is.
    if (auto* t = caption ? caption->GetComponent<eng::Text>() : nullptr)
        t->SetText(Localization::instance()->GetLable(level ? "LEVEL" : "SCORE", 0));
}

// Buttons answer only once the menu is up: a second tap while it slides must not act twice.
void PausePanel::Continue() {
    if (!Tweener()) GameManager::Instance()->PauseContinue();
}

void PausePanel::Restart() {
    if (!Tweener()) GameManager::Instance()->GameRestart();
}

void PausePanel::Home() {
    if (!Tweener()) GameManager::Instance()->PuaseHome();
}

void PausePanel::Rank() {
    if (!Tweener()) GameManager::Instance()->PauseRank();
}

void PausePanel::Level() {
    // Unlike the other buttons, this one runs its steps here: it leaves the game, saves, and then
    // opens the level list.
    if (Tweener()) return;
    GamePlayManager::Instance()->GameHome();
    GameDataManager::Instance()->SaveDataForGameOver(0, 2);
    GameUIManager::Instance()->OnClickOpenLevelSelect();
}
