/*
 * Builds a working panel from its layout data: Bind turns each button and operation pair under
 * "pending" into a click handler, and Refresh fills whichever texts Bind found. Bad data costs
 * buttons but doesn't stop the panel from opening. The message has to be set before the refresh
 * that should show it.
 */
#include "screens/panels/PendingPanel.h"

#include <nlohmann/json.hpp>

#include "board/GamePlayManager.h"
#include "core/DebugTool.h"
#include "engine/Binder.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "localization/Localization.h"
#include "screens/PanelButtons.h"

namespace {

// Returns an empty function for an unknown name, which Bind takes as the sign to warn and skip the
// button. The names are case-sensitive. The "Close" operation keeps a plain pointer to the panel,
// so it must not outlive it.
std::function<void()> Operation(const std::string& name, GameShow* self) {
    if (name == "Close") return [self] { self->Close(nullptr, 0); };
    if (name == "GameRestart") return [] { GameManager::Instance()->GameRestart(); };
    if (name == "GameHome") return [] { GameManager::Instance()->GameHome(); };
    if (name == "ContinueToGameOver") return [] { GameManager::Instance()->ContinueToGameOver(); };
    if (name == "WatchADtoContinueGame")
        return [] { GameManager::Instance()->WatchADtoContinueGame(); };
    if (name == "AchievementContinue")
        return [] { GameManager::Instance()->AchievementContinue(); };
    return nullptr;
}

}  // namespace

void PendingPanel::Bind(eng::Binder& b) {
    const std::string& text = node()->layoutData();
    // Parsing runs with exceptions off: malformed text gives a discarded value and empty text
    // gives null. Neither is an object, so both leave the panel without operations.
    const auto data = text.empty() ? nlohmann::json() : nlohmann::json::parse(text, nullptr, false);
    if (data.is_object()) {
        if (auto it = data.find("pending"); it != data.end() && it->is_object()) {
            for (auto& [button, op] : it->items()) {
                // A value that isn't a string, such as {"HomeButton": 5}, ends up like an unknown
                // name: a warning, and no handler for that button.
                auto f = op.is_string() ? Operation(op.get<std::string>(), this) : nullptr;
                if (!f) {
                    DebugTool::WarnFormat("panel {0}: {1} is no operation",
                                          {node()->name(), op.dump()});
                    continue;
                }
                // The operation is captured by value because f ends with this pass of the loop,
                // while the handler runs later.
                panel::OnClick(b, button, [this, f] {
                    if (!Tweener()) f();
                });
            }
        }
    }
    // Only what the layout has: a stand-in binds what it finds.
    if (node()->FindDeep("Text")) b(m_Text, "Text");
    if (node()->FindDeep("ScoreText")) b(m_ScoreText, "ScoreText");
    if (node()->FindDeep("ResultText")) b(m_ResultText, "ResultText");
}

void PendingPanel::Refresh() {
    // An empty message leaves the layout's own text standing.
    if (m_Text && !m_Message.empty()) m_Text->SetText(m_Message);
    // The panel can be shown without a board, and the score and result then stay as they were.
    if (!GamePlayManager::HasInstance()) return;
    const auto* play = GamePlayManager::Instance();
    if (m_ScoreText) m_ScoreText->SetText(std::to_string(play->Score()));
    if (m_ResultText)
        m_ResultText->SetText(
            Localization::instance()->GetLable(play->GameWin ? "LEVELCLEARED" : "LEVELFAILED", 0));
}
