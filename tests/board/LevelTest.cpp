// The level table, missions and their display, and the level tutorials' draws.
#include <set>

#include "board/Site.h"
#include "board/SiteFactoryManager.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "tests/support/GameFixture.h"

namespace {

using Columns = std::map<int, std::vector<int>>;

class Levels : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    std::string Progress() {
        return play().m_NumberImage->node()->child(0)->GetComponent<eng::Text>()->text();
    }
    std::string Target() {
        return play().m_NumberImage->node()->child(2)->GetComponent<eng::Text>()->text();
    }
    SiteFactoryManager& sites() { return *SiteFactoryManager::Instance(); }
    // A guided shot of the level tutorial, pressed at viewport x.
    void GuidedShot(float x = 0.5f) {
        Press(x, kAimY);
        Frames(1);
        Release(x, kAimY);
        Frames(1);
        Settle();
    }
};

TEST_F(Levels, PicturesFillTheColumnsInTurn) {
    ASSERT_EQ(levels().LevelCount(), 18);
    levels().RefreshLevelData(16);  // 2, 4, 8, 16, 32, 64
    EXPECT_EQ(levels().CurBricksDic(),
              (Columns{{0, {2, 64}}, {1, {4}}, {2, {8}}, {3, {16}}, {4, {32}}}));
    levels().RefreshLevelData(17);  // 2, empty x 4, 4
    EXPECT_EQ(levels().CurBricksDic(), (Columns{{0, {2, 4}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    EXPECT_EQ(levels().CurLevel(), 17);
    levels().RefreshLevelData(0);
    levels().RefreshLevelData(19);
    EXPECT_EQ(levels().CurLevel(), 17);
    EXPECT_EQ(levels().CurBricksDic().at(0), (std::vector<int>{2, 4}));
}

TEST_F(Levels, PositionMissionMarksItsCellAndIsWonThere) {
    StartLevel(15);  // an 8 at column 2, index 1
    EXPECT_EQ(levels().CurMission(), Missiontype::Position);
    EXPECT_EQ(levels().MissionData().size(), 8u);
    EXPECT_TRUE(play().m_LevelUI->activeSelf());
    EXPECT_FALSE(play().m_ClassicUI->activeSelf());
    EXPECT_TRUE(play().m_MissionPos->activeSelf());
    EXPECT_FALSE(play().m_MissionMerge->activeSelf());
    EXPECT_FALSE(play().m_MissionHave->activeSelf());
    EXPECT_EQ(play().GetMissionNum(), 8);
    ASSERT_EQ(sites().GetListNum(), 1);
    Site* marker = sites().m_SiteList.front();
    EXPECT_EQ(marker->m_Array, 2);
    EXPECT_EQ(marker->m_Index, 1);
    EXPECT_EQ(marker->node()->localPosition(), (eng::Vec3{210, -105, 0}));
    EXPECT_EQ(Target(), "1");
    Frames(2);
    EXPECT_EQ(Progress(), "0");
    // Column 2 holds one brick: the marker's slot is empty and stays fully drawn.
    EXPECT_EQ(marker->node()->GetComponent<eng::Image>()->color().a, 1);

    play().RefreshMap();  // a skin change keeps the display and makes no second marker
    EXPECT_EQ(sites().GetListNum(), 1);
    EXPECT_EQ(Target(), "1");

    Shoot(2, 8);
    EXPECT_TRUE(play().GameWin);
    Frames(2);
    EXPECT_EQ(sites().GetCompleteNum(), 1);
    EXPECT_EQ(Progress(), "1");
    EXPECT_EQ(marker->node()->GetComponent<eng::Image>()->color().a, 0.5f);
}

TEST_F(Levels, MergeMissionCountsEveryBrickMadeEvenOnceMergedOn) {
    StartLevel(13);  // three 64s made by merges; column 4 holds a 32
    EXPECT_TRUE(play().m_MissionMerge->activeSelf());
    EXPECT_EQ(play().GetMissionNum(), 64);
    EXPECT_EQ(Target(), "3");
    const std::pair<int, int> shots[] = {{4, 32}, {4, 64}, {4, 32}, {4, 32}, {4, 64}, {4, 32}};
    for (const auto& [column, value] : shots) {
        Shoot(column, value);
        ASSERT_FALSE(play().GameWin);
    }
    EXPECT_EQ(play().BrickNumDic().at(64), 2);
    EXPECT_EQ(Progress(), "2");
    EXPECT_EQ(Column(4), (std::vector<int>{256, 32}));
    Shoot(4, 32);
    EXPECT_TRUE(play().GameWin);
    EXPECT_EQ(play().BrickNumDic().at(64), 3);
}

TEST_F(Levels, ExistMissionNeedsEveryPairAtOnce) {
    StartLevel(14);  // two 32s and one 64 on the board; it starts with one 32
    EXPECT_TRUE(play().m_MissionHave->activeSelf());
    EXPECT_EQ(play().GetMissionNum(), 32);
    EXPECT_EQ(Target(), "2");
    Frames(1);
    EXPECT_EQ(Progress(), "1");
    Shoot(1, 32);  // two 32s, no 64
    EXPECT_FALSE(play().GameWin);
    EXPECT_EQ(Progress(), "2");
    Shoot(2, 32);  // the new 32 and the one beside it make a 64: one 32 left
    EXPECT_FALSE(play().GameWin);
    EXPECT_EQ(Progress(), "1");
    Shoot(3, 32);
    EXPECT_TRUE(play().GameWin);
}

TEST_F(Levels, NoPopupsAndNoScoreDisplayInLevelMode) {
    StartLevel(13);
    const std::string shown = play().m_ScoreText->text();
    Shoot(4, 32);
    EXPECT_EQ(play().Score(), 64);
    EXPECT_EQ(play().m_ScoreText->text(), shown);
    eng::Node* popups = play().ContentRoot()->parent()->FindDeep("ScorePopups");
    ASSERT_NE(popups, nullptr);
    EXPECT_EQ(popups->childCount(), 0u);
}

TEST_F(Levels, AWeightOfZeroIsNeverDrawn) {
    StartLevel(18);  // 2 and 4 weigh 100, 8 weighs 0
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(play().NextValue());
    EXPECT_EQ(seen, (std::set<int>{2, 4}));
}

struct Tutorial {
    int level;
    std::vector<int> draws;  // the numbers of the three guided shots
    std::vector<int> ids;    // the result after each settled shot (0: the finger again)
};
// Failure messages name the case, not its bytes.
void PrintTo(const Tutorial& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LevelTutorials : public Levels, public ::testing::WithParamInterface<Tutorial> {};

TEST_P(LevelTutorials, GuidedShotsAndTheirResults) {
    const Tutorial& t = GetParam();
    StartLevel(t.level, /*tutorialDone=*/false);
    ASSERT_EQ(State(), GameState::LevelCourse);
    EXPECT_EQ(moments().Count(test_support::Moment::MissionIntro), 1);
    EXPECT_TRUE(moments().Has(test_support::Moment::CourseFinger));
    for (size_t k = 0; k < t.draws.size(); ++k) {
        EXPECT_EQ(play().NextDisplay()->Value(), t.draws[k]) << "shot " << k;
        // Level 5 teaches its last shot beside the middle: a press there in the middle is
        // refused, one over column 3 is taken.
        const bool beside = t.level == 5 && k == 2;
        if (beside) {
            GuidedShot(0.5f);
            EXPECT_EQ(State(), GameState::LevelCourse);
            EXPECT_EQ(play().NextDisplay()->Value(), t.draws[k]);
        }
        const Columns before = Board();
        GuidedShot(beside ? 0.7f : 0.5f);
        // A landed shot changes the board: one brick more in the guided column, or what it
        // merged into.
        EXPECT_NE(Board(), before) << "shot " << k << " did not land";
        EXPECT_EQ(play().LasetSelect(), beside ? 3 : 2) << "shot " << k;
        const int id = t.ids[k];
        if (id == 0) {
            EXPECT_EQ(State(), GameState::LevelCourse) << "shot " << k;
        } else {
            EXPECT_EQ(State(), GameState::Pause) << "shot " << k;
            if (id == 1) {
                EXPECT_TRUE(moments().Has(test_support::Moment::LevelOneCourse));
            } else {
                EXPECT_TRUE(moments().HasCourseResult(id));
            }
            // The tutorial panel hands back for the next guided shot.
            play().GameStateToLevelCourse();
        }
    }
    // Acknowledged: the tutorial is over and the draws follow the level's weights.
    data().SetLevelCourse();
    play().GameStateToHandle();
    EXPECT_FALSE(data().IsLevelCourse());
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(play().NextValue());
    for (int n : seen) EXPECT_GT(levels().CurValuePercent()[MergeRules::ValueIndex(n)].Per, 0);
}

INSTANTIATE_TEST_SUITE_P(Board, LevelTutorials,
                         ::testing::Values(Tutorial{1, {4, 4, 8}, {0, 0, 1}},
                                           Tutorial{3, {16, 16, 32}, {0, 2, 3}},
                                           Tutorial{5, {32, 32, 64}, {0, 4, 5}}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level);
                         });

TEST_F(Levels, TutorialPressesAtTheBandEdgesAreRefused) {
    StartLevel(3, /*tutorialDone=*/false);
    for (float x : {0.4f, 0.6f}) GuidedShot(x);
    EXPECT_TRUE(Column(2).size() == 1u);
    ui().OpenMessageBox(EMessageType::Help);  // nothing while the message box is open
    GuidedShot(0.5f);
    EXPECT_TRUE(Column(2).size() == 1u);
    ui().Panel(EUIWindow::MessageBox)->Close(nullptr, 0);
    GuidedShot(0.5f);
    EXPECT_EQ(Column(2), (std::vector<int>{8, 16}));
    EXPECT_FALSE(
        moments().Has(test_support::Moment::FirstGameCourseDone));  // only the first classic game
}

}  // namespace
