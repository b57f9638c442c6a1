// Aiming, the first-game tutorial, the draw and sinking, through scripted pointer input.
#include <set>

#include "engine/Node.h"
#include "fx/TextTweener.h"
#include "tests/support/GameFixture.h"

namespace {

class Aiming : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }
    // Presses at a local x of the play canvas (its middle is the screen's middle).
    void PressAtX(float x) { backend().Press({320 + x, 300}); }
    void ReleaseAtX(float x) { backend().Release({320 + x, 300}); }
};

struct Band {
    float x;
    int column;
};

TEST_F(Aiming, ColumnBandsAre101Wide) {
    StartClassic();
    const Band bands[] = {{-400, 0},  {-151.6f, 0}, {-151.5f, 1}, {-50.6f, 1}, {-50.5f, 2},
                          {50.4f, 2}, {50.5f, 3},   {151.4f, 3},  {151.5f, 4}, {300, 4}};
    for (const Band& b : bands) {
        PressAtX(b.x);
        Frames(1);
        EXPECT_EQ(play().NextDisplay()->Index(), b.column) << "x = " << b.x;
        EXPECT_FLOAT_EQ(play().MousePos().x, b.x);
        ReleaseAtX(b.x);
        Frames(1);
        EXPECT_EQ(Column(b.column).size(), 1u) << "x = " << b.x;
        Settle();
        StartClassic();  // a fresh board for the next band
    }
}

TEST_F(Aiming, PressesInTheTopFifthAreIgnoredAndSoIsTheirRelease) {
    StartClassic();
    Press(ColumnX(1), 0.81f);
    Frames(1);
    EXPECT_FALSE(play().IsPress());
    EXPECT_EQ(play().NextDisplay()->Index(), 2);
    Release(ColumnX(1), 0.81f);
    Frames(1);
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_TRUE(Column(1).empty());

    Press(ColumnX(1), 0.8f);
    Frames(1);
    EXPECT_TRUE(play().IsPress());
    Release(ColumnX(1), 0.8f);
    Frames(1);
    EXPECT_EQ(Column(1).size(), 1u);
}

TEST_F(Aiming, TheReleaseColumnShootsAndTheDisplayFollowsThePointer) {
    StartClassic();
    EXPECT_TRUE(play().m_TextTweener->node()->activeSelf());  // the waiting prompt pulses
    const float before = play().m_TextTweener->node()->localScale().x;
    Frames(5);
    EXPECT_NE(play().m_TextTweener->node()->localScale().x, before);

    Press(ColumnX(1), kAimY);
    Frames(1);
    EXPECT_EQ(play().NextDisplay()->Index(), 1);
    EXPECT_EQ(moments().Count(test_support::Moment::FirstPress),
              1);  // only the first press of a game
    Move(ColumnX(3), kAimY);
    Frames(1);
    EXPECT_EQ(play().NextDisplay()->Index(), 3);
    const int value = play().NextDisplay()->Value();
    Release(ColumnX(3), kAimY);
    Frames(1);
    EXPECT_EQ(Column(3), (std::vector<int>{value}));
    EXPECT_TRUE(Column(1).empty());
    EXPECT_FALSE(play().m_TextTweener->node()->activeSelf());
    // The display returns to the middle column with a new draw.
    EXPECT_EQ(play().NextDisplay()->Index(), 2);
    Settle();
    EXPECT_EQ(State(), GameState::Handle);
    Tap(0);
    EXPECT_EQ(moments().Count(test_support::Moment::FirstPress), 1);
}

TEST_F(Aiming, ABlockingPanelStopsAiming) {
    StartClassic();
    ui().OpenPasuePanel(nullptr, 0);
    Tap(1);
    EXPECT_TRUE(Column(1).empty());
    // The short cover alone does not count as blocking (it stops the board by itself).
    ui().Panel(EUIWindow::Pause)->Close(nullptr, 0);
    ui().ShowLoading(nullptr, 0);
    EXPECT_FALSE(ui().UIState());
    Seconds(1);
    Tap(1);
    EXPECT_EQ(Column(1).size(), 1u);
}

