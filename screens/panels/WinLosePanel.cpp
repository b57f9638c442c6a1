/*
 * Shows the win text or the lose text by the game's outcome, read once in Open, so GameWin must be
 * set before the panel opens.
 */
#include "screens/panels/WinLosePanel.h"

#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Node.h"
#include "engine/Text.h"

void WinLosePanel::Bind(eng::Binder& b) {
    b(m_winText, "WinText")(m_loseText, "LoseText");
}

void WinLosePanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    const bool won = GamePlayManager::Instance()->GameWin;
    if (m_winText) m_winText->node()->SetActive(won);
    if (m_loseText) m_loseText->node()->SetActive(!won);
}
