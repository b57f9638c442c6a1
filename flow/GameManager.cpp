#include "flow/GameManager.h"

#include "board/GamePlayManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

void GameManager::GameOver() {
    log.Add("GameOver");
}

void GameManager::StopCourse() {
    log.Add("StopCourse");
    GameUIManager::Instance()->StopCourse();
}

void GameManager::CompleteCourse() {
    log.Add("CompleteCourse");
    auto* data = GameDataManager::Instance();
    if (data->GameMode() != GameMode::Classic) return;
    if (data->ProcessFirstShoot()) data->GAFirstShoot();
    data->CompleteCourse();
    GameUIManager::Instance()->StopCourse();
}

// --- skins (stand-in) ---
void GameManager::UseSkin(SkinType type, bool awake) {
    log.Add("UseSkin(" + std::string(skin_type::Name(type)) + "," + (awake ? "1" : "0") + ")");
}

void GameManager::UnlockSkin(SkinType type, int price) {
    log.Add("UnlockSkin(" + std::string(skin_type::Name(type)) + "," + std::to_string(price) + ")");
}
// --- end of skins ---

namespace {

void SaveForLifecycle() {
    if (!GamePlayManager::HasInstance() || !GameDataManager::HasInstance()) return;
    auto* play = GamePlayManager::Instance();
    auto* data = GameDataManager::Instance();
    const GameState s = play->State();
    if (s != GameState::GameOver && s != GameState::ContinueWait && s != GameState::None &&
        !data->IsLevelCourse()) {
        data->SaveDataForAppPause(play->Score());
    } else {
        data->SaveDataForGameOver(0, 2);
    }
}

}  // namespace

void GameManager::OnApplicationPause(bool paused) {
    log.Add(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
    SaveForLifecycle();
}

void GameManager::OnApplicationQuit() {
    log.Add("OnApplicationQuit");
    SaveForLifecycle();
}
