// The fail line and the level clock, continues, the level win and the milestone messages.
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "fx/TextTweener.h"
#include "localization/Localization.h"
#include "tests/support/GameFixture.h"

namespace {

using Columns = std::map<int, std::vector<int>>;

// Seven different numbers, nothing equal side by side.
const std::vector<int> kSix = {2, 4, 8, 16, 32, 64};
const std::vector<int> kSeven = {2, 4, 8, 16, 32, 64, 128};

class Ending : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    // What the game controller does when the player has earned a continue.
    void Continue() {
        ui().CloseContinue(nullptr, 0);
        play().ContinueGame();
        play().AddGameTime();
    }
};

TEST_F(Ending, SevenBricksAreSafeEightAreLost) {
    StoreBoard({{0, kSix}});
    StartClassic();
    Shoot(0, 1024);
    EXPECT_EQ(Column(0).size(), 7u);
    Frames(10);
    EXPECT_EQ(State(), GameState::Handle);

    StoreBoard({{0, kSeven}});
    StartClassic();
    Shoot(0, 1024);
    EXPECT_EQ(State(), GameState::ContinueWait);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Continue));
    EXPECT_EQ(moments().Count(test_support::Moment::ContinueOffered), 1);
    EXPECT_FALSE(moments().Has(test_support::Moment::GameLost));
    EXPECT_FALSE(ui().IsUIState(EUIWindow::GameOver));
}

TEST_F(Ending, ASunkBoardLosesEarlier) {
    // 7 bricks at rest reach -735, so a board sunk by 9 reaches the line at -744. The shot's
    // own push-back comes too late for the test at the end of its pass: the container is
    // still where it was.
    StoreBoard({{0, kSix}}, 9);
    StartClassic();
    EXPECT_EQ(play().ContentRoot()->localPosition().y, -9);  // placed at once
    Shoot(0, 1024);
    EXPECT_EQ(State(), GameState::ContinueWait);

    ui().CloseCurrentPanel(nullptr, 0);
    StoreBoard({{0, kSix}}, 8);  // -743 is still above the line
    StartClassic();
    Shoot(0, 1024);
    Frames(30);
    EXPECT_EQ(State(), GameState::Handle);
}

TEST_F(Ending, TheLevelClockRunsOnlyWhileThePlayerCanAim) {
    StartLevel(11);  // 10 seconds
    EXPECT_EQ(State(), GameState::StartWait);
    Frames(60);
    EXPECT_FLOAT_EQ(play().GameTime(), 10);  // waiting for the first shot: stopped
    eng::Node* clock = engine().scene().root().FindDeep("m_gameTime");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->GetComponent<eng::Text>()->text(), "10");
    Shoot(0, 1024);
    ASSERT_EQ(State(), GameState::Handle);
    const float left = play().GameTime();
    EXPECT_NEAR(left, 10 - 1.0f / 30, 1e-4);  // one frame for the settled pass
    play().GamePause();
    Frames(60);
    EXPECT_FLOAT_EQ(play().GameTime(), left);
    EXPECT_EQ(clock->GetComponent<eng::Text>()->text(), "9");  // 9.97 s, truncated
    play().GameStateToHandle();
    int frames = 0;
    while (State() == GameState::Handle && frames < 400) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(State(), GameState::ContinueWait);
    EXPECT_LT(play().GameTime(), 0);
    EXPECT_NEAR(frames, left * 30, 2);
}

