// A stored board comes back exactly as it was left, and only when one is stored.
#include "tests/support/GameFixture.h"

// Games on a store file, each Reopen() a new run of the program.
class RestoreTest : public GameFixture {
protected:
    RestoreTest() : GameFixture(Store::File) {}
};

TEST_F(RestoreTest, StoredBoardComesBackAtItsSlotsAndDepthWithoutMerging) {
    // Two equal neighbours (the 4s of columns 1 and 2) that must wait for the first shot.
    StoreBoard({{0, {64, 8, 2}}, {1, {4}}, {2, {4}}}, 120);
    EXPECT_EQ(Board(), (Columns{{0, {64, 8, 2}}, {1, {4}}, {2, {4}}, {3, {}}, {4, {}}}));
    for (const auto& [col, bricks] : play().BricksDic())
        for (size_t k = 0; k < bricks.size(); ++k) {
            EXPECT_EQ(bricks[k]->m_Array, col);
            EXPECT_EQ(bricks[k]->m_Index, static_cast<int>(k));
            EXPECT_EQ(bricks[k]->node()->localPosition(),
                      GamePlayManager::GetBrickMapPos(col, static_cast<int>(k)));
        }
    ASSERT_NE(play().ContentRoot(), nullptr);
    EXPECT_EQ(play().ContentRoot()->localPosition(), (eng::Vec3{0, -120, 0}));

    // Resumed (the resume prompt's continue): waiting for the first shot changes nothing.
    ResumeStoredGame();
    Frames(90);
    EXPECT_EQ(Column(1), (std::vector<int>{4}));
    EXPECT_EQ(Column(2), (std::vector<int>{4}));

    Shoot(4, 32);
    EXPECT_EQ(Column(1).size() + Column(2).size(), 1u);  // the two 4s made an 8
    EXPECT_EQ(play().GetMapNumCount(8), 2);
}

TEST_F(RestoreTest, CountZeroStartsAnEmptyBoardWhateverTheColumnsSay) {
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetString("0", "64:8:2");
        p.SetString("3", "4");
        p.SetInt("BRICKCOUNT", 0);
        p.SetString("BRICKNUMDIC", "5:0:0:0:0:0:0:0:0:0:0:0:0");
    });
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    StartClassic();
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {}}, {3, {}}, {4, {}}}));
    EXPECT_EQ(play().BrickNumDic().at(2), 0);
}

TEST_F(RestoreTest, LevelGameWithoutStoredCountsStartsWithThirteenZeros) {
    StartLevel(2);
    ASSERT_EQ(play().BrickNumDic().size(), 13u);
    for (const auto& [value, count] : play().BrickNumDic()) EXPECT_EQ(count, 0) << value;
    // The level's start layout is the stored board of the set-up.
    ASSERT_FALSE(levels().CurBricksDic().empty());
    Columns expected;
    for (int c = 0; c < 5; ++c) {
        auto it = levels().CurBricksDic().find(c);
        expected[c] = it == levels().CurBricksDic().end() ? std::vector<int>{} : it->second;
    }
    EXPECT_EQ(Board(), expected);
}

TEST_F(RestoreTest, StoredGameValuesComeBack) {
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetInt("BRICKCOUNT", 1);
        p.SetString("2", "16");
        p.SetInt("SCORE", 480);
        p.SetInt("MAXSCORE", 900);
        p.SetInt("BOOLCONTINUEGAME", 1);
        p.SetInt("GETMONEY", 3);
        p.SetFloat("DOWNVALUE", 33.5f);
        p.SetString("BRICKNUMDIC", "1:2:3:0:0:0:0:0:0:0:0:0:7");
        p.SetInt("COURSE", 1);
    });
    EXPECT_EQ(play().Score(), 480);
    EXPECT_EQ(play().MaxSocre(), 900);
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EXPECT_EQ(play().GetMoney, 3);
    EXPECT_FLOAT_EQ(play().DownValue(), 33.5f);
    EXPECT_EQ(play().BrickNumDic().at(8), 3);
    EXPECT_EQ(play().BrickNumDic().at(8192), 7);
    EXPECT_EQ(Column(2), (std::vector<int>{16}));
}

// A board saved in the half second while a merge beyond 8192 stood on it comes back with
// that brick, and the next shot's pass runs the clear-out it was waiting for.
TEST_F(RestoreTest, ABrickBeyondTheHighestComesBackAndClearsTheBoard) {
    StoreBoard({{0, {16384, 4}}, {1, {64, 8}}, {3, {2}}});
    EXPECT_EQ(Board(), (Columns{{0, {16384, 4}}, {1, {64, 8}}, {2, {}}, {3, {2}}, {4, {}}}));
    ResumeStoredGame();
    Shoot(4, 32);
    Frames(120);
    int left = 0;
    for (int c = 0; c < 5; ++c)
        for (int n : Column(c)) {
            EXPECT_EQ(n, -1) << "column " << c << " still holds " << n;
            ++left;
        }
    EXPECT_EQ(left, 1) << "the marker stays where the big brick was";
    EXPECT_EQ(Column(0), (std::vector<int>{-1}));
}
