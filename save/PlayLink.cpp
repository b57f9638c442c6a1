#include "save/PlayLink.h"

// The board services are not in the tree yet; until they land a save sees no board and
// level set-up finds no level. Wired to GamePlayManager / GameLevelManger / GameUIManager
// as soon as their headers exist.

namespace play_link {

bool BoardColumns(std::map<int, std::vector<int>>& out) {
    out.clear();
    return false;
}
const std::map<int, int>* MergeCounts() {
    return nullptr;
}
int ContinueGameTime() {
    return 0;
}
float DownValue() {
    return 0;
}
float GameTime() {
    return 0;
}
int GetMoney() {
    return 0;
}
void AddGetMoney(int) {}
void SetLevelUpContent(bool) {}
void LevelUpTween() {}
int LevelCount() {
    return 0;
}
int CourseProcess() {
    return 0;
}
void SetCourseProcess(int) {}
bool CurrentLevel(LevelStart&) {
    return false;
}
void ShowGameOverMoneyAnim() {}
eng::Vec3 BrickMapPos(int array, int index) {
    return {-210.f + 105.f * array, -57.f - 105.f * index, 0};
}
void AddGameTime(int) {}

}  // namespace play_link
