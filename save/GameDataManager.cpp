#include "save/GameDataManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "engine/Engine.h"
#include "engine/Parse.h"
#include "save/ConfigeManager.h"
#include "save/PlayLink.h"

namespace {

constexpr int kColumns = 5;
constexpr int kMaxValue = GameConstant::BrickMaxValue;
constexpr int kMergeValues = 13;  // 2, 4, ..., 8192

// Preference keys. They are what the player's store holds: never rename one.
constexpr std::string_view kNewGamer = "NEWGAMER";
constexpr std::string_view kGameMode = "GAMEMODE";
constexpr std::string_view kGameLevel = "GAMELEVEL";
constexpr std::string_view kLevelUnlock = "C_HARDUNLOCK";  // also the hard-mode unlock
constexpr std::string_view kMaxScore = "MAXSCORE";
constexpr std::string_view kScore = "SCORE";
constexpr std::string_view kContinueGame = "BOOLCONTINUEGAME";
constexpr std::string_view kDownValue = "DOWNVALUE";
constexpr std::string_view kDownSpeed = "DOWNSPEED";
constexpr std::string_view kGamingTime = "GAMINGTIME";
constexpr std::string_view kBrickCount = "BRICKCOUNT";
constexpr std::string_view kBrickNumDic = "BRICKNUMDIC";
constexpr std::string_view kGetMoney = "GETMONEY";
constexpr std::string_view kCoinTime = "COINTIME";
constexpr std::string_view kIsOpenAchieve = "C_ISOPENACHIEVE";
constexpr std::string_view kLevelCourseStep = "LEVELCOURSESTEP";
constexpr std::string_view kItemOldSpeed = "C_ItemOldSpeed";
constexpr std::string_view kItemTimer = "C_ItemTimer";
constexpr std::string_view kMoney = "MONEY";
constexpr std::string_view kUseSkin = "USESKIN";
constexpr std::string_view kUnlockSkin = "UNLOCKSKIN";
constexpr std::string_view kAudio = "AUDIO";
constexpr std::string_view kPhoneShake = "PHONESHAKE";
constexpr std::string_view kGrade = "GRADE";
constexpr std::string_view kGradeTimer = "GRADETIMERNEW";
constexpr std::string_view kCourse = "COURSE";
constexpr std::string_view kLevelCourse = "LEVELCOURSE";
constexpr std::string_view kProcessOpen = "PROCESSOPEN";
constexpr std::string_view kProcessFirstShoot = "C_PROCESSFIRSTSHOOT";
constexpr std::string_view kFirstTouch = "FIRSTTOUCH";
constexpr std::string_view kGameDay = "GAMEDAY";
constexpr std::string_view kNewestVersionGameDay = "NewestVersionGameDay";
constexpr std::string_view kDay = "DAY";
constexpr std::string_view kNormalMaxGameTimes = "NORMALMAXGAMETIMES";
constexpr std::string_view kHardMaxGameTimes = "HARDMAXGAMETIMES";
constexpr std::string_view kHardStartTimes = "HARDSTARTTIMES";
constexpr std::string_view kWatchCoinVideoTimes = "WATCHCOINVIDEOTIMES";
constexpr std::string_view kVideoTime = "DAYTWOSEND";
constexpr std::string_view kGALoginState = "GALOGINSTATE";
constexpr std::string_view kProcess2048 = "C_PROCESS_2048";
constexpr std::string_view kProcess4096 = "C_PROCESS_4096";
constexpr std::string_view kProcess8192 = "C_PROCESS_8192";
constexpr std::string_view kProcessCover = "PROCESS_COVER";
constexpr std::string_view kContinueVideo = "ONTINUEVIDEO";
constexpr std::string_view kBigEndVideo = "BIGENDVIDEO";
constexpr std::string_view kResumVideo = "RESUMEVIDEO";
constexpr std::string_view kPauseVideo = "PAUSEVIDEO";
constexpr std::string_view kOpenVideo = "OPENVIDEO";

constexpr std::string_view kColumnKeys[kColumns] = {"0", "1", "2", "3", "4"};

eng::PrefStore& Prefs() {
    return eng::Current().prefs();
}

bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= std::max(scale * 1e-6f, 1e-7f);
}

std::vector<ValuePer> ClassicDrawList() {
    return {{2, 100}, {4, 100}, {8, 100}, {16, 100}, {32, 100}, {64, 100}};
}

