#pragma once
// The level service: the level table, the values of the level being played, the mission
// test and the fixed numbers of the level tutorials.
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "board/Missiontype.h"
#include "board/ShootLevel.h"
#include "core/MonoSingleton.h"
#include "core/ValuePer.h"

class GameLevelManger : public Toolkit::MonoSingleton<GameLevelManger> {
public:
    // Mission data in the order of the row's "detail": slot -> number for a position
    // mission, number -> count for the other two. The order matters: the display shows
    // the first pair.
    using MissionTable = std::vector<std::pair<int, int>>;

    // Tutorial numbers by level.
    static const std::map<int, std::vector<int>> CourseNumData;
    static constexpr std::string_view kTableName = "Level";

    void Init() override;
    // Reads the level table now (it is otherwise read when first asked about).
    void LoadJsonData();
    void initGameLevelData();
    void RefreshLevelData(int levelNum);
    bool CheckGameWin() const;
    int NextCourseNumber();
    int CourseNumberIsOver() const;

    int LevelCount() const { return static_cast<int>(Levels().size()); }
    int CurLevel() const { return m_CurLevel; }
    int CurSpeedLevel() const { return m_CurSpeedLevel; }
    const std::vector<ValuePer>& CurValuePercent() const { return m_CurValuePercent; }
    const std::map<int, std::vector<int>>& CurBricksDic() const { return m_CurBricksDic; }
    float CurOverTime() const { return m_CurOverTime; }
    Missiontype CurMission() const { return m_CurMission; }
    const MissionTable& MissionData() const { return m_MissionData; }
    int CurReward() const { return m_CurReward; }
    int CourseProcess() const { return m_courseProcess; }
    void CourseProcess(int v) { m_courseProcess = v; }
    const ShootLevel* Row(int level) const;

    // Replaces the table (the loader and tests).
    void SetTable(const ShootLevelJson& table);
    // The table by level, read on first use: a start that plays no level needs none of it.
    const std::map<int, ShootLevel>& Levels() const;

    int m_CurLevel = 0;
    int m_CurSpeedLevel = 0;
    std::vector<ValuePer> m_CurValuePercent;
    std::map<int, std::vector<int>> m_CurBricksDic;
    float m_CurOverTime = 0;
    Missiontype m_CurMission = static_cast<Missiontype>(0);
    MissionTable m_MissionData;
    int m_CurReward = 0;
    int m_courseProcess = 0;

private:
    void ReadTable() const;

    mutable std::map<int, ShootLevel> m_levelData;
    mutable bool m_levelDataRead = false;
};
