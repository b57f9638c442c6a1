#pragma once
// Everything the game keeps between runs, mirrored in fields. The fields are the truth while
// the game runs; the preference store is read once at start-up and written at the save
// points (end or abandonment of a game, every pause change and quit of the app). A few
// first-time flags and the mode/level choices are written the moment they change.
//
// Also the rules that change those values: coins and skins (save/Economy.cpp), modes,
// levels, the sinking speed and the stop item's timer (save/Progression.cpp). What is stored
// under which key is one table (save/GameDataKeys.cpp).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameMode.h"
#include "core/MonoSingleton.h"
#include "core/Saturate.h"
#include "core/ValuePer.h"
#include "engine/Prefs.h"
#include "save/SkinType.h"
#include "save/StoredValue.h"

class GameDataManager : public Toolkit::MonoSingleton<GameDataManager> {
public:
    using ColumnTable = std::map<int, std::vector<int>>;

    GameDataManager();

    // --- load and save ---------------------------------------------------------------
    // Builds the unlock flags from the skin list, then loads.
    void Init() override;
    void Load();
    // Resets the daily counters when the calendar day has changed since they were counted.
    void refreshDataEveryday();
    // state 0 keeps the game in progress (the board is stored); any other value ends it.
    void SaveDataForGameOver(int score, int state);
    void SaveDataForAppPause(int score) { SaveDataForGameOver(score, 0); }
    // The game to be resumed after a settled shot, so a kill loses at most that shot. The
    // best score is left to the end of the game and to an app pause, as without it: a game
    // given up through the pause menu does not raise the best.
    void SaveDataForShot(int score) { Save(score, 0, false); }
    void saveGamingMap(bool clear);
    void saveGamingMergeNum(bool clear);

    // --- read access -----------------------------------------------------------------
    ::GameMode GameMode() const { return m_GameMode; }
    int GameLevel() const { return m_GameLevel; }
    int LevelUnlock() const { return m_LevelUnlock; }
    int HardUnlock() const { return m_HardUnlock; }
    int MaxScore() const { return m_MaxScore; }
    int Score() const { return m_Score; }
    float GamingTime() const { return m_GamingTime; }
    float DownValue() const { return m_DownValue; }
    float HitValue() const { return m_HitValue; }
    float DownSpeed() const { return m_DownSpeed; }
    float CombineValue() const { return m_CombineValue; }
    bool Course() const { return m_Course; }
    int LevelCourse() const { return m_LevelCourse; }
    int LevelCourseStep() const { return m_LevelCourseStep; }
    bool PhoneShake() const { return m_PhoneShake; }
    // Shakes, fireworks and pulses play as short fades: the settings' motion switch, or the
    // command line's choice for this run until the player turns the switch.
    bool ReducedMotion() const { return m_ReducedMotionRun.value_or(m_ReducedMotion); }
    bool Audio() const { return m_Audio; }
    int Money() const { return m_Money; }
    int GetMoney() const { return m_getMoney; }
    bool Grade() const { return m_Grade; }
    int GradeTimer() const { return m_GradeTimer; }
    int BrickCount() const { return m_BrickCount; }
    SkinType UseSkinType() const { return m_UseSkinType; }
    int ContiueGameTime() const { return m_ContineGame; }
    int CoinTime() const { return m_CoinTime; }
    int IsOpenAchieve() const { return m_isOpenAchieve; }
    int WatchCoinVideoTimes() const { return m_WatchCoinVideoTimes; }
    bool NewGamer() const { return m_NewGamer; }
    // True while the first launch has not been recorded.
    bool ProcessOpen() const { return m_ProcessOpen == 0; }
    // True while the first tutorial game has not been recorded.
    bool ProcessFirstShoot() const { return m_ProcessFirstShoot == 0; }
    // A copy: the set-up may consume it while the stored tables stay as loaded.
    ColumnTable BricksInfo() const { return m_BricksInfo; }
    std::map<int, int>& BrickNumDic() { return m_BrickNumDic; }
    std::vector<ValuePer> ValueList() const { return m_ValueList; }
    // The draw list without a copy, for the per-shot draw.
    const std::vector<ValuePer>& ValueListRef() const { return m_ValueList; }
    float ItemTimer() const { return m_ItemTimer; }
    float ItemOldSpeed() const { return m_ItemOldSpeed; }
    const std::vector<std::pair<SkinType, bool>>& SkinListState() const { return m_SkinListState; }

