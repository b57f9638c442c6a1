#include "flow/GameManager.h"

#include "board/GamePlayManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

void GameManager::GameOver() {
    ++m_Asked.gameOvers;
    // The game has ended: its score may be the best, and the board is not kept.
    if (GamePlayManager::HasInstance() && GameDataManager::HasInstance())
        GameDataManager::Instance()->SaveDataForGameOver(GamePlayManager::Instance()->Score(), 2);
}

void GameManager::StopCourse() {
    ++m_Asked.stopCourses;
    GameUIManager::Instance()->StopCourse();
}

void GameManager::CompleteCourse() {
    ++m_Asked.completeCourses;
    auto* data = GameDataManager::Instance();
    if (data->GameMode() != GameMode::Classic) return;
    if (data->ProcessFirstShoot()) data->GAFirstShoot();
    data->CompleteCourse();
    GameUIManager::Instance()->StopCourse();
}

void GameManager::UseSkin(SkinType type, bool awake) {
    m_Type = type;
    m_Asked.useSkins.emplace_back(type, awake);
}

void GameManager::UnlockSkin(SkinType type, int price) {
    m_Asked.unlockSkins.emplace_back(type, price);
}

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
    (void)paused;
    SaveForLifecycle();
}

void GameManager::OnApplicationQuit() {
    SaveForLifecycle();
}
