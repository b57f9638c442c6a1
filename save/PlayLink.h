#pragma once
// What the saved state reads from and tells the play, level and screen services. Kept in
// one place so the saved state does not reach into their internals anywhere else.
#include <map>
#include <vector>

#include "core/ValuePer.h"
#include "engine/Math.h"

namespace play_link {

// The board as column -> numbers (index 0 first); false when there is no play service.
bool BoardColumns(std::map<int, std::vector<int>>& out);
// The play service's merge counts, or null.
const std::map<int, int>* MergeCounts();
int ContinueGameTime();
float DownValue();
float GameTime();
int GetMoney();
void AddGetMoney(int n);
void SetLevelUpContent(bool leapfrog);
// Shows a pending speed-up banner (the play service decides whether one is pending).
void LevelUpTween();

int LevelCount();
int CourseProcess();
void SetCourseProcess(int step);
struct LevelStart {
    std::vector<ValuePer> drawList;
    std::map<int, std::vector<int>> layout;
    float time = -1;
    int speedLevel = 0;
};
// The current level's start data; false when there is no level service.
bool CurrentLevel(LevelStart& out);

void ShowGameOverMoneyAnim();

// The board slot position in the board container's space.
eng::Vec3 BrickMapPos(int array, int index);
void AddGameTime(int seconds);

}  // namespace play_link
