#include "save/GameDataManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "core/Saturate.h"
#include "engine/Engine.h"
#include "engine/Parse.h"
#include "save/ConfigeManager.h"
#include "save/PlayLink.h"
#include "save/StoredValue.h"

namespace {

constexpr int kColumns = 5;
constexpr int kMaxValue = GameConstant::BrickMaxValue;
constexpr int kMergeValues = 13;  // 2, 4, ..., 8192

using stored_key::kBrickNumDic;
using stored_key::kColumnKeys;
using stored_key::kDownSpeed;
using stored_key::kGameMode;
using stored_key::kNewestVersionGameDay;
using stored_key::kUnlockSkin;
using stored_key::kUseSkin;

eng::PrefStore& Prefs() {
    return eng::Current().prefs();
}

// A merge beyond the highest regular number lives on the board for the half second before
// its clear-out, and a save then stores it: a stored board reads back every power of two a
// merge can make (a draw list still holds only the regular numbers).
bool IsStoredBoardNumber(int n) {
    return IsStoredBrickNumber(n) || (n > GameConstant::BrickMaxValue &&
                                      n <= GameConstant::BrickNumberCeiling && (n & (n - 1)) == 0);
}

// Bounds of stored floats: far beyond any real game (the board is lost long before it has
// sunk a screen, speeds are a few points a second), yet exact as floats and as ints.
constexpr float kMaxStoredDepth = 1e6f;
constexpr float kMaxStoredSpeed = 1e4f;
constexpr float kMaxStoredSeconds = 1e7f;
// No level tutorial has nearly as many guided shots.
constexpr int kMaxCourseSteps = 1000;

// Far more than a board holds above its fail line: a longer stored column is damage, and
// building it would cost seconds of start-up.
constexpr size_t kMaxColumnBricks = 64;

std::optional<int> ParseInt(std::string_view s) {
    return eng::ParseNumber<int>(s);
}

// Calls f(part) for every part of `text` split at ':', empty parts included.
template <class F>
void ForEachPart(std::string_view text, F&& f) {
    size_t start = 0;
    while (true) {
        const size_t colon = text.find(':', start);
        f(text.substr(start,
                      colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
}

GameMode ReadGameMode(int stored) {
    if (stored >= 0 && stored <= static_cast<int>(GameMode::Level))
        return static_cast<GameMode>(stored);
    DebugTool::WarnFormat("saved \"GAMEMODE\" = {0} is no mode; classic is used", {stored});
    return GameMode::Classic;
}

void LogBadText(std::string_view key, std::string_view text, std::string_view what) {
    DebugTool::WarnFormat("saved \"{0}\" = \"{1}\": {2}", {key, text, what});
}

}  // namespace

GameDataManager::GameDataManager() {
    m_GameLevel = 1;
    m_PhoneShake = true;
    m_Audio = true;
    m_UseSkinType = SkinType::DAY;
    m_HitValue = m_HitValueDef;
    m_CombineValue = m_CombineValueDef;
    m_DownSpeed = m_DownSpeedDef;
    // A fresh install plays classic without a mode switch; it must have numbers to draw.
    m_ValueList = ClassicDrawList();
    m_HardMode.drawList = ClassicDrawList();
    for (const StoredValue& v : StoredValues()) m_StoredHandles.emplace_back(v.key);
    for (int c = 0; c < kColumns; ++c) m_ColumnHandles[c] = eng::PrefStore::Handle(kColumnKeys[c]);
    m_BrickNumDicHandle = eng::PrefStore::Handle(kBrickNumDic);
    m_UseSkinHandle = eng::PrefStore::Handle(kUseSkin);
    m_UnlockSkinHandle = eng::PrefStore::Handle(kUnlockSkin);
    m_DownSpeedHandle = eng::PrefStore::Handle(kDownSpeed);
}

// --- load ------------------------------------------------------------------------------

void GameDataManager::Init() {
    m_SkinListState.clear();
    for (const SkinInfo& info : ConfigeManager::Instance()->Config()) {
        const bool listed = std::any_of(m_SkinListState.begin(), m_SkinListState.end(),
                                        [&](const auto& e) { return e.first == info.Type(); });
        if (!listed) m_SkinListState.emplace_back(info.Type(), info.Price() == 0);
    }

    if (auto text = eng::Current().resources().LoadText(kHardModeFile)) {
        m_HardMode = ReadHardMode(*text);
    } else {
        DebugTool::Error("hard mode tuning \"hardmode\" is missing; hard mode plays like classic");
        m_HardMode = HardModeConfig{};
        m_HardMode.drawList = ClassicDrawList();
    }
    Load();
}

void GameDataManager::Load() {
    eng::PrefStore& p = Prefs();
    m_BricksInfo.clear();

    const std::string unlock = p.GetString(kUnlockSkin, "");
    ForEachPart(unlock, [&](std::string_view part) {
        if (part.empty()) return;
        std::optional<SkinType> type;
        if (auto n = ParseInt(part))
            type = skin_type::FromNumber(*n);
        else
            type = skin_type::FromName(part);
        if (!type) {
            LogBadText(kUnlockSkin, unlock, "a part names no skin; skipped");
            return;
        }
        for (auto& [t, unlocked] : m_SkinListState)
            if (t == *type) unlocked = true;
    });

    const std::string use = p.GetString(kUseSkin, "Crop");
    m_UseSkinType = SkinType::Crop;
    if (auto type = skin_type::FromName(use)) {
        if (SkinState(*type))
            m_UseSkinType = *type;
        else if (*type != SkinType::Crop && !ConfigeManager::Instance()->Find(*type))
            LogBadText(kUseSkin, use, "skin is not configured; using Crop");
    } else {
        LogBadText(kUseSkin, use, "not a skin name; using Crop");
    }

    for (const StoredValue& v : StoredValues()) ReadStored(v);
    m_HardUnlock = m_LevelUnlock;  // one key holds both unlocks
    m_GameMode = ReadGameMode(p.GetInt(kGameMode, 0));

    refreshDataEveryday();
    if (m_GALoginState == 0) m_GALoginState = 1;

    m_DownSpeed = p.GetFloat(kDownSpeed, m_DownSpeedDef);
    m_CombineValue = m_CombineValueDef;
    m_HitValue = m_HitValueDef;

    // A tampered or damaged store must not take play's arithmetic out of range: depths,
    // speeds and clocks are held finite and far below what an int can take (they are
    // turned into pixels and seconds), and the counts and coins play adds to start from
    // zero at least. Growth beyond the int limit is held at the limit where it happens.
    const auto hold = [](float& v, float lo, float hi, float def) {
        v = std::isfinite(v) ? std::clamp(v, lo, hi) : def;
    };
    hold(m_DownValue, 0, kMaxStoredDepth, 0);
    hold(m_DownSpeed, 0, kMaxStoredSpeed, m_DownSpeedDef);
    hold(m_GamingTime, -kMaxStoredSeconds, kMaxStoredSeconds, 0);
    hold(m_ItemTimer, 0, StopItemSecond, 0);
    hold(m_ItemOldSpeed, 0, kMaxStoredSpeed, 0);
    for (int* count : {&m_Score, &m_MaxScore, &m_Money, &m_getMoney, &m_ContineGame, &m_CoinTime,
                       &m_GradeTimer, &m_NormalMaxGameTimes, &m_HardMaxGameTimes, &m_process2048,
                       &m_process4096, &m_process8192, &m_WatchCoinVideoTimes, &m_LevelUnlock,
                       &m_HardUnlock, &m_LevelCourse, &m_LevelCourseStep, &m_isOpenAchieve})
        *count = std::max(*count, 0);
    m_LevelCourseStep = std::min(m_LevelCourseStep, kMaxCourseSteps);
    m_GameLevel = std::max(m_GameLevel, 1);

    // The draw list is not stored; a hard game resumed after a restart must still draw from
    // the hard list, not from whatever the scene set up.
    if (m_GameMode == ::GameMode::Hard) m_ValueList = m_HardMode.drawList;

    m_BrickNumDic.clear();
    if (m_BrickCount <= 0) return;

    for (int col = 0; col < kColumns; ++col) {
        const std::string text = p.GetString(kColumnKeys[col], "");
        if (text.empty()) continue;
        bool bad = false, tooLong = false;
        ForEachPart(text, [&](std::string_view part) {
            if (tooLong) return;
            auto n = ParseInt(part);
            if (!n || !IsStoredBoardNumber(*n)) {
                bad = true;
                return;
            }
            auto& column = m_BricksInfo[col];
            if (column.size() >= kMaxColumnBricks) {
                tooLong = true;
                return;
            }
            column.push_back(*n);
        });
        if (bad)
            LogBadText(kColumnKeys[col], text.substr(0, 200),
                       "parts that are no brick number skipped");
        if (tooLong)
            LogBadText(
                kColumnKeys[col], text.substr(0, 200),
                "more than " + std::to_string(kMaxColumnBricks) + " bricks: the rest dropped");
    }

    const std::string merges = p.GetString(kBrickNumDic, "");
    int value = 2;
    if (!merges.empty()) {
        bool bad = false;
        int parts = 0;
        ForEachPart(merges, [&](std::string_view part) {
            if (++parts > kMergeValues) {
                bad = true;
                return;
            }
            auto n = ParseInt(part);
            if (!n || *n < 0) {
                bad = true;
                n = 0;
            }
            m_BrickNumDic[value] = *n;
            value *= 2;
        });
        if (bad || parts < kMergeValues)
            LogBadText(kBrickNumDic, merges, "unreadable or missing counts read as 0");
    }
    // Every value must be present: the play service only counts values it holds, and a
    // save stops when one is missing.
    for (int v = 2; v <= kMaxValue; v *= 2) m_BrickNumDic.try_emplace(v, 0);
}

int GameDataManager::Today() {
    const eng::LocalDateTime now = eng::Current().platform().Now();
    return now.year * 10000 + now.month * 100 + now.day;
}

void GameDataManager::refreshDataEveryday() {
    const int today = Today();
    if (m_GameDay == 0) {
        m_GameDay = today;
        WriteField(&GameDataManager::m_GameDay);
    }
    if (m_NewestVersionGameDay == 0) {
        m_NewestVersionGameDay = today;
        Prefs().SetInt(kNewestVersionGameDay, m_NewestVersionGameDay);
    }
    if (m_Day == today) return;
    m_NormalMaxGameTimes = 0;
    m_HardMaxGameTimes = 0;
    m_HardStartTimes = 0;
    m_GALoginState = 0;
    m_VideoTime = 0;
    m_process2048 = 0;
    m_process4096 = 0;
    m_process8192 = 0;
    m_process_cover = false;
    m_WatchCoinVideoTimes = 0;
    m_OpenVideo = 0;
    m_ContinueVideo = 0;
    m_BigEndVideo = 0;
    m_ResumVideo = 0;
    m_PauseVideo = 0;
    m_Day = today;
}

// --- save ------------------------------------------------------------------------------

void GameDataManager::SaveSkins() {
    eng::PrefStore& p = Prefs();
    p.WriteString(m_UseSkinHandle, skin_type::Name(m_UseSkinType));
    std::string unlocked;
    for (const auto& [type, on] : m_SkinListState) {
        if (!on) continue;
        unlocked += ':';
        unlocked += std::to_string(static_cast<int>(type));
    }
    p.WriteString(m_UnlockSkinHandle, unlocked);
    WriteField(&GameDataManager::m_Money);
}

void GameDataManager::SaveDataForGameOver(int score, int state) {
    Save(score, state, true);
}

void GameDataManager::Save(int score, int state, bool weighBest) {
    eng::PrefStore& p = Prefs();
    const bool ends = state != 0;
    int continues = 0;
    int scoreToStore = 0;
    if (ends) {
        if (play_link::ContinueGameTime() == 0) {
            if (m_GameMode == ::GameMode::Hard)
                Toolkit::SatIncrement(m_HardMaxGameTimes);
            else if (m_GameMode == ::GameMode::Classic)
                Toolkit::SatIncrement(m_NormalMaxGameTimes);
            Toolkit::SatIncrement(m_GradeTimer);
        }
    } else {
        continues = play_link::ContinueGameTime();
        scoreToStore = score;
    }
    m_ContineGame = continues;
    m_Score = scoreToStore;
    if (weighBest) m_MaxScore = std::max(score, m_MaxScore);
    refreshDataEveryday();
    for (const StoredValue* v : Stored(StoredValue::Saved::EverySave)) WriteStored(*v);
    SaveSkins();

    m_BrickCount = 0;
    if (ends) {
        saveGamingMap(true);
        saveGamingMergeNum(true);
        for (const StoredValue* v : Stored(StoredValue::Saved::WhileKept)) ResetStored(*v);
        // The stored clock goes; the field keeps the last game's, which stays on screen
        // until the next game is set up.
        const float clock = m_GamingTime;
        m_GamingTime = 0;
        WriteField(&GameDataManager::m_GamingTime);
        m_GamingTime = clock;
        WriteField(&GameDataManager::m_BrickCount);
        // The default, whatever mode ended: a level set-up only raises the speed, so a start
        // speed left here would carry into the next level.
        m_DownSpeed = m_DownSpeedDef;
        p.WriteFloat(m_DownSpeedHandle, m_DownSpeed);
    } else {
        saveGamingMap(false);
        saveGamingMergeNum(false);
        m_DownValue = play_link::DownValue();
        m_GamingTime = play_link::GameTime();
        m_LevelCourseStep = std::max(0, play_link::CourseProcess() - 1);
        for (const StoredValue* v : Stored(StoredValue::Saved::WhileKept)) WriteStored(*v);
        WriteField(&GameDataManager::m_GamingTime);
        WriteField(&GameDataManager::m_BrickCount);
        p.WriteFloat(m_DownSpeedHandle, m_DownSpeed);
    }
}

namespace {

// The texts of the board snapshot, appended to a text kept between saves (every shot saves).
void AppendNumber(std::string& text, int n) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    text.append(buf, end);
}

void AppendColumn(std::string& text, const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ':';
        AppendNumber(text, numbers[i]);
    }
}

void AppendMergeCounts(std::string& text, const std::map<int, int>& counts) {
    // The numbers come in the map's order: one walk instead of a lookup for each.
    auto it = counts.lower_bound(2);
    for (int v = 2; v <= kMaxValue; v *= 2) {
        if (v != 2) text += ':';
        while (it != counts.end() && it->first < v) ++it;
        AppendNumber(text, it != counts.end() && it->first == v ? it->second : 0);
    }
}

}  // namespace

std::string GameDataManager::EncodeColumn(const std::vector<int>& numbers) {
    std::string text;
    AppendColumn(text, numbers);
    return text;
}

std::string GameDataManager::EncodeMergeCounts(const std::map<int, int>& counts) {
    std::string text;
    AppendMergeCounts(text, counts);
    return text;
}

void GameDataManager::saveGamingMap(bool clear) {
    eng::PrefStore& p = Prefs();
    // The table and the text are kept from one save to the next, their buffers reused.
    ColumnTable& board = m_SaveColumns;
    if (clear)
        board.clear();
    else
        play_link::BoardColumns(board);
    for (int col = 0; col < kColumns; ++col) {
        auto it = board.find(col);
        if (clear || it == board.end()) {
            p.DeleteKey(kColumnKeys[col]);
            continue;
        }
        m_BrickCount += static_cast<int>(it->second.size());
        if (!m_SavedColumnKnown[col] || m_SavedColumn[col] != it->second) {
            m_SavedColumn[col] = it->second;
            m_SavedColumnText[col].clear();
            AppendColumn(m_SavedColumnText[col], it->second);
            m_SavedColumnKnown[col] = true;
        }
        p.WriteString(m_ColumnHandles[col], m_SavedColumnText[col]);
    }
}

void GameDataManager::saveGamingMergeNum(bool clear) {
    if (clear) {
        for (int v = 2; v <= kMaxValue; v *= 2) m_BrickNumDic[v] = 0;
    } else if (const std::map<int, int>* play = play_link::MergeCounts()) {
        for (int v = 2; v <= kMaxValue; v *= 2) {
            auto it = play->find(v);
            if (it == play->end()) return;
            m_BrickNumDic[v] = it->second;
        }
    }
    // The text only changes with the counts it is made from (the map may hold other keys too).
    bool same = m_SavedMergeCounts.size() == 2 * m_BrickNumDic.size();
    if (same) {
        size_t i = 0;
        for (const auto& [number, count] : m_BrickNumDic) {
            same = m_SavedMergeCounts[i] == number && m_SavedMergeCounts[i + 1] == count;
            if (!same) break;
            i += 2;
        }
    }
    if (!same) {
        m_SavedMergeCounts.clear();
        for (const auto& [number, count] : m_BrickNumDic) {
            m_SavedMergeCounts.push_back(number);
            m_SavedMergeCounts.push_back(count);
        }
        m_SavedMergeText.clear();
        AppendMergeCounts(m_SavedMergeText, m_BrickNumDic);
    }
    Prefs().WriteString(m_BrickNumDicHandle, m_SavedMergeText);
}

// --- written at once -------------------------------------------------------------------

void GameDataManager::NewGamer(bool v) {
    m_NewGamer = v;
    WriteField(&GameDataManager::m_NewGamer);
}

void GameDataManager::ReducedMotionState(bool reduced) {
    m_ReducedMotionRun.reset();
    m_ReducedMotion = reduced;
    WriteField(&GameDataManager::m_ReducedMotion);
}

void GameDataManager::CompleteCourse() {
    m_Course = true;
    WriteField(&GameDataManager::m_Course);
}

void GameDataManager::SetLevelCourse() {
    m_LevelCourse = m_GameLevel;
    WriteField(&GameDataManager::m_LevelCourse);
}

void GameDataManager::GAOpen() {
    m_ProcessOpen = 1;
    WriteField(&GameDataManager::m_ProcessOpen);
}

void GameDataManager::GAFirstShoot() {
    m_ProcessFirstShoot = 1;
    WriteField(&GameDataManager::m_ProcessFirstShoot);
}

void GameDataManager::GAFirstTouch() {
    m_isFirstTouch = 1;
    WriteField(&GameDataManager::m_isFirstTouch);
}
