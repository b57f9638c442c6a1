// Coins, skins, modes and speeds: the rules that change the saved state while the game runs.
#include <filesystem>
#include <fstream>
#include <string>

#include "SaveFixture.h"

using ProgressionTest = SaveFixture;

TEST_F(ProgressionTest, BuyingAndUsingSkins) {
    // A price of 0 buys a locked skin without coins; a skin already owned cannot be bought.
    EXPECT_TRUE(data().UnlockSkin(SkinType::Crystal, 0));
    EXPECT_FALSE(data().UnlockSkin(SkinType::Crystal, 0));
    EXPECT_FALSE(data().UnlockSkin(SkinType::Crop, 0));

    data().AddMoney(299);
    EXPECT_FALSE(data().UnlockSkin(SkinType::Flat, 300));
    EXPECT_EQ(data().Money(), 299);
    EXPECT_FALSE(data().UseSkin(SkinType::Flat));
    EXPECT_FALSE(data().SkinMeetBuyCondition(SkinType::Flat));
    EXPECT_TRUE(data().SkinMeetBuyCondition(SkinType::NIGHT));
    EXPECT_FALSE(data().SkinMeetBuyCondition(SkinType::Crystal));  // owned
    EXPECT_TRUE(data().MeetBuyCondition());

    data().AddMoney(1);
    EXPECT_TRUE(data().UnlockSkin(SkinType::Flat, 300));
    EXPECT_EQ(data().Money(), 0);
    EXPECT_TRUE(data().UseSkin(SkinType::Flat));
    EXPECT_EQ(data().UseSkinType(), SkinType::Flat);

    // A skin the list does not hold is neither sold nor used.
    EXPECT_FALSE(data().UnlockSkin(SkinType::unkown, 0));
    EXPECT_FALSE(data().UseSkin(SkinType::unkown));
    EXPECT_FALSE(data().SkinState(SkinType::unkown));

    EXPECT_TRUE(data().UnlockSkin(SkinType::NIGHT, 0));
    data().addmoney();
    EXPECT_FALSE(data().MeetBuyCondition());  // everything owned, however rich
}

TEST_F(ProgressionTest, CoinsOfAGameAndOfTheWallet) {
    data().CollectMoney(1);
    data().CollectMoney(1);
    data().AddMoney(-1);
    EXPECT_EQ(data().Money(), 1);
    EXPECT_EQ(data().GetMoney(), 2);
    data().AddWatchCoinVideoTimes();
    EXPECT_EQ(data().WatchCoinVideoTimes(), 1);
    data().SaveDataForAppPause(0);
    Reopen();
    EXPECT_EQ(data().Money(), 1);
    EXPECT_EQ(data().GetMoney(), 2);
    EXPECT_EQ(data().WatchCoinVideoTimes(), 1);
}

struct CourseCase {
    int mode, level, taught;
    bool expected;
};

TEST_F(ProgressionTest, LevelTutorialGames) {
    const CourseCase cases[] = {
        {2, 3, 1, true},  {2, 3, 3, false}, {2, 1, 0, true},  {2, 5, 4, true},
        {2, 2, 0, false}, {0, 3, 0, false}, {1, 1, 0, false}, {2, 5, 5, false},
    };
    for (const CourseCase& c : cases) {
        StoreThenReopen([&](eng::PrefStore& p) {
            p.SetInt("GAMEMODE", c.mode);
            p.SetInt("GAMELEVEL", c.level);
            p.SetInt("LEVELCOURSE", c.taught);
        });
        EXPECT_EQ(data().IsLevelCourse(), c.expected)
            << "mode " << c.mode << " level " << c.level << " taught " << c.taught;
    }
    // Acknowledging the tutorial of level 3 ends it.
    data().SetLevelCourse();
    EXPECT_FALSE(data().IsLevelCourse());
}

struct SpeedCase {
    float from;
    int level;
    float to;
};

