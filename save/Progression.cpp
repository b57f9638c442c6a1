// The progression rules of the saved state: modes, levels and their unlocks, the sinking speed
// and its steps, the stop item's timer and the level tutorials.
#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "save/GameDataManager.h"
#include "save/PlayLink.h"
#include "save/StoredValue.h"

namespace {

// The tolerance is a millionth of the larger magnitude, with a floor of 1e-7 so that values near
// zero can still match. For 100 and 100.00005 the limit is 0.0001 and the gap about 0.00005, so
// they count as equal.
bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::max(scale * 1e-6f, 1e-7f);
}

}  // namespace

// --- modes and levels ------------------------------------------------------------------

void GameDataManager::GameModeInit(::GameMode mode) {
    // Selecting the mode already set resets nothing. Only classic gets its speed and draw list
    // here; hard mode gets them from InitHardModeData and a level from InitCurLevelData, so those
    // have to run after the mode is set.
    if (mode == m_GameMode) return;
    m_GameMode = mode;
    eng::Current().prefs().SetInt(stored_key::kGameMode, static_cast<int>(m_GameMode));
    if (mode == ::GameMode::Classic) {
        m_HitValue = m_HitValueDef;
        m_DownSpeed = m_DownSpeedDef;
        m_ValueList = ClassicDrawList();
    }
}

void GameDataManager::InitHardModeData() {
    if (m_GameMode != ::GameMode::Hard) return;
    m_HitValue = m_HitValueDef;
    m_DownSpeed = StartSpeedForMode(::GameMode::Hard);
    m_ValueList = m_HardMode.drawList;
}

float GameDataManager::StartSpeedForMode(::GameMode mode) const {
    if (mode != ::GameMode::Hard) return m_DownSpeedDef;
    const float factor = SpeedFactor(m_HardMode.startSpeedLevel);
    // A start level without a factor falls back to the default speed, so the result is not zeroed
    // by bad tuning.
    return (factor > 0 ? factor : 1.f) * m_DownSpeedDef;
}

void GameDataManager::SelectLevel(int num) {
    m_GameLevel = num;
    WriteField(&GameDataManager::m_GameLevel);
}

void GameDataManager::ComingNextLevel() {
    if (m_GameLevel >= play_link::LevelCount()) return;
    ++m_GameLevel;
    WriteField(&GameDataManager::m_GameLevel);
}

void GameDataManager::UnlockNextLevel() {
    // Replaying an earlier level unlocks nothing: with 5 unlocked, level 3 returns here, while
    // level 5 opens 6 if the level count is above 5.
    if (m_GameLevel < m_LevelUnlock || m_LevelUnlock >= play_link::LevelCount()) return;
    ++m_LevelUnlock;
    m_HardUnlock = m_LevelUnlock;
    WriteField(&GameDataManager::m_LevelUnlock);
}

void GameDataManager::openall() {
    m_LevelUnlock = play_link::LevelCount();
    m_HardUnlock = m_LevelUnlock;
    WriteField(&GameDataManager::m_LevelUnlock);
}

void GameDataManager::InitCurLevelData() {
    play_link::LevelStart level;
    if (!play_link::CurrentLevel(level)) return;
    // Incomplete start data is refused before any field changes, so the state is never half set
    // up. A time still at its initial -1 counts as incomplete.
    if (level.drawList.empty() || level.layout.empty() || level.time < 0) return;
    m_ValueList = level.drawList;
    m_BricksInfo.clear();
    for (auto& [col, numbers] : level.layout) {
        m_BricksInfo[col] = numbers;
        ++m_BrickCount;
    }
    m_GamingTime = level.time;
    // This only raises the speed: a level whose speed is not above the current one leaves it as it
    // is.
    SetDownSpeed(level.speedLevel);
    play_link::SetCourseProcess(m_LevelCourseStep);
}