    // --- setters stored at the next save ---------------------------------------------
    void IsOpenAchieve(int v) { m_isOpenAchieve = v; }
    void CoinTime(int v) { m_CoinTime = v; }
    void HardStartGameTimes(int v) { m_HardStartTimes = v; }
    void AudioState(bool state) { m_Audio = state; }
    void PhoneShakeState(bool state) { m_PhoneShake = state; }

    // --- written at once -------------------------------------------------------------
    void NewGamer(bool v);
    // The settings' motion switch; it also ends a run's own choice.
    void ReducedMotionState(bool reduced);
    // This run only, not stored (--reduced-motion).
    void ReducedMotionForRun(bool reduced) { m_ReducedMotionRun = reduced; }
    void CompleteCourse();
    void SetLevelCourse();
    void GAOpen();
    void GAFirstShoot();
    void GAFirstTouch();

    // --- coins -----------------------------------------------------------------------
    void AddMoney(int value) { Toolkit::SatIncrement(m_Money, value); }
    void CollectMoney(int getNum);
    void DoubleMoney();
    void AddWatchCoinVideoTimes() { Toolkit::SatIncrement(m_WatchCoinVideoTimes); }
    void addmoney() { Toolkit::SatIncrement(m_Money, 3000); }

    // --- modes and levels ------------------------------------------------------------
    void GameModeInit(::GameMode mode);
    void SelectLevel(int num);
    void ComingNextLevel();
    void UnlockNextLevel();
    void InitCurLevelData();
    // Hard mode's start data (draw list, start speed) for a new hard game; nothing in the
    // other modes. The play service's set-up runs it, so every way into a new hard game
    // (the mode button, a restart, a new game from the resume prompt) starts alike.
    void InitHardModeData();
    // The draw list is not stored: a level game kept over a restart takes its level's list
    // back once the level service has made the stored level current.
    void ResumeLevelDrawList();
    void openall();

    // --- skins -----------------------------------------------------------------------
    bool UnlockSkin(SkinType type, int price);
    bool UseSkin(SkinType type);
    // Writes the skins owned and in use, and the coins, at once: a skin bought or chosen is
    // kept even when the run ends before the next save.
    void SaveSkins();
    bool SkinState(SkinType type) const;
    bool MeetBuyCondition() const;
    bool SkinMeetBuyCondition(SkinType type) const;

    // --- speed and the stop item -----------------------------------------------------
    void SetDownSpeed(int speedLevel);
    void SetDownSpeedZero();
    void StartItemTimer();
    // Hard mode: raises the sinking speed to the step the score has reached.
    void RefreshHardSpeed(int score);

    // --- tutorial flags and rating ---------------------------------------------------
    bool IsLevelCourse() const;
    void GradeIt() { m_Grade = true; }

    // --- constants -------------------------------------------------------------------
    static inline int LevelModeUnlockMoney = 10;
    static constexpr float SpeedChangeScale = 1.2f;
    static constexpr float SpeedChangeScale1 = 1.5f;
    static constexpr float SpeedChangeScale2 = 1.8f;
    static constexpr float StopItemSecond = 30.f;
    static constexpr int WatchVideoMoney = 25;
    // Factor of a speed level 1..4; 0 for any other level.
    static float SpeedFactor(int speedLevel);
    // The day number (year * 10000 + month * 100 + day) of the device's local clock.
    static int Today();

    // --- hard mode tuning (data/hardmode.json) ---------------------------------------
    struct HardModeStep {
        int score = 0;
        int speedLevel = 1;
    };
    struct HardModeConfig {
        std::vector<ValuePer> drawList;
        int startSpeedLevel = 1;
        std::vector<HardModeStep> steps;  // rising scores
    };
    static constexpr std::string_view kHardModeFile = "hardmode";
    // Reads the tuning; parts that cannot be read are skipped and logged.
    static HardModeConfig ReadHardMode(std::string_view json);
    const HardModeConfig& HardMode() const { return m_HardMode; }
    // The sinking speed a new game of `mode` starts with.
    float StartSpeedForMode(::GameMode mode) const;