TEST_F(ProgressionTest, SpeedStepsNeverGoDown) {
    const SpeedCase cases[] = {
        {2.4f, 3, 3.6f},  {2.4f, 2, 2.88f},  {2.88f, 1, 2.88f}, {3.6f, 2, 3.6f},
        {2.4f, 4, 4.32f}, {2.88f, 4, 4.32f}, {3.6f, 4, 4.32f},  {2.4f, 0, 2.4f},
        {2.4f, 5, 2.4f},  {4.32f, 3, 4.32f}, {2.4f, 1, 2.4f},
    };
    for (const SpeedCase& c : cases) {
        StoreThenReopen([&](eng::PrefStore& p) { p.SetFloat("DOWNSPEED", c.from); });
        ASSERT_FLOAT_EQ(data().DownSpeed(), c.from);
        data().SetDownSpeed(c.level);
        EXPECT_NEAR(data().DownSpeed(), c.to, 1e-5) << c.from << " level " << c.level;
    }
}

// Hard mode's tuning of these tests' own, so that the expected speeds are plain numbers:
// start at speed level 3 (1.5 x 2.4), level 4 (1.8 x 2.4) from a score of 100.
class HardProgressionTest : public SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        std::filesystem::create_directories(dir_ / "res");
        std::ofstream(dir_ / "res" / "hardmode.json") << R"({
            "DrawList": [{"Value": 2, "Per": 50}, {"Value": 128, "Per": 50}],
            "StartSpeedLevel": 3,
            "Steps": [{"Score": 100, "SpeedLevel": 4}]
        })";
        Reopen();
    }
    const std::vector<ValuePer> hard = {{2, 50}, {128, 50}};
    const std::vector<ValuePer> classic = {{2, 100},  {4, 100},  {8, 100},
                                           {16, 100}, {32, 100}, {64, 100}};
};

TEST_F(HardProgressionTest, ModeSwitchesInstallTheirDrawLists) {
    // Classic after classic keeps whatever the game holds.
    data().m_ValueList = {{2, 1}};
    data().SetDownSpeed(2);
    data().GameModeInit(GameMode::Classic);
    EXPECT_EQ(data().ValueList(), (std::vector<ValuePer>{{2, 1}}));
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.88f);

    // Choosing hard mode only records the mode; the hard game's set-up brings its list and
    // start speed, also when the last game was hard.
    data().GameModeInit(GameMode::Hard);
    EXPECT_EQ(data().GameMode(), GameMode::Hard);
    EXPECT_EQ(prefs().GetInt("GAMEMODE", -1), 1);
    EXPECT_EQ(data().ValueList(), (std::vector<ValuePer>{{2, 1}}));
    data().InitHardModeData();
    EXPECT_EQ(data().ValueList(), hard);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 3.6f);
    data().SetDownSpeed(4);
    data().m_ValueList = {{2, 1}};
    data().GameModeInit(GameMode::Hard);  // the mode already chosen: nothing at all
    EXPECT_EQ(data().ValueList(), (std::vector<ValuePer>{{2, 1}}));
    EXPECT_FLOAT_EQ(data().DownSpeed(), 4.32f);
    data().InitHardModeData();
    EXPECT_EQ(data().ValueList(), hard);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 3.6f);

    // A finished hard game leaves the default speed, stored too.
    data().SetDownSpeed(4);
    data().SaveDataForGameOver(500, 2);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    EXPECT_FLOAT_EQ(prefs().GetFloat("DOWNSPEED", -1), 2.4f);

    // A run that starts in hard mode draws from the hard list without a mode switch.
    Reopen();
    EXPECT_EQ(data().GameMode(), GameMode::Hard);
    EXPECT_EQ(data().ValueList(), hard);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);

    // Outside hard mode the hard data is never installed.
    data().GameModeInit(GameMode::Level);
    data().InitHardModeData();
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    EXPECT_EQ(data().ValueList(), hard);

    // Back to classic: defaults and the classic list.
    data().SetDownSpeed(4);
    data().GameModeInit(GameMode::Classic);
    EXPECT_EQ(data().ValueList(), classic);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    EXPECT_FLOAT_EQ(data().HitValue(), 12.f);
}

