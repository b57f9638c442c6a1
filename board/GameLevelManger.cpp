/*
 * Turns the rows of the level table into the values of the level being played and tests its
 * mission. The table is read once, on first demand, and kept by level number. RefreshLevelData
 * copies one row into the m_Cur fields and parses its board and mission texts; CheckGameWin later
 * compares that mission with the play service's bricks. For tutorial levels, m_courseProcess
 * counts the steps: NextCourseNumber advances it and CourseNumberIsOver reads it.
 */
#include "board/GameLevelManger.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "board/Brick.h"
#include "board/GamePlayManager.h"
#include "board/MergeRules.h"
#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "core/ReadJson.h"
#include "engine/Engine.h"
#include "engine/Parse.h"
#include "save/GameDataManager.h"

// CourseNumberIsOver names the same levels in its switch, so a level added here needs a case there
// too.
const std::map<int, std::vector<int>> GameLevelManger::CourseNumData = {
    {1, {4, 4, 8}},
    {3, {16, 16, 32}},
    {5, {32, 32, 64}},
};

namespace {

// Splits at "," keeping empty entries: "2,,4" is three entries.
template <class F>
void ForEachEntry(std::string_view text, F&& f) {
    // Empty text still yields one empty entry, which is why the callers test for an empty text
    // first.
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        f(text.substr(start,
                      comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return;
        start = comma + 1;
    }
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An entry as an integer; empty gives 0 with `empty` set; text that is no integer is logged
// and read as empty.
int ReadEntry(std::string_view entry, bool& empty, int level, const char* what) {
    entry = Trim(entry);
    empty = entry.empty();
    if (empty) return 0;
    const std::optional<int> v = eng::ParseNumber<int>(entry);
    if (!v) {
        DebugTool::WarnFormat("level {0}: {1} entry \"{2}\" is not a number; ignored",
                              {level, what, entry});
        // Marked as empty so that bad text in a starting board adds no brick, rather than a brick
        // numbered 0.
        empty = true;
        return 0;
    }
    return *v;
}

}  // namespace

void GameLevelManger::Init() {
    // Read again when first asked about, from the resources as they are then.
    m_levelData.clear();
    m_levelDataRead = false;
    initGameLevelData();
}

void GameLevelManger::LoadJsonData() {
    m_levelDataRead = false;
    ReadTable();
}

void GameLevelManger::ReadTable() const {
    if (m_levelDataRead) return;
    // Set before the read, so a missing table is reported once and not looked for again on every
    // query.
    m_levelDataRead = true;
    m_levelData.clear();
    auto table = ReadJson::GetT<ShootLevelJson>(kTableName);
    if (!table) {
        DebugTool::Error("level table \"Json/Level\" is missing: level mode has no levels");
        return;
    }
    for (ShootLevel& row : table->Data) {
        const int level = row.Level;
        if (!m_levelData.try_emplace(level, std::move(row)).second)
            DebugTool::WarnFormat("level table: level {0} appears twice; the first row is kept",
                                  {level});
    }
}

void GameLevelManger::SetTable(const ShootLevelJson& table) {
    // Marks the table as read, or the next query would replace these rows with the resource's.
    // They last until Init or LoadJsonData clears the mark.
    m_levelDataRead = true;
    m_levelData.clear();
    for (const ShootLevel& row : table.Data) {
        if (!m_levelData.try_emplace(row.Level, row).second)
            DebugTool::WarnFormat("level table: level {0} appears twice; the first row is kept",
                                  {row.Level});
    }
}

const std::map<int, ShootLevel>& GameLevelManger::Levels() const {
    ReadTable();
    return m_levelData;
}

const ShootLevel* GameLevelManger::Row(int level) const {
    // The pointer returned leads into the map, so it is good until the table is read again or
    // replaced.
    const auto& levels = Levels();
    auto it = levels.find(level);
    return it == levels.end() ? nullptr : &it->second;
}

void GameLevelManger::initGameLevelData() {
    // Outside level mode these three stay empty, while the clock, mission kind and reward keep
    // their last values.
    m_CurValuePercent.clear();
    m_CurBricksDic.clear();
    m_MissionData.clear();
    auto* data = GameDataManager::Instance();
    if (data->GameMode() == GameMode::Level) {
        RefreshLevelData(data->GameLevel());
        // Saved state: a level game kept over a restart draws from its level's weights.
        data->ResumeLevelDrawList();
    }
}

namespace {
// Far beyond any level of the table (minutes and tens of coins), exact as floats and ints.
constexpr float kMaxLevelSeconds = 1e7f;
constexpr int kMaxLevelReward = 1'000'000;
}  // namespace

void GameLevelManger::RefreshLevelData(int levelNum) {
    // A level outside the table changes nothing, and the previous level's values stay. The limit
    // is the number of rows, so levels are expected to run from 1 without gaps.
    if (levelNum <= 0 || levelNum > LevelCount()) return;
    const ShootLevel* row = Row(levelNum);
    if (!row) return;

    m_CurLevel = levelNum;
    m_CurSpeedLevel = row->Speedlevel;
    m_CurValuePercent.clear();
    // The weights belong to the powers of two in order: k = 0 is 2, k = 1 is 4, k = 2 is 8.
    for (int k = 0; k < MergeRules::kValueCount; ++k)
        m_CurValuePercent.emplace_back(2 << k, row->Weight(k));

    // A row without a picture or a mission would otherwise keep the clock, mission and
    // reward of the level made current before it; it gets an empty board or no mission
    // instead, and the rest of its own values.
    m_CurBricksDic.clear();
    if (row->Picture.empty()) DebugTool::WarnFormat("level {0} has no starting board", {levelNum});
    int i = 0;
    if (!row->Picture.empty()) {
        ForEachEntry(row->Picture, [&](std::string_view entry) {
            // Entries run across the five columns, row by row. "2,,4,8,16,32" gives column 0 the
            // bricks 2 and 32 and leaves column 1 present but empty. A blank uses up its place
            // without adding a brick, so a later entry in that column takes the lower index.
            auto& col = m_CurBricksDic[i % 5];
            bool empty = false;
            const int n = ReadEntry(entry, empty, levelNum, "Picture");
            if (!empty) col.push_back(n);
            ++i;
        });
    }

    // An edited table must not put the clock or the reward out of range: the clock is shown
    // in whole seconds and the reward is added to the coins.
    m_CurOverTime = std::isfinite(row->Time) ? std::clamp(row->Time, 0.f, kMaxLevelSeconds) : 0.f;
    m_CurMission = static_cast<Missiontype>(row->type);
    m_MissionData.clear();
    if (row->detail.empty()) {
        DebugTool::WarnFormat("level {0} has no mission detail", {levelNum});
    } else {
        std::vector<int> entries;
        std::vector<bool> blanks;
        ForEachEntry(row->detail, [&](std::string_view entry) {
            bool empty = false;
            entries.push_back(ReadEntry(entry, empty, levelNum, "detail"));
            blanks.push_back(empty);
        });
        // A repeated key keeps its first place and takes the last value, so the order the display
        // relies on holds: "8,2,16,1,8,3" becomes 8 -> 3, 16 -> 1.
        const auto put = [this](int key, int value) {
            for (auto& kv : m_MissionData)
                if (kv.first == key) {
                    kv.second = value;
                    return;
                }
            m_MissionData.emplace_back(key, value);
        };
        switch (m_CurMission) {
            case Missiontype::Position:
                // The key is the entry's place in the text. Blanks are stored as 0, which
                // CheckGameWin takes as no demand on that slot.
                for (size_t k = 0; k < entries.size(); ++k) put(static_cast<int>(k), entries[k]);
                break;
            case Missiontype::Mergenum:
            case Missiontype::Existnum:
                if (entries.size() % 2 != 0)
                    DebugTool::WarnFormat("level {0}: mission detail has an odd number of entries",
                                          {levelNum});
                // Entries are read in pairs of number and count; an unpaired last one is dropped,
                // so "8,2,16" asks for two 8s and nothing more.
                for (size_t k = 0; k + 1 < entries.size(); k += 2) put(entries[k], entries[k + 1]);
                break;
            default:
                break;
        }
    }
    // A negative reward becomes 0, so winning a level cannot take coins away.
    m_CurReward = std::clamp(row->Reward, 0, kMaxLevelReward);
    // The step comes from the game data rather than starting at 0, so a tutorial continues where
    // that data says it stands.
    m_courseProcess = GameDataManager::Instance()->LevelCourseStep();
}

bool GameLevelManger::CheckGameWin() const {
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return false;
    // Without a play service there is no board to compare, so the level is not won.
    if (!GamePlayManager::HasInstance()) return false;
    const GamePlayManager& play = *GamePlayManager::Instance();
    switch (m_CurMission) {
        case Missiontype::Position: {
            const auto& dic = play.BricksDic();
            for (const auto& [slot, number] : m_MissionData) {
                if (number == 0) continue;
                // The same layout as the starting board: slot 7 is column 2, index 1. A column too
                // short to have that index fails the mission, as does any other number there;
                // bricks in slots not asked for do not matter.
                auto it = dic.find(slot % 5);
                const int index = slot / 5;
                if (it == dic.end() || static_cast<int>(it->second.size()) <= index) return false;
                if (it->second[index]->m_Number != number) return false;
            }
            return true;
        }
        case Missiontype::Mergenum:
        case Missiontype::Existnum: {
            // Walks the powers of two from 2 to the highest regular number and skips those the
            // mission does not name. Every number asked for must reach its count; more than needed
            // also passes.
            for (int p = 2; p <= GameConstant::BrickMaxValue; p *= 2) {
                int need = 0;
                bool asked = false;
                for (const auto& [number, count] : m_MissionData)
                    if (number == p) {
                        need = count;
                        asked = true;
                    }
                if (!asked) continue;
                int have = 0;
                // Mergenum looks in the play service's tally by number, where a missing entry
                // counts as 0; Existnum asks it for the count on the map.
                if (m_CurMission == Missiontype::Mergenum) {
                    auto it = play.BrickNumDic().find(p);
                    have = it == play.BrickNumDic().end() ? 0 : it->second;
                } else {
                    have = play.GetMapNumCount(p);
                }
                if (have < need) return false;
            }
            return true;
        }
        default:
            return true;
    }
}

int GameLevelManger::NextCourseNumber() {
    auto* data = GameDataManager::Instance();
    if (!data->IsLevelCourse()) return -1;
    auto it = CourseNumData.find(data->GameLevel());
    if (it == CourseNumData.end()) return -1;
    if (m_courseProcess >= static_cast<int>(it->second.size())) {
        // The step goes on past the end of the list because CourseNumberIsOver tells "last number
        // handed out" from "asked once more". On level 1 the calls give 4, 4, 8 and then -1,
        // leaving the step at 4.
        ++m_courseProcess;
        return -1;
    }
    return it->second[m_courseProcess++];
}

int GameLevelManger::CourseNumberIsOver() const {
    const int level = GameDataManager::Instance()->GameLevel();
    auto it = CourseNumData.find(level);
    if (it == CourseNumData.end()) return 0;
    const int n = static_cast<int>(it->second.size());
    // With three numbers, level 3 gives 0 up to step 2, then 2 at step 3 and 3 from step 4 on.
    // Level 5 gives 4 and 5 at the same steps; level 1 has no answer for step 3 and gives 1 from
    // step 4.
    const int p = m_courseProcess;
    switch (level) {
        case 1:
            return p > n ? 1 : 0;
        case 3:
            return p > n ? 3 : (p == n ? 2 : 0);
        case 5:
            return p > n ? 5 : (p == n ? 4 : 0);
        default:
            return 0;
    }
}
