#include "flow/GameManager.h"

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
    if (data->GameMode() != 0) return;
    if (data->ProcessFirstShoot()) data->GAFirstShoot();
    data->CompleteCourse();
    GameUIManager::Instance()->StopCourse();
}