bool IsBrickNumber(int n) {
    if (n == -1) return true;  // the marker left by the bonus clear-out
    return n >= 2 && n <= kMaxValue && (n & (n - 1)) == 0;
}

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

    m_ItemOldSpeed = p.GetFloat(kItemOldSpeed, 0);
    m_ItemTimer = p.GetFloat(kItemTimer, 0);
    m_CoinTime = p.GetInt(kCoinTime, 0);
    m_NewGamer = ReadBool(kNewGamer, false);
    m_GamingTime = p.GetFloat(kGamingTime, 0);
    m_GameMode = ReadGameMode(p.GetInt(kGameMode, 0));
    m_GameLevel = p.GetInt(kGameLevel, 1);
    m_LevelUnlock = p.GetInt(kLevelUnlock, 0);
    m_HardUnlock = p.GetInt(kLevelUnlock, 0);
    m_isOpenAchieve = p.GetInt(kIsOpenAchieve, 0);
    m_MaxScore = p.GetInt(kMaxScore, 0);
    m_Score = p.GetInt(kScore, 0);
    m_Course = ReadBool(kCourse, false);
    m_LevelCourse = p.GetInt(kLevelCourse, 0);
    m_LevelCourseStep = p.GetInt(kLevelCourseStep, 0);
    m_Day = p.GetInt(kDay, 0);
    m_NormalMaxGameTimes = p.GetInt(kNormalMaxGameTimes, 0);
    m_HardMaxGameTimes = p.GetInt(kHardMaxGameTimes, 0);
    m_HardStartTimes = p.GetInt(kHardStartTimes, 0);
    m_process2048 = p.GetInt(kProcess2048, 0);
    m_process4096 = p.GetInt(kProcess4096, 0);
    m_process8192 = p.GetInt(kProcess8192, 0);
    m_process_cover = ReadBool(kProcessCover, false);
    m_VideoTime = p.GetInt(kVideoTime, 0);
    m_GALoginState = p.GetInt(kGALoginState, 0);
    m_GameDay = p.GetInt(kGameDay, 0);
    m_ContineGame = p.GetInt(kContinueGame, 0);
    m_ContinueVideo = p.GetInt(kContinueVideo, 0);
    m_BigEndVideo = p.GetInt(kBigEndVideo, 0);
    m_ResumVideo = p.GetInt(kResumVideo, 0);
    m_PauseVideo = p.GetInt(kPauseVideo, 0);
    m_OpenVideo = p.GetInt(kOpenVideo, 0);
    m_ProcessOpen = p.GetInt(kProcessOpen, 0);
    m_ProcessFirstShoot = p.GetInt(kProcessFirstShoot, 0);
    m_isFirstTouch = p.GetInt(kFirstTouch, 0);
    m_WatchCoinVideoTimes = p.GetInt(kWatchCoinVideoTimes, 0);

    refreshDataEveryday();
    if (m_GALoginState == 0) m_GALoginState = 1;

    m_Money = p.GetInt(kMoney, 0);
    m_getMoney = p.GetInt(kGetMoney, 0);
    m_Audio = ReadBool(kAudio, true);
    m_PhoneShake = ReadBool(kPhoneShake, true);
    m_Grade = ReadBool(kGrade, false);
    m_GradeTimer = p.GetInt(kGradeTimer, 0);

    m_DownSpeed = p.GetFloat(kDownSpeed, m_DownSpeedDef);
    m_CombineValue = m_CombineValueDef;
    m_HitValue = m_HitValueDef;
    m_DownValue = p.GetFloat(kDownValue, 0);

    // The draw list is not stored; a hard game resumed after a restart must still draw from
    // the hard list, not from whatever the scene set up.
    if (m_GameMode == ::GameMode::Hard) m_ValueList = m_HardMode.drawList;

    m_BrickNumDic.clear();
    m_BrickCount = p.GetInt(kBrickCount, 0);
    if (m_BrickCount <= 0) return;

    for (int col = 0; col < kColumns; ++col) {
        const std::string text = p.GetString(kColumnKeys[col], "");
        if (text.empty()) continue;
        bool bad = false;
        ForEachPart(text, [&](std::string_view part) {
            auto n = ParseInt(part);
            if (!n || !IsBrickNumber(*n)) {
                bad = true;
                return;
            }
            m_BricksInfo[col].push_back(*n);
        });
        if (bad) LogBadText(kColumnKeys[col], text, "parts that are no brick number skipped");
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
        Prefs().SetInt(kGameDay, m_GameDay);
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

void GameDataManager::SaveDataForGameOver(int score, int state) {
    eng::PrefStore& p = Prefs();
    const bool ends = state != 0;
    int continues = 0;
    int scoreToStore = 0;
    if (ends) {
        if (play_link::ContinueGameTime() == 0) {
            if (m_GameMode == ::GameMode::Hard)
                ++m_HardMaxGameTimes;
            else if (m_GameMode == ::GameMode::Classic)
                ++m_NormalMaxGameTimes;
            ++m_GradeTimer;
        }
    } else {
        continues = play_link::ContinueGameTime();
        scoreToStore = score;
    }
    m_ContineGame = continues;
    m_Score = scoreToStore;
    p.SetInt(kContinueGame, m_ContineGame);
    p.SetInt(kScore, m_Score);

    m_MaxScore = std::max(score, m_MaxScore);
    p.SetInt(kMaxScore, m_MaxScore);

    refreshDataEveryday();

    p.SetInt(kWatchCoinVideoTimes, m_WatchCoinVideoTimes);
    p.SetInt(kContinueVideo, m_ContinueVideo);
    p.SetInt(kBigEndVideo, m_BigEndVideo);
    p.SetInt(kResumVideo, m_ResumVideo);
    p.SetInt(kPauseVideo, m_PauseVideo);
    p.SetInt(kOpenVideo, m_OpenVideo);
    p.SetInt(kGALoginState, m_GALoginState);
    p.SetInt(kNormalMaxGameTimes, m_NormalMaxGameTimes);
    p.SetInt(kHardMaxGameTimes, m_HardMaxGameTimes);
    p.SetInt(kHardStartTimes, m_HardStartTimes);
    p.SetInt(kDay, m_Day);
    p.SetInt(kMoney, m_Money);
    WriteBool(kGrade, m_Grade);
    p.SetInt(kGradeTimer, m_GradeTimer);
    WriteBool(kAudio, m_Audio);
    WriteBool(kPhoneShake, m_PhoneShake);
    p.SetString(kUseSkin, skin_type::Name(m_UseSkinType));
    p.SetInt(kProcessOpen, m_ProcessOpen);
    p.SetInt(kProcessFirstShoot, m_ProcessFirstShoot);
    p.SetInt(kProcess2048, m_process2048);
    p.SetInt(kProcess4096, m_process4096);
    p.SetInt(kProcess8192, m_process8192);
    WriteBool(kProcessCover, m_process_cover);
    p.SetInt(kGameDay, m_GameDay);
    p.SetInt(kVideoTime, m_VideoTime);
    std::string unlocked;
    for (const auto& [type, on] : m_SkinListState) {
        if (!on) continue;
        unlocked += ':';
        unlocked += std::to_string(static_cast<int>(type));
    }
    p.SetString(kUnlockSkin, unlocked);

    m_BrickCount = 0;
    if (ends) {
        saveGamingMap(true);
        saveGamingMergeNum(true);
        p.SetFloat(kGamingTime, 0);
        p.SetInt(kBrickCount, 0);
        m_DownValue = 0;
        p.SetFloat(kDownValue, 0);
        // The default, whatever mode ended: a level set-up only raises the speed, so a start
        // speed left here would carry into the next level.
        m_DownSpeed = m_DownSpeedDef;
        p.SetFloat(kDownSpeed, m_DownSpeed);
        m_isOpenAchieve = 0;
        m_getMoney = 0;
        m_LevelCourseStep = 0;
        m_CoinTime = 0;
        m_ItemOldSpeed = 0;
        m_ItemTimer = 0;
        p.SetInt(kIsOpenAchieve, 0);
        p.SetInt(kGetMoney, 0);
        p.SetInt(kLevelCourseStep, 0);
        p.SetInt(kCoinTime, 0);
        p.SetFloat(kItemOldSpeed, 0);
        p.SetFloat(kItemTimer, 0);
    } else {
        saveGamingMap(false);
        saveGamingMergeNum(false);
        p.SetInt(kBrickCount, m_BrickCount);
        m_DownValue = play_link::DownValue();
        p.SetFloat(kDownValue, m_DownValue);
        p.SetFloat(kDownSpeed, m_DownSpeed);
        p.SetInt(kIsOpenAchieve, m_isOpenAchieve);
        p.SetInt(kGetMoney, m_getMoney);
        m_GamingTime = play_link::GameTime();
        p.SetFloat(kGamingTime, m_GamingTime);
        m_LevelCourseStep = std::max(0, play_link::CourseProcess() - 1);
        p.SetInt(kLevelCourseStep, m_LevelCourseStep);
        p.SetInt(kCoinTime, m_CoinTime);
        p.SetFloat(kItemOldSpeed, m_ItemOldSpeed);
        p.SetFloat(kItemTimer, m_ItemTimer);
    }
}

std::string GameDataManager::EncodeColumn(const std::vector<int>& numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i) text += ':';
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string GameDataManager::EncodeMergeCounts(const std::map<int, int>& counts) {
    std::string text;
    for (int v = 2; v <= kMaxValue; v *= 2) {
        if (v != 2) text += ':';
        auto it = counts.find(v);
        text += std::to_string(it == counts.end() ? 0 : it->second);
    }
    return text;
}

void GameDataManager::saveGamingMap(bool clear) {
    eng::PrefStore& p = Prefs();
    ColumnTable board;
    if (!clear) play_link::BoardColumns(board);
    for (int col = 0; col < kColumns; ++col) {
        auto it = board.find(col);
        if (clear || it == board.end()) {
            p.DeleteKey(kColumnKeys[col]);
            continue;
        }
        m_BrickCount += static_cast<int>(it->second.size());
        p.SetString(kColumnKeys[col], EncodeColumn(it->second));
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
    Prefs().SetString(kBrickNumDic, EncodeMergeCounts(m_BrickNumDic));
}

bool GameDataManager::ReadBool(std::string_view key, bool def) const {
    return Prefs().GetInt(key, def ? 1 : 0) == 1;
}

void GameDataManager::WriteBool(std::string_view key, bool v) {
    Prefs().SetInt(key, v ? 1 : 0);
}

// --- written at once -------------------------------------------------------------------

void GameDataManager::NewGamer(bool v) {
    m_NewGamer = v;
    WriteBool(kNewGamer, v);
}

void GameDataManager::CompleteCourse() {
    m_Course = true;
    WriteBool(kCourse, true);
}

void GameDataManager::SetLevelCourse() {
    m_LevelCourse = m_GameLevel;
    Prefs().SetInt(kLevelCourse, m_LevelCourse);
}

void GameDataManager::GAOpen() {
    m_ProcessOpen = 1;
    Prefs().SetInt(kProcessOpen, 1);
}

void GameDataManager::GAFirstShoot() {
    m_ProcessFirstShoot = 1;
    Prefs().SetInt(kProcessFirstShoot, 1);
}

void GameDataManager::GAFirstTouch() {
    m_isFirstTouch = 1;
    Prefs().SetInt(kFirstTouch, 1);
}

// --- coins -----------------------------------------------------------------------------

void GameDataManager::CollectMoney(int getNum) {
    m_Money += getNum;
    m_getMoney += getNum;
}

void GameDataManager::DoubleMoney() {
    const int n = play_link::GetMoney();
    m_Money += n;
    play_link::AddGetMoney(n);
    play_link::ShowGameOverMoneyAnim();
}

// --- modes and levels ------------------------------------------------------------------

void GameDataManager::GameModeInit(::GameMode mode) {
    if (mode == m_GameMode) return;
    m_GameMode = mode;
    Prefs().SetInt(kGameMode, static_cast<int>(m_GameMode));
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
    return (factor > 0 ? factor : 1.f) * m_DownSpeedDef;
}

void GameDataManager::SelectLevel(int num) {
    m_GameLevel = num;
    Prefs().SetInt(kGameLevel, m_GameLevel);
}

void GameDataManager::ComingNextLevel() {
    if (m_GameLevel >= play_link::LevelCount()) return;
    ++m_GameLevel;
    Prefs().SetInt(kGameLevel, m_GameLevel);
}

void GameDataManager::UnlockNextLevel() {
    if (m_GameLevel < m_LevelUnlock || m_LevelUnlock >= play_link::LevelCount()) return;
    ++m_LevelUnlock;
    m_HardUnlock = m_LevelUnlock;
    Prefs().SetInt(kLevelUnlock, m_LevelUnlock);
}

void GameDataManager::openall() {
    m_LevelUnlock = play_link::LevelCount();
    m_HardUnlock = m_LevelUnlock;
    Prefs().SetInt(kLevelUnlock, m_LevelUnlock);
}

void GameDataManager::InitCurLevelData() {
    play_link::LevelStart level;
    if (!play_link::CurrentLevel(level)) return;
    if (level.drawList.empty() || level.layout.empty() || level.time < 0) return;
    m_ValueList = level.drawList;
    m_BricksInfo.clear();
    for (auto& [col, numbers] : level.layout) {
        m_BricksInfo[col] = numbers;
        ++m_BrickCount;
    }
    m_GamingTime = level.time;
    SetDownSpeed(level.speedLevel);
    play_link::SetCourseProcess(m_LevelCourseStep);
}

void GameDataManager::ResumeLevelDrawList() {
    if (m_GameMode != ::GameMode::Level) return;
    play_link::LevelStart level;
    if (play_link::CurrentLevel(level) && !level.drawList.empty()) m_ValueList = level.drawList;
}

// --- skins -----------------------------------------------------------------------------

bool GameDataManager::SkinState(SkinType type) const {
    for (const auto& [t, on] : m_SkinListState)
        if (t == type) return on;
    return false;
}

bool GameDataManager::UnlockSkin(SkinType type, int price) {
    for (auto& [t, on] : m_SkinListState) {
        if (t != type) continue;
        if (on || m_Money < price) return false;
        on = true;
        m_Money -= price;
        return true;
    }
    return false;
}

bool GameDataManager::UseSkin(SkinType type) {
    if (!SkinState(type)) return false;
    m_UseSkinType = type;
    return true;
}

bool GameDataManager::MeetBuyCondition() const {
    ConfigeManager* config = ConfigeManager::Instance();
    for (const auto& [t, on] : m_SkinListState) {
        if (on) continue;
        const SkinInfo* info = config->Find(t);
        if (info && info->Price() <= m_Money) return true;
    }
    return false;
}

bool GameDataManager::SkinMeetBuyCondition(SkinType type) const {
    if (SkinState(type)) return false;
    const SkinInfo* info = ConfigeManager::Instance()->Find(type);
    return info && info->Price() <= m_Money;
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
            return 0.f;
    }
}

void GameDataManager::SetDownSpeed(int speedLevel) {
    const float factor = SpeedFactor(speedLevel);
    if (factor == 0.f) return;
    const float target = factor * m_DownSpeedDef;
    if (m_DownSpeed >= target || Approximately(m_DownSpeed, target)) return;
    const float stage2 = SpeedChangeScale * m_DownSpeedDef;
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
    m_ItemOldSpeed = m_DownSpeed;
    m_DownSpeed = 0;
}

void GameDataManager::StartItemTimer() {
    if (m_DownSpeed != 0.f) return;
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
    for (const HardModeStep& step : m_HardMode.steps)
        if (score >= step.score) level = std::max(level, step.speedLevel);
    if (level == 0) return;
    const float before = m_DownSpeed;
    SetDownSpeed(level);
    if (m_DownSpeed != before) play_link::LevelUpTween();
}

// --- tutorial flags --------------------------------------------------------------------

bool GameDataManager::IsLevelCourse() const {
    if (m_GameMode != ::GameMode::Level) return false;
    if (m_GameLevel != 1 && m_GameLevel != 3 && m_GameLevel != 5) return false;
    return m_LevelCourse < m_GameLevel;
}

// --- hard mode tuning ------------------------------------------------------------------

GameDataManager::HardModeConfig GameDataManager::ReadHardMode(std::string_view json) {
    HardModeConfig cfg;
    auto warn = [](std::string_view what) {
        DebugTool::WarnFormat("hard mode tuning: {0}", {what});
    };
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        warn("not a JSON object; hard mode plays like classic");
        cfg.drawList = ClassicDrawList();
        return cfg;
    }
    auto readInt = [](const nlohmann::json& obj, const char* name, int& out) {
        auto it = obj.find(name);
        if (it == obj.end() || !it->is_number_integer()) return false;
        out = it->get<int>();
        return true;
    };
    if (auto it = doc.find("DrawList"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            ValuePer vp;
            if (!e.is_object() || !readInt(e, "Value", vp.Value) || !readInt(e, "Per", vp.Per) ||
                vp.Value == -1 || !IsBrickNumber(vp.Value) || vp.Per < 0) {
                warn("a draw entry that is no number/weight pair skipped");
                continue;
            }
            cfg.drawList.push_back(vp);
        }
    }
    if (cfg.drawList.empty()) {
        warn("no draw list; using the classic one");
        cfg.drawList = ClassicDrawList();
    }
    if (!readInt(doc, "StartSpeedLevel", cfg.startSpeedLevel) ||
        SpeedFactor(cfg.startSpeedLevel) == 0.f) {
        warn("no start speed level 1..4; using 1");
        cfg.startSpeedLevel = 1;
    }
    if (auto it = doc.find("Steps"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            HardModeStep step;
            if (!e.is_object() || !readInt(e, "Score", step.score) ||
                !readInt(e, "SpeedLevel", step.speedLevel) || step.score < 0 ||
                SpeedFactor(step.speedLevel) == 0.f) {
                warn("a speed step that is no score/speed level pair skipped");
                continue;
            }
            cfg.steps.push_back(step);
        }
    }
    std::stable_sort(
        cfg.steps.begin(), cfg.steps.end(),
        [](const HardModeStep& a, const HardModeStep& b) { return a.score < b.score; });
    return cfg;
}