TEST_F(Aiming, FirstGameTutorialOneGuidedShotOfATwo) {
    StartClassic(/*tutorialDone=*/false);
    EXPECT_EQ(State(), GameState::CourseHandle);
    EXPECT_TRUE(moments().Has(test_support::Moment::CourseFinger));
    EXPECT_FALSE(play().m_TextTweener->node()->activeSelf());
    EXPECT_EQ(play().NextDisplay()->Value(), 2);
    // Presses at the edges of the middle fifth, or too high, are refused.
    for (float x : {0.4f, 0.6f, 0.1f}) {
        Press(x, kAimY);
        Frames(1);
        Release(x, kAimY);
        Frames(1);
    }
    Press(0.5f, 0.85f);
    Frames(1);
    Release(0.5f, 0.85f);
    Frames(1);
    EXPECT_EQ(State(), GameState::CourseHandle);
    EXPECT_FALSE(moments().Has(test_support::Moment::CoursePressed));

    Press(0.45f, kAimY);
    Frames(1);
    EXPECT_EQ(moments().Count(test_support::Moment::CoursePressed), 1);
    Release(0.45f, kAimY);
    Frames(1);
    EXPECT_EQ(Column(2), (std::vector<int>{2}));
    EXPECT_EQ(moments().Count(test_support::Moment::FirstGameCourseDone), 1);
    EXPECT_TRUE(data().Course());
    Settle();
    EXPECT_EQ(State(), GameState::Handle);
}

TEST_F(Aiming, UntilTheTutorialIsDoneClassicDrawsOnlyTwos) {
    StartClassic(/*tutorialDone=*/false);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(play().NextValue(), 2);
    data().CompleteCourse();
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(play().NextValue());
    EXPECT_EQ(seen, (std::set<int>{2, 4, 8, 16, 32, 64}));
}

TEST_F(Aiming, AHardGameBeforeTheTutorialDrawsItsWholeList) {
    // Hard mode has its own button, so a new player can start it before any classic game.
    StartPrepared(GameMode::Hard);
    ASSERT_FALSE(data().Course());
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(play().NextValue());
    EXPECT_EQ(seen.size(), data().HardMode().drawList.size());
}

TEST_F(Aiming, ResumingAfterAPause) {
    StartClassic();
    play().GamePause();
    Frames(3);
    play().GamePlay();  // the prompt is still up: back to waiting for the first shot
    EXPECT_EQ(State(), GameState::StartWait);
    Shoot(1, 2);
    play().GamePause();
    play().GamePlay();  // no prompt: through Tween and Check on a still board to Handle
    EXPECT_EQ(State(), GameState::Tween);
    Frames(1);
    EXPECT_EQ(State(), GameState::Check);
    Frames(1);
    EXPECT_EQ(State(), GameState::Handle);
}

class Sinking : public GameFixture {};

TEST_F(Sinking, ThePerFrameStepAndTheSmoothedContainer) {
    StartClassic();
    Shoot(0, 2);
    ASSERT_EQ(State(), GameState::Handle);
    ASSERT_FLOAT_EQ(data().DownSpeed(), 2.4f);
    const float d0 = play().DownValue();
    Frames(1);
    EXPECT_NEAR(play().DownValue() - d0, 0.48f, 1e-4);
    // The container closes 30 % of the gap to the whole part of the depth each frame.
    for (int i = 0; i < 10; ++i) {
        const float y = play().ContentRoot()->localPosition().y;
        Frames(1);
        const float target = -static_cast<float>(static_cast<int>(play().DownValue()));
        EXPECT_NEAR(play().ContentRoot()->localPosition().y, y + (target - y) * 0.3f, 1e-3);
    }
    // It stands still outside play.
    play().GamePause();
    const float d = play().DownValue();
    Frames(30);
    EXPECT_EQ(play().DownValue(), d);
}

}  // namespace
