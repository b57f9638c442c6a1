// Save points and progression rules driven by real games.
#include "engine/Image.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "tests/support/GameFixture.h"

// Games on a store file, each Reopen() a new run of the program.
class GameSaveTest : public GameFixture {
protected:
    GameSaveTest() : GameFixture(Store::File) {}
};

TEST_F(GameSaveTest, SnapshotTextsOfAPausedGame) {
    StoreBoard({{0, {64, 8, 2}}});
    StoreThenReopen(
        [](eng::PrefStore& p) { p.SetString("BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:0"); });
    ASSERT_EQ(Column(0), (std::vector<int>{64, 8, 2}));
    data().SaveDataForAppPause(play().Score());
    Reopen();

    EXPECT_EQ(prefs().GetString("0"), "64:8:2");
    for (const char* k : {"1", "2", "3", "4"}) {
        EXPECT_TRUE(prefs().HasKey(k)) << k;  // the column exists, empty
        EXPECT_EQ(prefs().GetString(k, "x"), "") << k;
    }
    EXPECT_EQ(prefs().GetInt("BRICKCOUNT"), 3);
    EXPECT_EQ(prefs().GetString("BRICKNUMDIC"), "5:0:0:0:0:0:0:0:0:0:0:0:0");
    EXPECT_EQ(data().BricksInfo(), (Columns{{0, {64, 8, 2}}}));
    EXPECT_EQ(data().BrickNumDic().at(2), 5);
}

TEST_F(GameSaveTest, FinishedGamesCountOnlyWithoutAContinue) {
    StartClassic();
    EndGame();
    StartClassic();
    play().ContinueGame();
    Frames(30);
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EndGame();
    StartHard();
    EndGame();
    StartLevel(2);
    EndGame();
    Reopen();
    EXPECT_EQ(prefs().GetInt("NORMALMAXGAMETIMES"), 1);
    EXPECT_EQ(prefs().GetInt("HARDMAXGAMETIMES"), 1);
    EXPECT_EQ(prefs().GetInt("GRADETIMERNEW"), 3);  // classic, hard and level without continue
    EXPECT_EQ(prefs().GetInt("BOOLCONTINUEGAME", -1), 0);
}

TEST_F(GameSaveTest, PausedGameKeepsItsContinues) {
    StoreBoard({{1, {2}}});
    play().ContinueGame();
    Frames(30);
    data().SaveDataForAppPause(play().Score());
    Reopen();
    EXPECT_EQ(prefs().GetInt("BOOLCONTINUEGAME"), 1);
    EXPECT_EQ(play().ContinueGameTime(), 1);
}

TEST_F(GameSaveTest, LevelTutorialStepIsTheProgressLessOne) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 1}, {4, 3}};
    for (auto [progress, stored] : cases) {
        StartLevel(3);
        levels().CourseProcess(progress);
        data().SaveDataForAppPause(play().Score());
        Reopen();
        EXPECT_EQ(prefs().GetInt("LEVELCOURSESTEP", -1), stored) << progress;
        EXPECT_EQ(data().LevelCourseStep(), stored);
        // The level service takes the step back when the level is made current.
        EXPECT_EQ(levels().CourseProcess(), stored);
        EndGame();
    }
}

TEST_F(GameSaveTest, LevelSpeedStepsAndTheirTips) {
    const std::string skip = Localization::instance()->GetLable("SPEEDLEVELUPTIP2", 0);
    const std::string plain = Localization::instance()->GetLable("SPEEDLEVELUPTIP", 0);
    ASSERT_NE(play().m_LevelUpText, nullptr);
    ASSERT_EQ(levels().Row(51)->Speedlevel, 3);
    ASSERT_EQ(levels().Row(26)->Speedlevel, 2);
    ASSERT_EQ(levels().Row(1)->Speedlevel, 1);

    StartLevel(51);  // from the default 2.4
    EXPECT_NEAR(data().DownSpeed(), 3.6f, 1e-5);
    EXPECT_EQ(play().m_LevelUpText->text(), skip);
    EndGame();
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);

    play().m_LevelUpText->SetText("");
    StartLevel(26);
    EXPECT_NEAR(data().DownSpeed(), 2.88f, 1e-5);
    EXPECT_EQ(play().m_LevelUpText->text(), plain);

    // Straight on to a slower level without an end: the speed never goes down, no tip.
    play().m_LevelUpText->SetText("");
    StartLevel(1);
    EXPECT_NEAR(data().DownSpeed(), 2.88f, 1e-5);
    EXPECT_EQ(play().m_LevelUpText->text(), "");

    // Speed level 4 skips a stage from 2.88, not from 3.6.
    ASSERT_EQ(levels().Row(76)->Speedlevel, 4);
    StartLevel(76);
    EXPECT_NEAR(data().DownSpeed(), 4.32f, 1e-5);
    EXPECT_EQ(play().m_LevelUpText->text(), skip);
    EndGame();
    StartLevel(51);
    play().m_LevelUpText->SetText("");
    StartLevel(76);
    EXPECT_NEAR(data().DownSpeed(), 4.32f, 1e-5);
    EXPECT_EQ(play().m_LevelUpText->text(), plain);
}