TEST_F(HardProgressionTest, HardSpeedStepsWithTheScore) {
    data().GameModeInit(GameMode::Hard);
    data().InitHardModeData();
    EXPECT_FLOAT_EQ(data().DownSpeed(), 3.6f);

    data().RefreshHardSpeed(99);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 3.6f);
    data().RefreshHardSpeed(100);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 4.32f);
    // While the stop item holds the board the step waits for it.
    data().SaveDataForGameOver(0, 2);
    data().InitHardModeData();
    data().SetDownSpeedZero();
    data().RefreshHardSpeed(150);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 0.f);
    data().SaveDataForGameOver(0, 2);
    data().InitHardModeData();
    data().RefreshHardSpeed(101);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 4.32f);
    // Never down, and nothing outside hard mode.
    data().RefreshHardSpeed(0);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 4.32f);
    data().GameModeInit(GameMode::Classic);
    data().RefreshHardSpeed(100);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
}

TEST_F(ProgressionTest, HardModeTuningWithGarbage) {
    auto cfg = GameDataManager::ReadHardMode(R"({
        "DrawList": [{"Value": 2, "Per": 50}, {"Value": 3, "Per": 9}, {"Value": "4"},
                     {"Value": 8, "Per": -1}, 7, {"Value": 16, "Per": 0}],
        "StartSpeedLevel": 9,
        "Steps": [{"Score": 900, "SpeedLevel": 4}, {"Score": 100, "SpeedLevel": 3},
                  {"Score": 50, "SpeedLevel": 7}, {"Score": -5, "SpeedLevel": 2}, "x"]})");
    EXPECT_EQ(cfg.drawList, (std::vector<ValuePer>{{2, 50}, {16, 0}}));
    EXPECT_EQ(cfg.startSpeedLevel, 1);
    ASSERT_EQ(cfg.steps.size(), 2u);
    EXPECT_EQ(cfg.steps[0].score, 100);
    EXPECT_EQ(cfg.steps[1].speedLevel, 4);
    EXPECT_FALSE(warnings.empty());

    auto broken = GameDataManager::ReadHardMode("{not json");
    EXPECT_FALSE(broken.drawList.empty());
    EXPECT_TRUE(broken.steps.empty());
}

TEST_F(ProgressionTest, SkinListWithGarbage) {
    auto list = ConfigeManager::ReadSkinList(R"({"Data": [
        {"m_Type": "DAY", "m_Price": 0}, {"m_Type": "Moon", "m_Price": 5},
        {"m_Type": 2, "m_Price": 40}, {"m_Type": "Flat"}, {"m_Type": "Crop", "m_Price": -3},
        "Crystal", {"m_Type": "Crystal", "m_Price": 70}]})");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Type(), SkinType::DAY);
    EXPECT_EQ(list[1].Type(), SkinType::NIGHT);
    EXPECT_EQ(list[1].Price(), 40);
    EXPECT_EQ(list[2].Type(), SkinType::Crystal);
    EXPECT_FALSE(warnings.empty());
    EXPECT_TRUE(ConfigeManager::ReadSkinList("[]").empty());
}

TEST_F(ProgressionTest, ShippedSkinListHasTheBaseAndTheFreshInstallSkin) {
    ConfigeManager* config = ConfigeManager::Instance();
    ASSERT_NE(config->Find(SkinType::DAY), nullptr);
    ASSERT_NE(config->Find(SkinType::Crop), nullptr);
    EXPECT_EQ(config->Find(SkinType::Crop)->Price(), 0);
    for (SkinType t : {SkinType::NIGHT, SkinType::Crystal, SkinType::Flat})
        EXPECT_NE(config->Find(t), nullptr) << skin_type::Name(t);
}
