// Start-up, game set-up and the restore of a stored board.
#include "board/BricksFactoryManager.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "tests/support/GameFixture.h"

namespace {

using Columns = std::map<int, std::vector<int>>;

// An interrupted classic game in the store before start-up.
class Restore : public GameFixture {
protected:
    // Each column is stored under its own index as colon-separated numbers, top brick first.
    // Column 2 has no key and has to come back empty. The 16s in columns 3 and 4 lie side by side
    // on purpose: they are a ready merge that must wait for a shot.
    void Arrange(eng::PrefStore& p) override {
        StillBoard(p);
        p.SetInt("COURSE", 1);
        p.SetString("0", "64:8:2");
        p.SetString("1", "4");
        p.SetString("3", "16");
        p.SetString("4", "16");
        // Matches the bricks stored above: 3 + 1 + 1 + 1. A zero here would make the stored
        // columns be ignored.
        p.SetInt("BRICKCOUNT", 6);
        p.SetFloat("DOWNVALUE", 120);
        p.SetInt("SCORE", 300);
        // Thirteen counts in the order of the numbers 2, 4, 8 up to 8192, so the leading 5 belongs
        // to 2 and the final 1 to 8192.
        p.SetString("BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:1");
    }
};

TEST_F(Restore, StartUpRebuildsTheStoredBoardBehindTheResumePrompt) {
    // The loading screen has closed on the board, paused behind the prompt.
    EXPECT_TRUE(play().Content()->activeSelf());
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Pop));
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Home));
    EXPECT_EQ(Board(), (Columns{{0, {64, 8, 2}}, {1, {4}}, {2, {}}, {3, {16}}, {4, {16}}}));
    const auto& col0 = play().BricksDic().at(0);
    // Restored bricks stand in their slots at once, with no move running that could still shift
    // them.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(col0[k]->m_Index, k);
        EXPECT_EQ(col0[k]->node()->localPosition(), GamePlayManager::GetBrickMapPos(0, k));
        EXPECT_FALSE(col0[k]->m_Tween);
    }
    // Slots are 105 apart both ways, starting from (-210, -57): column 1 gives x = -210 + 105 =
    // -105, and index 0 leaves y at -57.
    EXPECT_EQ(play().BricksDic().at(1)[0]->node()->localPosition(), (eng::Vec3{-105, -57, 0}));
    // The stored down value of 120 lowers the whole content root, so brick positions relative to
    // it stay the plain slot positions.
    EXPECT_EQ(play().ContentRoot()->localPosition().y, -120);
    EXPECT_EQ(play().Score(), 300);
    EXPECT_EQ(play().BrickNumDic().at(2), 5);
    EXPECT_EQ(play().BrickNumDic().at(8192), 1);
    EXPECT_EQ(play().BrickNumDic().size(), 13u);

    // The prompt's continue: nothing merges before the first shot lands.
    controller().PopContinueGame();
    Frames(60);
    EXPECT_FALSE(ui().UIState());
    EXPECT_EQ(Column(3), (std::vector<int>{16}));
    EXPECT_EQ(Column(4), (std::vector<int>{16}));
    // The 2 lands under the 4 and matches no neighbour, so the waiting pair of 16s is the only
    // merge: 300 + 32 = 332.
    Shoot(1, 2);
    EXPECT_EQ(Column(3), (std::vector<int>{32}));  // the one nearer the shot stays
    EXPECT_TRUE(Column(4).empty());
    EXPECT_EQ(play().Score(), 332);
}