TEST_F(Ending, ContinueKeepsTheTopThreeAndWaitsForATap) {
    StoreBoard({{0, kSeven}, {1, {256, 512, 1024}}, {2, {-1, 2, 8, 2, 8}}});
    StartClassic();
    Shoot(0, 1024);
    ASSERT_EQ(State(), GameState::ContinueWait);
    const float clock = play().GameTime();
    Continue();
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EXPECT_FLOAT_EQ(play().GameTime(), clock + 60);
    EXPECT_EQ(play().DownValue(), 0);
    Frames(5);  // 0.2 s pass before the lower bricks go
    EXPECT_EQ(Column(0).size(), 8u);
    Frames(2);
    EXPECT_EQ(Board(),
              (Columns{{0, {2, 4, 8}}, {1, {256, 512, 1024}}, {2, {-1, 2, 8}}, {3, {}}, {4, {}}}));
    EXPECT_EQ(State(), GameState::ContinueWait);
    Seconds(0.6f);  // the board rises in 0.5 s, then waits for a tap
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_TRUE(play().m_TextTweener->node()->activeSelf());
    EXPECT_EQ(play().ContentRoot()->localPosition().y, 0);
    Shoot(3, 2);
    EXPECT_EQ(State(), GameState::Handle);

    // The second loss offers a continue again; the third ends the game at once.
    Shoot(0, 16);
    Shoot(0, 32);
    Shoot(0, 64);
    Shoot(0, 128);
    Shoot(0, 256);
    ASSERT_EQ(State(), GameState::ContinueWait);
    EXPECT_EQ(moments().Count(test_support::Moment::ContinueOffered), 2);
    Continue();
    Seconds(1);
    for (int n : {16, 32, 64, 128, 256}) Shoot(0, n);
    EXPECT_EQ(State(), GameState::GameOver);
    EXPECT_EQ(moments().Count(test_support::Moment::ContinueOffered), 2);
    EXPECT_EQ(moments().Count(test_support::Moment::GameLost), 1);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
}

TEST_F(Ending, ALevelContinueResumesWithoutATap) {
    StoreBoard({});
    StartLevel(12);
    Shoot(0, 8192);  // the eighth brick in column 0, and no win
    ASSERT_EQ(State(), GameState::ContinueWait);
    Continue();
    Seconds(1);
    EXPECT_EQ(State(), GameState::Handle);
    EXPECT_EQ(Column(0), (std::vector<int>{2, 4, 8}));
}

TEST_F(Ending, ALostLevelShowsItsResultThenEnds) {
    StartLevel(12);
    play().ChangeState(GameState::Handle);
    // Two continues used already.
    Shoot(0, 8192);
    Continue();
    Seconds(1);
    for (int n : {16, 32, 64, 128, 256}) Shoot(0, n);
    ASSERT_EQ(State(), GameState::ContinueWait);
    Continue();
    Seconds(1);
    for (int n : {16, 32, 64, 128, 256}) Shoot(0, n);
    EXPECT_EQ(State(), GameState::GameOver);
    EXPECT_EQ(moments().Count(test_support::Moment::LevelLost), 1);
    EXPECT_EQ(Played(audio().m_Fail), 1);
    // The result shows, closes again, and then the game ends.
    EXPECT_TRUE(ui().IsUIState(EUIWindow::WinLose));
    Seconds(2);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::WinLose));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    EXPECT_FALSE(play().GameWin);
}

TEST_F(Ending, TheWinTestComesFirst) {
    engine().prefs().SetInt("C_HARDUNLOCK", 12);  // levels up to 12 are open
    data().Load();
    const int coins = data().Money();
    StartLevel(12);  // column 0 holds seven bricks; the mission wants a 1024 on the board
    Shoot(0, 1024);  // eight bricks would lose, but the level is won
    EXPECT_EQ(State(), GameState::GameOver);
    EXPECT_TRUE(play().GameWin);
    EXPECT_EQ(moments().Count(test_support::Moment::ContinueOffered), 0);
    EXPECT_EQ(play().GetMoney, 7);
    EXPECT_EQ(data().Money(), coins + 7);
    EXPECT_EQ(data().LevelUnlock(), 13);
    Frames(2);  // the win sound ends, the fireworks, then the game is over
    EXPECT_EQ(moments().Count(test_support::Moment::LevelWon), 1);
    EXPECT_EQ(Played(audio().m_Win), 1);
    EXPECT_EQ(effects().m_Fireworks, 1);
    // The result waits for the fireworks to end.
    Seconds(EffectManager::kFireworksSeconds - 0.5f);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::GameOver));
    Seconds(1.5f);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::WinLose));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    // Won stays won: nothing more runs in the frames after.
    Frames(30);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    EXPECT_EQ(moments().Count(test_support::Moment::LevelWon), 1);
    EXPECT_EQ(State(), GameState::GameOver);
}

