/*
 * Carries the run's options and script commands into the game through its singleton managers,
 * keeping no state of its own. BuildGame has to come first: it creates the scene, applies the ad
 * options and then runs start-up. StartGame uses the managers without checking that they exist, so
 * it belongs after start-up, which StartupDone reports. The remaining functions test for their
 * manager first and can be called at any time.
 */
#include "app/GameHooks.h"

#include "ads/LocalAdNetwork.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "engine/Engine.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"
#include "screens/GameShow.h"
#include "screens/GameUIManager.h"
#include "screens/panels/LevelSelectPanel.h"

namespace app {

// The order matters: ad options go in after the scene exists but before StartUp, so start-up
// already runs with them. A refused setting returns before StartUp is reached, leaving a created
// but unstarted scene.
bool BuildGame(eng::Engine& engine, const std::string& adNetwork,
               const std::vector<std::string>& adSettings, std::string& error) {
    const GameScene::Handles h = GameScene::Create(engine);
    if (LocalAdNetwork* net = LocalAdNetwork::Instance()) {
        // An empty string leaves the stored preference in force; a non-empty one other than "on"
        // switches ads off.
        if (!adNetwork.empty()) net->SetSwitch(adNetwork == "on");
        for (const std::string& s : adSettings)
            if (!net->Apply(s, error)) return false;
    }
    GameScene::StartUp(engine, h);
    return h.main && h.board;
}

void ReducedMotionForRun(const std::string& onOff) {
    if (onOff.empty() || !GameDataManager::HasInstance()) return;
    GameDataManager::Instance()->ReducedMotionForRun(onOff == "on");
}

bool AdSetting(const std::string& setting, std::string& error) {
    LocalAdNetwork* net = LocalAdNetwork::Instance();
    if (!net) {
        error = "the game has no ad network";
        return false;
    }
    return net->Apply(setting, error);
}

std::string AdOnScreen() {
    const LocalAdNetwork* net = LocalAdNetwork::Instance();
    return LocalAdNetwork::Name(net ? net->surface() : LocalAdNetwork::Surface::None);
}

// Also false before the manager exists, so it can be polled from the first frame.
bool StartupDone() {
    return GameManager::HasInstance() && GameManager::Instance()->m_Resume;
}

bool StartGame(const StartRequest& request, bool& retry, std::string& error) {
    retry = false;
    auto* data = GameDataManager::Instance();
    auto* game = GameManager::Instance();
    auto* ui = GameUIManager::Instance();
    if (request.mode == StartRequest::Mode::None) return true;
    // Read once, before anything below can close the prompt; both the resume branch and the
    // clean-up depend on it.
    const bool prompt = ui->IsUIState(EUIWindow::Pop);
    if (request.mode == StartRequest::Mode::Resume) {
        // The resume prompt's "continue": the stored board, mode, score and clock come back.
        if (prompt) {
            game->PopContinueGame();
            return true;
        }
        // With no prompt there is nothing to continue, so the call repeats as a classic start and
        // passes through the same clean-up of a stored board as a direct request.
        StartRequest classic{StartRequest::Mode::Classic, 0};
        return StartGame(classic, retry, error);
    }
    // An interrupted game waits behind the resume prompt: it is dropped first, as the
    // prompt's home answer does, so that the new game does not pick up its board.
    if (prompt || data->BrickCount() > 0) data->SaveDataForGameOver(0, 2);
    switch (request.mode) {
        case StartRequest::Mode::None:
        case StartRequest::Mode::Resume:
            return true;
        case StartRequest::Mode::Classic:
            game->GameStart(static_cast<int>(GameMode::Classic));
            return true;
        case StartRequest::Mode::Hard:
            game->GameStart(static_cast<int>(GameMode::Hard));
            return true;
        case StartRequest::Mode::Level: {
            // Through the level list's own start, as a tap on a cell, but straight into the
            // game: no mission help first.
            if (!LevelSelectPanel::StartLevel(request.level, false)) {
                // The count goes into the message so that the user sees the valid range, since
                // levels are numbered from 1.
                const int count = GameLevelManger::Instance()->LevelCount();
                error = "the level table has no level " + std::to_string(request.level) +
                        " (it has " + std::to_string(count) + ")";
                return false;
            }
            return true;
        }
    }
    return true;
}

// A panel counts as moving while its Tweener() is set. Windows that have not been built give null
// and are passed over.
bool AnyPanelMoving() {
    if (!GameUIManager::HasInstance()) return false;
    const GameUIManager* ui = GameUIManager::Instance();
    // The name table's length serves as the number of windows, so a window without an entry there
    // would not be checked.
    for (size_t w = 0; w < kEUIWindowNames.size(); ++w)
        if (const GameShow* p = ui->Built(static_cast<EUIWindow>(w)); p && p->Tweener())
            return true;
    return false;
}

// Gives 0 while there is no play manager, so callers can compare the result with kGameOverState at
// any time.
int CurrentPlayState() {
    if (!GamePlayManager::HasInstance()) return 0;
    return static_cast<int>(GamePlayManager::Instance()->State());
}

}  // namespace app
