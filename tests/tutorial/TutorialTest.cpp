// The tutorial as a new player meets it: the first classic game's one guided shot and the
// three guided shots of levels 1, 3 and 5 with their explanations, played through the
// pointer on the shipped level table.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/ParticleEffect.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "tests/support/GameFixture.h"
#include "tutorial/Course.h"

namespace {

class Tutorial : public GameFixture {
protected:
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    Course& course() { return *ui().m_Course; }
    bool CourseShown() { return ui().IsUIState(EUIWindow::Course); }
    bool FingerShown() { return CourseShown() && course().m_Finger->activeInHierarchy(); }
    // The column the finger points at, from where it is on screen.
    int FingerColumn() {
        const float x = course().m_Finger->worldPosition().x;
        return static_cast<int>(std::lround(x / 105.0f)) + 2;
    }
    std::string Say(const char* key) { return Localization::instance()->GetLable(key, 0); }
    std::string TargetText() { return course().m_TargetText->text(); }
    bool Showing(eng::Component* c) { return c && c->node()->activeInHierarchy(); }
    bool Showing(eng::Node* n) { return n && n->activeInHierarchy(); }
    // The copies on the dimming layer, by the name of the element they copy.
    std::vector<std::string> Copies() {
        std::vector<std::string> out;
        for (const auto& c : course().m_Bg->children())
            if (!c->destroyed()) out.push_back(c->name());
        return out;
    }

    // A press and a release at viewport x, then the board played until it is still.
    void GuidedShot(float x) {
        Press(x, kAimY);
        Frames(1);
        Release(x, kAimY);
        Frames(1);
        Settle();
    }
    // The viewport x over a column.
    static float X(int column) { return ColumnX(column); }
};

TEST_F(Tutorial, TheFirstClassicGameTakesOnlyItsOneGuidedShotThenNeverAgain) {
    ASSERT_FALSE(data().Course());
    ASSERT_TRUE(Click("ClassicButton"));
    for (int i = 0; i < 60 && State() != GameState::CourseHandle; ++i) Frames(1);
    ASSERT_EQ(State(), GameState::CourseHandle);
    ASSERT_TRUE(FingerShown());
    EXPECT_EQ(FingerColumn(), 2);
    EXPECT_EQ(play().NextDisplay()->Value(), 2);
    // The finger pulses: its scale moves and its halo comes and goes.
    std::vector<float> scales;
    int haloFrames = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        scales.push_back(course().m_Finger->localScale().x);
        haloFrames += course().m_Margin->activeSelf() ? 1 : 0;
    }
    EXPECT_LT(*std::min_element(scales.begin(), scales.end()), 0.95f);
    EXPECT_GT(*std::max_element(scales.begin(), scales.end()), 1.05f);
    EXPECT_GT(haloFrames, 10);
    EXPECT_LT(haloFrames, 50);

    // Presses beside the middle column or in the top fifth are refused; the finger stays.
    for (const auto& [x, y] :
         {std::pair{0.1f, kAimY}, {0.4f, kAimY}, {0.6f, kAimY}, {0.5f, 0.85f}}) {
        Press(x, y);
        Frames(1);
        Release(x, y);
        Frames(1);
        EXPECT_EQ(State(), GameState::CourseHandle) << x << ", " << y;
        EXPECT_TRUE(FingerShown()) << x << ", " << y;
    }
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));

    Press(0.55f, kAimY);
    Frames(1);
    EXPECT_FALSE(FingerShown()) << "the guided press takes the finger away";
    Release(0.55f, kAimY);
    Frames(1);
    EXPECT_TRUE(Settle());
    EXPECT_EQ(Column(2), (std::vector<int>{2}));
    EXPECT_TRUE(data().Course());
    EXPECT_EQ(prefs().GetInt("COURSE"), 1);
    EXPECT_EQ(prefs().GetInt("C_PROCESSFIRSTSHOOT"), 1);
    EXPECT_EQ(State(), GameState::Handle);
    EXPECT_FALSE(CourseShown());

    // The next game is a game like any other: the prompt, no finger, any number.
    StartClassic(/*tutorialDone=*/false);
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_FALSE(CourseShown());
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) seen.insert(play().NextValue());
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(Tutorial, RestartingTheFirstGameEndsTheTutorial) {
    StartClassic(/*tutorialDone=*/false);
    ASSERT_EQ(State(), GameState::CourseHandle);
    controller().GameRestart();
    for (int i = 0; i < 60 && AnyPanelMoving(); ++i) Frames(1);
    Frames(2);
    EXPECT_EQ(prefs().GetInt("COURSE"), 1);
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_FALSE(CourseShown());
    EXPECT_FALSE(course().playing());
}

