#include "app/GameHooks.h"

#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "engine/Engine.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

namespace app {
namespace {

// Closes whatever panel is open and then lets the play service start the game, as the
// mode buttons and the level list do.
void CloseAndStart(bool openHelpFirst) {
    auto* ui = GameUIManager::Instance();
    (void)openHelpFirst;
    auto go = [] { GamePlayManager::Instance()->GameStartForWait(); };
    if (ui->UIState()) {
        ui->CloseCurrentPanel(go, 0);
    } else {
        go();
    }
}

}  // namespace

bool BuildGame(eng::Engine& engine) {
    const GameScene::Handles h = GameScene::Build(engine);
    return h.main && h.board;
}

bool StartupDone() {
    return GamePlayManager::HasInstance() && GameDataManager::HasInstance();
}

bool StartGame(const StartRequest& request, bool& retry, std::string& error) {
    retry = false;
    auto* data = GameDataManager::Instance();
    auto* play = GamePlayManager::Instance();
    if (request.mode == StartRequest::Mode::None) return true;
    if (request.mode == StartRequest::Mode::Resume) {
        // The resume prompt's "continue" answer: the stored board, mode, score and clock are
        // already in the saved state, so setting up the game rebuilds exactly that game.
        if (data->BrickCount() > 0) {
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(false);
            return true;
        }
        StartRequest classic{StartRequest::Mode::Classic, 0};
        return StartGame(classic, retry, error);
    }
    // An interrupted game waits behind the resume prompt: it is dropped first, as the
    // prompt's home answer does, so that the new game does not pick up its board.
    if (data->BrickCount() > 0) data->SaveDataForGameOver(0, 2);
    switch (request.mode) {
        case StartRequest::Mode::None:
        case StartRequest::Mode::Resume:
            return true;
        case StartRequest::Mode::Classic:
        case StartRequest::Mode::Hard:
            data->GameModeInit(request.mode == StartRequest::Mode::Classic ? GameMode::Classic
                                                                           : GameMode::Hard);
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(false);
            return true;
        case StartRequest::Mode::Level: {
            auto* levels = GameLevelManger::Instance();
            if (request.level < 1 || request.level > levels->LevelCount()) {
                error = "the level table has no level " + std::to_string(request.level) +
                        " (it has " + std::to_string(levels->LevelCount()) + ")";
                return false;
            }
            data->SelectLevel(request.level);
            levels->RefreshLevelData(request.level);
            data->GameModeInit(GameMode::Level);
            data->InitCurLevelData();
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(data->LevelCourse() == 0 && request.level == 1);
            return true;
        }
    }
    return true;
}

int CurrentPlayState() {
    if (!GamePlayManager::HasInstance()) return 0;
    return static_cast<int>(GamePlayManager::Instance()->State());
}

}  // namespace app