TEST_F(Restore, PicturesFollowTheSkin) {
    // This pointer is used again after each RefreshMap, so the refresh has to change pictures on
    // the existing bricks and not rebuild them.
    const Brick* top = play().BricksDic().at(0)[0];
    ASSERT_TRUE(top->m_Image && top->m_Image->sprite());
    EXPECT_EQ(top->m_Image->sprite()->name(), "UI/Crop/64");
    EXPECT_EQ(top->node()->size(), (eng::Vec2{101, 101}));
    ASSERT_TRUE(data().UseSkin(SkinType::DAY));
    play().RefreshMap();
    EXPECT_EQ(top->m_Image->sprite()->name(), "UI/DAY/64");
    ASSERT_TRUE(play().NextDisplay()->m_Image->sprite());
    // Only the skin's folder is compared, because the number waiting to be shot is not fixed by
    // this test.
    EXPECT_EQ(play().NextDisplay()->m_Image->sprite()->name().substr(0, 7), "UI/DAY/");
    // And back, the bricks keeping their numbers all along: each shows the first skin again.
    ASSERT_TRUE(data().UseSkin(SkinType::Crop));
    play().RefreshMap();
    EXPECT_EQ(top->m_Image->sprite()->name(), "UI/Crop/64");
    for (const Brick* b : play().BricksDic().at(0))
        EXPECT_EQ(b->m_Image->sprite()->name(), "UI/Crop/" + std::to_string(b->m_Number));
}

class Setup : public GameFixture {};

TEST_F(Setup, AZeroBrickCountIgnoresStoredColumns) {
    engine().prefs().SetString("0", "2:4:8");
    engine().prefs().SetInt("BRICKCOUNT", 0);
    // The values were written after start-up, so they must be loaded again before the game is set
    // up.
    data().Load();
    StartClassic();
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    EXPECT_EQ(play().BrickNumDic().size(), 13u);
    for (const auto& [n, count] : play().BrickNumDic()) EXPECT_EQ(count, 0) << n;
}

TEST_F(Setup, ANewGameClearsTheLastOne) {
    StoreBoard({{0, {8}}});
    StartClassic();
    // The 8 joins the stored 8, which gives the first game a score that the next one has to clear.
    Shoot(0, 8);
    ASSERT_GT(play().Score(), 0);
    // The game ended: the saved state holds no board and a zero score.
    data().SaveDataForGameOver(play().Score(), 2);
    StartClassic();
    EXPECT_EQ(play().Score(), 0);
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    EXPECT_FALSE(play().GameWin);
    EXPECT_EQ(play().GetMoney, 0);
    EXPECT_EQ(play().ContinueGameTime(), 0);
    EXPECT_EQ(play().NextDisplay()->Index(), 2);
    EXPECT_TRUE(play().NextDisplay()->node()->activeSelf());
    EXPECT_EQ(play().NextDisplay()->node()->localPosition(), (eng::Vec3{0, -470, 0}));
    EXPECT_FALSE(play().m_newBest->activeSelf());
    EXPECT_EQ(play().m_ScoreText->text(), "0");
}

TEST_F(Setup, AHardGameAfterALevelGameShowsTheScoreNotTheMission) {
    StartLevel(2);
    ASSERT_TRUE(play().m_LevelUI->activeSelf());
    data().SaveDataForGameOver(play().Score(), 2);
    StartHard();
    EXPECT_FALSE(play().m_LevelUI->activeSelf());
    EXPECT_TRUE(play().m_ClassicUI->activeSelf());
    EXPECT_EQ(play().m_ScoreText->text(), "0");
}

TEST_F(Setup, ALevelGameStartsFromItsPictureWithZeroMergeCounts) {
    StartLevel(16);
    EXPECT_EQ(Board(), (Columns{{0, {2, 64}}, {1, {4}}, {2, {8}}, {3, {16}}, {4, {32}}}));
    EXPECT_EQ(play().BrickNumDic().size(), 13u);
    // Bricks placed by the level's picture do not count as made; only merges raise these counts.
    for (const auto& [n, count] : play().BrickNumDic()) EXPECT_EQ(count, 0) << n;
    EXPECT_FLOAT_EQ(play().GameTime(), 100);
}