struct LevelCase {
    int level;
    std::vector<int> draws;    // the three guided numbers
    std::vector<int> columns;  // where each goes
    std::vector<int> ids;      // the step after each settled shot
};
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelTutorial : public Tutorial, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LevelTutorial, GuidedShotsExplanationsAndTheAcknowledgement) {
    const LevelCase& c = GetParam();
    StartLevel(c.level, /*tutorialDone=*/false);
    for (int i = 0; i < 60 && State() != GameState::LevelCourse; ++i) Frames(1);
    ASSERT_EQ(State(), GameState::LevelCourse);
    for (size_t k = 0; k < c.draws.size(); ++k) {
        SCOPED_TRACE("shot " + std::to_string(k));
        ASSERT_TRUE(FingerShown());
        EXPECT_EQ(FingerColumn(), c.columns[k]);
        EXPECT_EQ(play().NextDisplay()->Value(), c.draws[k]);
        if (c.columns[k] != 2) {
            // Beside the middle: a press over the middle column is refused.
            GuidedShot(X(2));
            EXPECT_EQ(State(), GameState::LevelCourse);
            EXPECT_EQ(play().NextDisplay()->Value(), c.draws[k]);
        }
        GuidedShot(c.columns[k] == 2 ? 0.5f : 0.7f);
        EXPECT_EQ(play().LasetSelect(), c.columns[k]);
        const int id = c.ids[k];
        if (id == 0) {
            EXPECT_EQ(State(), GameState::LevelCourse);
            continue;
        }
        EXPECT_EQ(State(), GameState::Pause);
        ASSERT_TRUE(CourseShown());
        EXPECT_TRUE(Showing(course().m_Bg));
        EXPECT_FALSE(FingerShown());
        if (id == 1) {
            // Level 1's tips: target, clock, help button, 1.8 s each, then the button.
            EXPECT_EQ(Copies(), std::vector<std::string>{"MissionTarget"});
            EXPECT_TRUE(Showing(course().m_TargetText));
            EXPECT_EQ(TargetText(), Say("TUTTARGET"));
            Seconds(1.9f);
            EXPECT_TRUE(Showing(course().m_TimeText));
            EXPECT_FALSE(Showing(course().m_TargetText));
            Seconds(1.8f);
            EXPECT_TRUE(Showing(course().m_HelpText));
            EXPECT_EQ(Copies(),
                      (std::vector<std::string>{"MissionTarget", "MissionClock", "HelpButton"}));
            eng::Node* helpCopy = course().m_Bg->Find("HelpButton");
            ASSERT_TRUE(helpCopy);
            EXPECT_FALSE(helpCopy->GetComponent<eng::Button>()->interactable());
            EXPECT_FALSE(Showing(course().m_onclick));
            Seconds(1.8f);  // 5.4 s in all
            EXPECT_TRUE(Showing(course().m_onclick));
        } else {
            const char* key = id == 3 ? "MUSTEXIST" : id == 5 ? "MUSTPOS" : "TARGET";
            EXPECT_EQ(TargetText(), id == 4 ? Say("TUTTARGET") : Say(key));
            EXPECT_TRUE(course().m_effect->isPlaying());
            std::vector<std::string> copies{"MissionTarget"};
            if (id == 5) copies.push_back("Sites");
            EXPECT_EQ(Copies(), copies);
            Seconds(3.6f);
            EXPECT_FALSE(course().m_effect->isPlaying());
            if (id == 2 || id == 4) {
                // No acknowledgement: the finger is back for the next shot.
                EXPECT_EQ(State(), GameState::LevelCourse);
                EXPECT_FALSE(Showing(course().m_Bg));
                EXPECT_TRUE(FingerShown());
                EXPECT_FALSE(Showing(course().m_onclick));
                continue;
            }
            EXPECT_TRUE(Showing(course().m_onclick));
            EXPECT_EQ(State(), GameState::Pause);
        }
        EXPECT_TRUE(data().IsLevelCourse());
        ASSERT_TRUE(Click("m_onclick"));
        EXPECT_EQ(State(), GameState::Handle);
        EXPECT_EQ(prefs().GetInt("LEVELCOURSE"), c.level);
        EXPECT_FALSE(data().IsLevelCourse());
        Frames(2);
        EXPECT_FALSE(CourseShown());
    }
    // From now on the level plays as any other, and a new game of it has no tutorial.
    StartLevel(c.level, /*tutorialDone=*/false);
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_FALSE(CourseShown());
}

INSTANTIATE_TEST_SUITE_P(Tutorial, LevelTutorial,
                         ::testing::Values(LevelCase{1, {4, 4, 8}, {2, 2, 2}, {0, 0, 1}},
                                           LevelCase{3, {16, 16, 32}, {2, 2, 2}, {0, 2, 3}},
                                           LevelCase{5, {32, 32, 64}, {2, 2, 3}, {0, 4, 5}}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(Tutorial, ARestartDuringALevelTutorialTeachesItAgainFromItsFirstShot) {
    StartLevel(3, /*tutorialDone=*/false);
    for (int i = 0; i < 60 && State() != GameState::LevelCourse; ++i) Frames(1);
    GuidedShot(0.5f);
    GuidedShot(0.5f);  // result 2 shows
    ASSERT_EQ(State(), GameState::Pause);
    Seconds(3.6f);
    ASSERT_EQ(State(), GameState::LevelCourse);
    // The guided press takes the finger; while the brick flies, the player pauses.
    Press(0.5f, kAimY);
    Frames(1);
    Release(0.5f, kAimY);
    Frames(1);
    ASSERT_FALSE(CourseShown());
    controller().OnclickGamePause();
    ASSERT_TRUE(Click("RestartButton"));
    for (int i = 0; i < 120 && State() != GameState::LevelCourse; ++i) Frames(1);
    EXPECT_EQ(State(), GameState::LevelCourse);
    EXPECT_EQ(play().NextDisplay()->Value(), 16);
    EXPECT_TRUE(FingerShown());
    EXPECT_TRUE(Copies().empty());
    EXPECT_FALSE(Showing(course().m_TargetText));
}

TEST_F(Tutorial, TheFirstGameTutorialTakesAFewSecondsOfGameTime) {
    // From the home panel to the tutorial done, as a player who follows the finger.
    const double start = engine().time().time;
    ASSERT_TRUE(Click("ClassicButton"));
    for (int i = 0; i < 300 && State() != GameState::CourseHandle; ++i) Frames(1);
    Seconds(1);  // a look at the finger
    GuidedShot(0.5f);
    ASSERT_TRUE(data().Course());
    const double seconds = engine().time().time - start;
    RecordProperty("first_game_tutorial_seconds", std::to_string(seconds));
    std::printf("first-game tutorial: %.2f s of game time from the home panel\n", seconds);
    EXPECT_LT(seconds, 60);
}

}  // namespace