struct Milestone {
    std::string name;
    std::vector<std::pair<int, int>> shots;  // column, value
    Columns board;
    std::vector<std::string> texts;  // the messages shown, in order
};
// Failure messages name the case, not its bytes.
void PrintTo(const Milestone& c, std::ostream* os) {
    *os << c.name;
}

class Milestones : public Ending, public ::testing::WithParamInterface<Milestone> {};

TEST_P(Milestones, ShowOncePerGame) {
    const Milestone& m = GetParam();
    StoreBoard(m.board);
    StartClassic();
    std::vector<std::string> shown;
    for (const auto& [column, value] : m.shots) {
        Shoot(column, value);
        if (State() == GameState::Pause && ui().IsUIState(EUIWindow::Achievement)) {
            shown.push_back(ui().m_AchievementText);
            // The panel's button, through the controller: play goes on.
            controller().AchievementContinue();
            Seconds(0.5f);
        }
        ASSERT_TRUE(State() == GameState::StartWait || State() == GameState::Handle);
        Frames(1);
    }
    std::vector<std::string> want;
    for (const std::string& key : m.texts)
        want.push_back(Localization::instance()->GetLable(key, 0));
    EXPECT_EQ(shown, want);
}

INSTANTIATE_TEST_SUITE_P(
    Board, Milestones,
    ::testing::Values(
        Milestone{"TwoThousandThenFour",
                  {{0, 1024}, {0, 2048}},
                  {{0, {1024}}},
                  {"SPEEDLEVELUP", "SPEEDLEVELUP2"}},
        // Three 1024s in a row make 4096 at once.
        Milestone{"FourThousandFirst", {{2, 1024}}, {{0, {1024}}, {1, {1024}}}, {"SPEEDLEVELUP2"}},
        // Four in a row make 8192 at once.
        Milestone{"EightThousandFirst",
                  {{3, 1024}},
                  {{0, {1024}}, {1, {1024}}, {2, {1024}}},
                  {"SPEEDLEVELUP3"}},
        // 2048 first; then a T of four 1024s makes 8192 with no message of its own.
        Milestone{"EightThousandAfterTwoThousand",
                  {{4, 1024}, {2, 1024}},
                  {{1, {4, 1024}}, {2, {1024}}, {3, {8, 1024}}, {4, {2, 4, 1024}}},
                  {"SPEEDLEVELUP"}},
        // A board that already holds 2048 shows its message with the next merge.
        Milestone{"AStoredTwoThousand", {{1, 4}}, {{0, {2048}}, {1, {4}}}, {"SPEEDLEVELUP"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Ending, NoMilestoneMessagesInLevelMode) {
    StartLevel(13);
    Shoot(0, 2);
    Shoot(0, 4);
    Shoot(1, 4);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Achievement));
    EXPECT_EQ(data().IsOpenAchieve(), 0);
}

TEST_F(Ending, TheSpeedUpBannerInHardMode) {
    StartHard();
    play().SetLevelUpContent(true);
    EXPECT_EQ(play().m_LevelUpText->text(),
              Localization::instance()->GetLable("SPEEDLEVELUPTIP2", 0));
    EXPECT_FALSE(play().m_levelBg->node()->activeSelf());  // pending until the first shot
    Tap(1);
    eng::Node* banner = play().m_levelBg->node();
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_TRUE(play().m_LevelUpTweenr->m_Play);
    Seconds(2.1f);
    EXPECT_FALSE(play().m_LevelUpTweenr->m_Play);  // the fade has begun
    EXPECT_LT(banner->GetComponent<eng::OpacityGroup>()->alpha(), 1);
    Seconds(2);
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_EQ(banner->GetComponent<eng::OpacityGroup>()->alpha(), 1);

    // Not in classic mode.
    StartClassic();
    play().SetLevelUpContent(false);
    Tap(1);
    EXPECT_FALSE(play().m_levelBg->node()->activeSelf());
}

}  // namespace