// Restores just the numbers to draw from; the board, the time and the speed of the resumed game
// stay untouched.
void GameDataManager::ResumeLevelDrawList() {
    if (m_GameMode != ::GameMode::Level) return;
    play_link::LevelStart level;
    if (play_link::CurrentLevel(level) && !level.drawList.empty()) m_ValueList = level.drawList;
}

// --- speed and the stop item -----------------------------------------------------------

float GameDataManager::SpeedFactor(int speedLevel) {
    switch (speedLevel) {
        case 1:
            return 1.f;
        case 2:
            return SpeedChangeScale;
        case 3:
            return SpeedChangeScale1;
        case 4:
            return SpeedChangeScale2;
        default:
            // Zero means "no such level"; callers test for it before using the factor.
            return 0.f;
    }
}

void GameDataManager::SetDownSpeed(int speedLevel) {
    const float factor = SpeedFactor(speedLevel);
    if (factor == 0.f) return;
    const float target = factor * m_DownSpeedDef;
    // The speed never goes down here. A stopped board has speed 0, below any positive target, so a
    // call during a stop would set it moving again; RefreshHardSpeed returns early to prevent
    // that.
    if (m_DownSpeed >= target || Approximately(m_DownSpeed, target)) return;
    const float stage2 = SpeedChangeScale * m_DownSpeedDef;
    // True when the change jumps over a stage: from 1 to 3, or from 2 or lower to 4. It must be
    // worked out before m_DownSpeed is overwritten.
    const bool skips =
        (speedLevel == 3 && Approximately(m_DownSpeed, m_DownSpeedDef)) ||
        (speedLevel == 4 && (m_DownSpeed <= stage2 || Approximately(m_DownSpeed, stage2)));
    play_link::SetLevelUpContent(skips);
    m_DownSpeed = target;
}

void GameDataManager::SetDownSpeedZero() {
    // A second stop while one is running would hold back 0 and freeze the board for good;
    // it restarts the running stop instead.
    if (m_DownSpeed == 0.f && m_ItemOldSpeed > 0.f) {
        m_ItemTimer = 0;
        return;
    }
    // The held speed is what StartItemTimer puts back, so it has to be saved before the zero is
    // written.
    m_ItemOldSpeed = m_DownSpeed;
    m_DownSpeed = 0;
}

void GameDataManager::StartItemTimer() {
    if (m_DownSpeed != 0.f) return;
    // The limit is tested before the time is added, so the release comes one call after the sum
    // reaches it. With a limit of 2 and frames of 0.5, four calls fill the timer and the fifth
    // restores the speed.
    if (m_ItemTimer >= StopItemSecond) {
        m_DownSpeed = m_ItemOldSpeed;
        m_ItemOldSpeed = 0;
        m_ItemTimer = 0;
    } else {
        m_ItemTimer += eng::Current().time().deltaTime;
    }
}

void GameDataManager::RefreshHardSpeed(int score) {
    if (m_GameMode != ::GameMode::Hard) return;
    // While the stop item holds the board the step waits; the next score after the stop
    // takes it.
    if (m_DownSpeed == 0.f) return;
    int level = 0;
    // All steps are checked and the highest level reached wins, so one big score gain can pass
    // several steps. With steps 1000 to level 2 and 5000 to level 3, a score of 6000 gives 3.
    for (const HardModeStep& step : m_HardMode.steps)
        if (score >= step.score) level = std::max(level, step.speedLevel);
    if (level == 0) return;
    const float before = m_DownSpeed;
    SetDownSpeed(level);
    // SetDownSpeed may decline the level, so the banner is requested only if the speed really
    // changed.
    if (m_DownSpeed != before) play_link::LevelUpTween();
}

// --- tutorial flags --------------------------------------------------------------------

bool GameDataManager::IsLevelCourse() const {
    if (m_GameMode != ::GameMode::Level) return false;
    if (m_GameLevel != 1 && m_GameLevel != 3 && m_GameLevel != 5) return false;
    // The stored course number is the last one passed: 1 at level 3 still shows the tutorial, 3
    // does not.
    return m_LevelCourse < m_GameLevel;
}