    // --- stored texts ----------------------------------------------------------------
    static std::string EncodeColumn(const std::vector<int>& numbers);
    static std::string EncodeMergeCounts(const std::map<int, int>& counts);

    // Editable settings of the service (the scene may set other values before Init).
    float m_DownSpeedDef = 2.4f;
    float m_HitValueDef = 12.f;
    float m_CombineValueDef = 6.f;
    std::vector<ValuePer> m_ValueList;

    // Raised directly by the play service and the app-lifecycle handler.
    int m_process2048 = 0;
    int m_process4096 = 0;
    int m_process8192 = 0;
    bool m_process_cover = false;
    int m_isFirstTouch = 0;
    SkinType m_UseSkinType = SkinType::DAY;

    // Every value kept between runs with a plain encoding: key, kind, default, field
    // (save/GameDataKeys.cpp).
    static const std::vector<StoredValue>& StoredValues();

private:
    void Save(int score, int state, bool weighBest);
    // The table's values that are saved `when`.
    static const std::vector<const StoredValue*>& Stored(StoredValue::Saved when);
    void ReadStored(const StoredValue& v);
    void WriteStored(const StoredValue& v);
    // Sets the field to 0 (false) and stores that.
    void ResetStored(const StoredValue& v);
    // Stores the field under its key in the table.
    void WriteField(int GameDataManager::*field);
    void WriteField(float GameDataManager::*field);
    void WriteField(bool GameDataManager::*field);

    bool m_NewGamer = false;
    ::GameMode m_GameMode = ::GameMode::Classic;
    int m_GameLevel = 1;
    int m_LevelUnlock = 0;
    int m_HardUnlock = 0;
    int m_MaxScore = 0;
    int m_Score = 0;
    int m_ContineGame = 0;
    float m_DownValue = 0;
    float m_DownSpeed = 0;
    float m_GamingTime = 0;
    int m_BrickCount = 0;
    ColumnTable m_BricksInfo;
    std::map<int, int> m_BrickNumDic;
    // What a save writes the board snapshot from, kept so that a shot's save reuses them.
    ColumnTable m_SaveColumns;
    std::string m_SaveText;
    // Every shot saves the same keys: their places in the store are kept (one handle per
    // entry of StoredValues, then the keys with encodings of their own), and so are each
    // column's text and the merge counts' with the numbers they were made from, which a shot
    // mostly leaves as they were.
    std::vector<eng::PrefStore::Handle> m_StoredHandles;
    eng::PrefStore::Handle m_ColumnHandles[5];
    eng::PrefStore::Handle m_BrickNumDicHandle, m_UseSkinHandle, m_UnlockSkinHandle,
        m_DownSpeedHandle;
    std::vector<int> m_SavedColumn[5];
    std::string m_SavedColumnText[5];
    bool m_SavedColumnKnown[5] = {};
    std::vector<int> m_SavedMergeCounts;
    std::string m_SavedMergeText;
    int m_getMoney = 0;
    int m_CoinTime = 0;
    int m_isOpenAchieve = 0;
    int m_LevelCourseStep = 0;
    float m_ItemOldSpeed = 0;
    float m_ItemTimer = 0;
    int m_Money = 0;
    std::vector<std::pair<SkinType, bool>> m_SkinListState;
    bool m_Audio = true;
    bool m_PhoneShake = true;
    bool m_ReducedMotion = false;
    std::optional<bool> m_ReducedMotionRun;
    bool m_Grade = false;
    int m_GradeTimer = 0;
    bool m_Course = false;
    int m_LevelCourse = 0;
    int m_ProcessOpen = 0;
    int m_ProcessFirstShoot = 0;
    int m_GameDay = 0;
    int m_NewestVersionGameDay = 0;
    int m_Day = 0;
    int m_NormalMaxGameTimes = 0;
    int m_HardMaxGameTimes = 0;
    int m_HardStartTimes = 0;
    int m_WatchCoinVideoTimes = 0;
    int m_VideoTime = 0;
    int m_GALoginState = 0;
    int m_ContinueVideo = 0;
    int m_BigEndVideo = 0;
    int m_ResumVideo = 0;
    int m_PauseVideo = 0;
    int m_OpenVideo = 0;

    float m_HitValue = 0;
    float m_CombineValue = 0;

    HardModeConfig m_HardMode;
};
