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

bool StartGame(const StartSpec& spec, bool& retry, std::string& error) {
    retry = false;
    auto* data = GameDataManager::Instance();
    auto* play = GamePlayManager::Instance();
    if (spec.mode == StartSpec::Mode::None) return true;
    if (spec.mode == StartSpec::Mode::Resume) {
        // The resume prompt's "continue" answer: the stored board, mode, score and clock are
        // already in the saved state, so setting up the game rebuilds exactly that game.
        if (data->BrickCount() > 0) {
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(false);
            return true;
        }
        StartSpec classic{StartSpec::Mode::Classic, 0};
        return StartGame(classic, retry, error);
    }
    // An interrupted game waits behind the resume prompt: it is dropped first, as the
    // prompt's home answer does, so that the new game does not pick up its board.
    if (data->BrickCount() > 0) data->SaveDataForGameOver(0, 2);
    switch (spec.mode) {
        case StartSpec::Mode::None:
        case StartSpec::Mode::Resume:
            return true;
        case StartSpec::Mode::Classic:
        case StartSpec::Mode::Hard:
            data->GameModeInit(spec.mode == StartSpec::Mode::Classic ? 0 : 1);
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(false);
            return true;
        case StartSpec::Mode::Level: {
            auto* levels = GameLevelManger::Instance();
            if (spec.level < 1 || spec.level > levels->LevelCount()) {
                error = "the level table has no level " + std::to_string(spec.level) + " (it has " +
                        std::to_string(levels->LevelCount()) + ")";
                return false;
            }
            data->SelectLevel(spec.level);
            levels->RefreshLevelData(spec.level);
            data->GameModeInit(2);
            data->InitCurLevelData();
            play->Show();
            play->RefreshInitInfo();
            CloseAndStart(data->LevelCourse() == 0 && spec.level == 1);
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
