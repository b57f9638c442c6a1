#include "save/PlayLink.h"

#include <iterator>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "core/Saturate.h"

namespace play_link {

namespace {

// The play service lives on the game scene; a save made without one (tools, a run that
// never built the board) simply finds no board.
GamePlayManager* Play() {
    return GamePlayManager::HasInstance() ? GamePlayManager::Instance() : nullptr;
}

}  // namespace

bool BoardColumns(std::map<int, std::vector<int>>& out) {
    GamePlayManager* play = Play();
    if (!play) {
        out.clear();
        return false;
    }
    // Filled in place: a caller that keeps the table (every shot saves) keeps its buffers.
    const auto& columns = play->BricksDic();
    for (auto it = out.begin(); it != out.end();)
        it = columns.count(it->first) ? std::next(it) : out.erase(it);
    for (const auto& [col, bricks] : columns) {
        std::vector<int>& numbers = out[col];
        numbers.clear();
        numbers.reserve(bricks.size());
        for (const Brick* b : bricks)
            if (b) numbers.push_back(b->m_Number);
    }
    return true;
}

const std::map<int, int>* MergeCounts() {
    GamePlayManager* play = Play();
    return play ? &play->BrickNumDic() : nullptr;
}

int ContinueGameTime() {
    GamePlayManager* play = Play();
    return play ? play->ContinueGameTime() : 0;
}

float DownValue() {
    GamePlayManager* play = Play();
    return play ? play->DownValue() : 0;
}

float GameTime() {
    GamePlayManager* play = Play();
    return play ? play->GameTime() : 0;
}

int GetMoney() {
    GamePlayManager* play = Play();
    return play ? play->GetMoney : 0;
}

void AddGetMoney(int n) {
    if (GamePlayManager* play = Play()) Toolkit::SatIncrement(play->GetMoney, n);
}

void SetLevelUpContent(bool leapfrog) {
    if (GamePlayManager* play = Play()) play->SetLevelUpContent(leapfrog);
}

void LevelUpTween() {
    if (GamePlayManager* play = Play()) play->LevelUpTween();
}

eng::Vec3 BrickMapPos(int array, int index) {
    return GamePlayManager::GetBrickMapPos(array, index);
}

void AddGameTime(int seconds) {
    if (GamePlayManager* play = Play()) play->AddGameTime(seconds);
}

int LevelCount() {
    return GameLevelManger::Instance()->LevelCount();
}

int CourseProcess() {
    return GameLevelManger::Instance()->CourseProcess();
}

void SetCourseProcess(int step) {
    GameLevelManger::Instance()->CourseProcess(step);
}

bool CurrentLevel(LevelStart& out) {
    GameLevelManger* level = GameLevelManger::Instance();
    out.drawList = level->CurValuePercent();
    out.layout = level->CurBricksDic();
    out.time = level->CurOverTime();
    out.speedLevel = level->CurSpeedLevel();
    return true;
}

// The coin flight into the counter belongs to the screen manager, which does not offer it
// yet; the coins themselves are already credited when this runs.
void ShowGameOverMoneyAnim() {}

}  // namespace play_link