TEST_F(GameSaveTest, HardModeSpeedUpIsAnnouncedWithItsBanner) {
    const auto steps = data().HardMode().steps;
    ASSERT_FALSE(steps.empty());
    const int below = steps[0].score - 10;
    StoreThenReopen([&](eng::PrefStore& p) {
        p.SetInt("GAMEMODE", 1);
        p.SetInt("COURSE", 1);
        p.SetInt("BRICKCOUNT", 1);
        p.SetString("0", "64");
        p.SetInt("SCORE", below);
        p.SetFloat("DOWNSPEED", data().StartSpeedForMode(GameMode::Hard));
    });
    const float start = data().DownSpeed();
    ASSERT_NE(play().m_levelBg, nullptr);
    EXPECT_FALSE(play().m_levelBg->node()->activeSelf());
    ResumeStoredGame();
    Shoot(0, 64);  // a 128: the score passes the first step
    ASSERT_GE(play().Score(), steps[0].score);
    EXPECT_GT(data().DownSpeed(), start);
    EXPECT_NEAR(data().DownSpeed(), GameDataManager::SpeedFactor(steps[0].speedLevel) * 2.4f, 1e-5);
    EXPECT_TRUE(play().m_levelBg->node()->activeSelf());
    EXPECT_EQ(play().m_LevelUpText->text(),
              Localization::instance()->GetLable("SPEEDLEVELUPTIP", 0));
}

TEST_F(GameSaveTest, LevelUnlocksAndChoices) {
    ASSERT_GE(levels().LevelCount(), 10);
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("GAMELEVEL", 3);
        p.SetInt("C_HARDUNLOCK", 3);
    });
    data().UnlockNextLevel();  // winning level 3
    EXPECT_EQ(data().LevelUnlock(), 4);
    data().SelectLevel(2);
    data().UnlockNextLevel();  // winning level 2 again
    EXPECT_EQ(data().LevelUnlock(), 4);
    Reopen();
    EXPECT_EQ(data().LevelUnlock(), 4);
    EXPECT_EQ(data().HardUnlock(), 4);
    EXPECT_EQ(data().GameLevel(), 2);

    // Level mode is bought from locked: 10 coins, then level 1 is playable.
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("C_HARDUNLOCK", 0);
        p.SetInt("GAMELEVEL", 1);
        p.SetInt("MONEY", 12);
    });
    ASSERT_GE(data().Money(), GameDataManager::LevelModeUnlockMoney);
    data().AddMoney(-GameDataManager::LevelModeUnlockMoney);
    data().UnlockNextLevel();
    EXPECT_EQ(data().LevelUnlock(), 1);
    EXPECT_EQ(prefs().GetInt("C_HARDUNLOCK"), 1);

    const int last = levels().LevelCount();
    data().openall();
    EXPECT_EQ(data().LevelUnlock(), last);
    data().SelectLevel(last);
    data().UnlockNextLevel();
    data().ComingNextLevel();
    EXPECT_EQ(data().LevelUnlock(), last);
    EXPECT_EQ(data().GameLevel(), last);
    data().SelectLevel(last - 1);
    data().ComingNextLevel();
    Reopen();
    EXPECT_EQ(data().GameLevel(), last);
    EXPECT_EQ(data().LevelUnlock(), last);
}