TEST_F(Setup, BricksAndSlots) {
    EXPECT_EQ(GamePlayManager::GetBrickMapPos(0, 0), (eng::Vec3{-210, -57, 0}));
    EXPECT_EQ(GamePlayManager::GetBrickMapPos(4, 2), (eng::Vec3{210, -267, 0}));
    auto* factory = BricksFactoryManager::Instance();
    Brick* left = factory->CreateBrick(0, 3, 4);
    Brick* right = factory->CreateBrick(4, 0, 8192);
    // A new brick starts at the launch height under its column, whatever its index; m_Index
    // already names the slot it is meant for.
    EXPECT_EQ(left->node()->localPosition(), (eng::Vec3{-210, -744, 0}));
    EXPECT_EQ(right->node()->localPosition(), (eng::Vec3{210, -744, 0}));
    EXPECT_EQ(left->m_Index, 3);
    EXPECT_EQ(left->m_Time, 0.5f);

    // A merge weight: 4 * 2^2 and one more 16 made; beyond 8192 nothing is counted.
    const int sixteens = play().BrickNumDic().at(16);
    // SetCount only stores the weight. RefreshNumber applies it, then resets it to 0 so that it
    // cannot be applied twice.
    left->SetCount(2);
    left->RefreshNumber();
    EXPECT_EQ(left->m_Number, 16);
    EXPECT_EQ(left->m_Count, 0);
    EXPECT_EQ(play().BrickNumDic().at(16), sixteens + 1);
    // A copy, not a reference: otherwise the later comparison would hold the table against itself.
    const auto counts = play().BrickNumDic();
    right->SetCount(1);
    right->RefreshNumber();
    EXPECT_EQ(right->m_Number, 16384);
    // 16384 has no picture of its own and is shown with the bonus marker's, though m_Number keeps
    // the real value.
    EXPECT_EQ(right->m_Image->sprite()->name(), "UI/Crop/-1");
    EXPECT_EQ(play().BrickNumDic(), counts);
    // A number the table does not hold stays out of it.
    play().BrickNumDic().erase(16);
    play().AddBrickNumDic(16);
    EXPECT_EQ(play().BrickNumDic().count(16), 0u);

    // No such direction: no move.
    for (int dir : {0, 5}) {
        left->MoveToCombine(dir);
        EXPECT_FALSE(left->m_Tween);
    }
    // Long enough for a half-second move to have finished, had one been started by mistake.
    Frames(20);
    EXPECT_EQ(left->node()->localPosition(), (eng::Vec3{-210, -744, 0}));

    // Sinking away: waits, then moves seven slots down in 0.5 s and is gone.
    Brick* deep = factory->CreateBrick(1, 4, 2);
    // CreateBrick leaves the brick at the launch height, so it is put into its slot by hand to
    // give the sinking a known start.
    deep->node()->SetLocalPosition(GamePlayManager::GetBrickMapPos(1, 4));
    // Kept separately because the brick goes away with its node. After the removal neither pointer
    // is used, only the parent's child count.
    eng::Node* node = deep->node();
    const size_t bricks = factory->node()->childCount();
    deep->MoveToDeep(0.3f);
    // The index changes at once, 4 + 7 = 11, while the node is still waiting in its old slot.
    EXPECT_EQ(deep->m_Index, 11);
    EXPECT_TRUE(deep->m_Tween);
    // A frame is about a thirtieth of a second, so nine frames use up the 0.3 s wait without any
    // movement yet.
    Frames(9);
    EXPECT_EQ(node->localPosition(), GamePlayManager::GetBrickMapPos(1, 4));
    // 23 frames in all, just short of the 24 that 0.3 s + 0.5 s take: the node has moved but still
    // exists.
    Frames(14);
    EXPECT_FALSE(node->destroyed());
    EXPECT_NE(node->localPosition(), GamePlayManager::GetBrickMapPos(1, 4));
    Frames(2);  // arrived and removed at the end of that frame
    EXPECT_EQ(factory->node()->childCount(), bricks - 1);
}

}  // namespace