TEST_F(GameSaveTest, StopItemHoldsTheBoardForThirtySecondsOfMovingFrames) {
    StartClassic();
    data().SetDownSpeed(3);
    ASSERT_NEAR(data().DownSpeed(), 3.6f, 1e-5);
    Shoot(2, 2);
    ASSERT_EQ(State(), GameState::Handle);
    Seconds(1);
    const float sunk = play().DownValue();
    ASSERT_GT(sunk, 0);

    items().OnclickItem(2);
    EXPECT_EQ(data().DownSpeed(), 0.f);
    Seconds(10);
    EXPECT_FLOAT_EQ(play().DownValue(), sunk);
    // Paused frames do not count.
    play().GamePause();
    Seconds(20);
    play().GameStateToHandle();
    Seconds(10);
    EXPECT_EQ(data().DownSpeed(), 0.f);

    // Interrupted in the middle of the stop: the rest of it follows the next start.
    data().SaveDataForAppPause(play().Score());
    Reopen();
    EXPECT_EQ(data().DownSpeed(), 0.f);
    EXPECT_NEAR(data().ItemTimer(), 20.f, 0.1f);
    EXPECT_NEAR(data().ItemOldSpeed(), 3.6f, 1e-5);
    ResumeStoredGame();
    Shoot(3, 2);
    Seconds(7);
    EXPECT_EQ(data().DownSpeed(), 0.f);
    Seconds(3);
    EXPECT_NEAR(data().DownSpeed(), 3.6f, 1e-5);
    const float before = play().DownValue();
    Seconds(1);
    EXPECT_GT(play().DownValue(), before);
}

TEST_F(GameSaveTest, SecondStopWhileOneRunsKeepsTheSpeed) {
    StartClassic();
    Shoot(2, 2);
    items().OnclickItem(2);
    Seconds(5);
    items().OnclickItem(2);
    EXPECT_EQ(data().DownSpeed(), 0.f);
    Seconds(31);
    EXPECT_NEAR(data().DownSpeed(), 2.4f, 1e-5);
}

TEST_F(GameSaveTest, AddTimeItemInALevelGame) {
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("COURSE", 1);
        p.SetInt("GAMEMODE", 2);
        p.SetInt("GAMELEVEL", 2);
        p.SetInt("LEVELCOURSE", 5);
        p.SetInt("BRICKCOUNT", 1);
        p.SetString("0", "4");
        p.SetFloat("GAMINGTIME", 5);
    });
    ASSERT_FLOAT_EQ(play().GameTime(), 5);
    items().OnclickItem(1);
    EXPECT_FLOAT_EQ(play().GameTime(), 35);
    EXPECT_EQ(items().CurItem(), &items().m_AddTimeItem);
    items().OnclickItem(3);  // the explosion item waits for a use that play never asks for
    EXPECT_TRUE(items().IsUseState());
    items().OnclickItem(9);
    EXPECT_EQ(items().CurItem(), nullptr);
}

TEST_F(GameSaveTest, AGameLostForGoodIsStoredAsEnded) {
    // Both continues used: the next loss ends the game, and the program must save it.
    StoreBoard({{0, {2, 4, 8, 16, 32, 64}}});
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("BOOLCONTINUEGAME", 2);
        p.SetInt("SCORE", 900);
        p.SetInt("MAXSCORE", 500);
        p.SetFloat("DOWNVALUE", 9);
    });
    ResumeStoredGame();
    Shoot(0, 1024);
    Frames(5);
    ASSERT_EQ(State(), GameState::GameOver);
    ASSERT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    Reopen();
    EXPECT_EQ(prefs().GetInt("MAXSCORE"), 900);
    EXPECT_EQ(prefs().GetInt("SCORE", -1), 0);
    EXPECT_EQ(prefs().GetInt("BRICKCOUNT", -1), 0);
    EXPECT_FALSE(prefs().HasKey("0"));
    EXPECT_EQ(data().BrickCount(), 0);
}

TEST_F(GameSaveTest, HardModeSpeedStaysInHardGames) {
    StartHard();
    const float hard = data().DownSpeed();
    ASSERT_GT(hard, 2.4f);  // hard mode starts faster than the default
    // Play a little so that the game is really under way, then end it.
    Shoot(0, 2);
    EndGame();
    EXPECT_FLOAT_EQ(prefs().GetFloat("DOWNSPEED", -1), 2.4f);

    // A level of speed level 1 after a hard game sinks at the default speed.
    ASSERT_EQ(levels().Row(1)->Speedlevel, 1);
    StartLevel(1);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    Shoot(4);  // the board sinks once the game is under way
    const float before = play().DownValue();
    Frames(30);
    EXPECT_NEAR(play().DownValue() - before, 2.4f * 6, 0.01f);  // one second of sinking
    EndGame();

    // Hard after hard starts at hard speed each time, also after a restart of the program.
    StartHard();
    EXPECT_FLOAT_EQ(data().DownSpeed(), hard);
    EndGame();
    StartHard();
    EXPECT_FLOAT_EQ(data().DownSpeed(), hard);
    EndGame();
    Reopen();
    ASSERT_EQ(data().GameMode(), GameMode::Hard);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    StartLevel(1);
    EXPECT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    EndGame();
    Reopen();
    StartHard();
    EXPECT_FLOAT_EQ(data().DownSpeed(), hard);
}
