// The board coin: offered after a run of merges, picked up by a shot into its column.
//
// The boards below are built so that only the columns the test means can take the coin:
// every other column holds seven bricks (the coin never goes below more than six). The big
// numbers alternate like a chequerboard so that nothing merges unless a test shoots it, the
// board does not sink (speed 0), and the milestone messages have already been shown.
#include "tests/support/GameFixture.h"

namespace {

std::vector<int> Chequer(int count, bool startHigh) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back((i % 2 == 0) == startHigh ? 8192 : 4096);
    return out;
}

std::vector<int> With(std::vector<int> column, int bottom) {
    column.push_back(bottom);
    return column;
}

}  // namespace

class CoinTest : public GameFixture {
protected:
    CoinTest() : GameFixture(Store::File) {}

    // Columns 0 and 4: six big bricks and a 2; columns 1 and 3: seven big bricks; column 2
    // as given.
    void StoreCoinBoard(const std::vector<int>& column2, int mode = 0) {
        StoreBoard({{0, With(Chequer(6, true), 2)},
                    {1, Chequer(7, false)},
                    {2, column2},
                    {3, Chequer(7, false)},
                    {4, With(Chequer(6, true), 2)}});
        StoreThenReopen([&](eng::PrefStore& p) {
            p.SetFloat("DOWNSPEED", 0);
            p.SetInt("C_ISOPENACHIEVE", 2);
            p.SetInt("GAMEMODE", mode);
            p.SetInt("GAMELEVEL", 2);
            p.SetFloat("GAMINGTIME", 900);
            p.SetInt("LEVELCOURSE", 5);
        });
        ResumeStoredGame();
    }
    // A shot that merges with the bottom brick of `column` (which holds `bottom`).
    int MergeInto(int column, int bottom) {
        Shoot(column, bottom);
        return bottom * 2;
    }
};

TEST_F(CoinTest, OfferedAfterFifteenMergesAndPickedUpByAShotIntoItsColumn) {
    StoreCoinBoard(Chequer(5, true));
    int bottom0 = 2;
    for (int i = 0; i < 4; ++i) bottom0 = MergeInto(0, bottom0);  // merges 1..4
    Shoot(2, 2);                                                  // no merge: column 2 has 6
    int bottom2 = 2;
    for (int merges = 5; merges <= 14; ++merges) bottom2 = MergeInto(2, bottom2);
    EXPECT_EQ(play().CombineTimes(), 14);
    EXPECT_FALSE(money().State());

    bottom2 = MergeInto(2, bottom2);  // the 15th
    ASSERT_TRUE(money().State());
    // The only column with room: column 2, six bricks deep, at its first free slot.
    EXPECT_EQ(money().Array(), 2);
    EXPECT_EQ(money().Index(), 6);
    ASSERT_NE(money().CoinNode(), nullptr);
    EXPECT_TRUE(money().CoinNode()->activeSelf());
    EXPECT_EQ(money().CoinNode()->localPosition(), GamePlayManager::GetBrickMapPos(2, 6));

    // A shot elsewhere leaves it; one into its column takes it, even without a merge.
    const int wallet = data().Money();
    MergeInto(0, bottom0);
    EXPECT_TRUE(money().State());
    EXPECT_EQ(data().Money(), wallet);
    Shoot(2, 2);
    EXPECT_FALSE(money().State());
    EXPECT_FALSE(money().CoinNode()->activeSelf());
    EXPECT_EQ(data().Money(), wallet + 1);
    EXPECT_EQ(data().GetMoney(), 1);
    EXPECT_EQ(play().GetMoney, 1);
    EXPECT_EQ(play().CombineTimes(), 0);
    EXPECT_EQ(State(), GameState::Handle);  // seven bricks: still in play
}

TEST_F(CoinTest, NoColumnWithRoomMeansNoCoinAndPlayGoesOn) {
    StoreCoinBoard(With(Chequer(5, true), 4096));  // six: the first shot makes it seven
    int bottom0 = 2;
    for (int i = 0; i < 4; ++i) bottom0 = MergeInto(0, bottom0);
    int bottom4 = MergeInto(4, 2);
    Shoot(2, 2);
    int bottom2 = 2;
    for (int i = 0; i < 10; ++i) bottom2 = MergeInto(2, bottom2);
    ASSERT_GE(play().CombineTimes(), 15);
    EXPECT_FALSE(money().State());
    bottom4 = MergeInto(4, bottom4);
    EXPECT_FALSE(money().State());
    EXPECT_EQ(State(), GameState::Handle);
}

TEST_F(CoinTest, NeverInLevelMode) {
    StoreCoinBoard(Chequer(5, true), 2);
    ASSERT_EQ(data().GameMode(), GameMode::Level);
    int bottom0 = 2;
    for (int i = 0; i < 4; ++i) bottom0 = MergeInto(0, bottom0);
    Shoot(2, 2);
    int bottom2 = 2;
    for (int i = 0; i < 11; ++i) bottom2 = MergeInto(2, bottom2);
    ASSERT_GE(play().CombineTimes(), 15);
    EXPECT_FALSE(money().State());
    bottom0 = MergeInto(0, bottom0);
    EXPECT_FALSE(money().State());
}

TEST_F(CoinTest, FollowsItsColumnWhenItClosesUp) {
    // The 16 at the bottom of column 2 merges sideways with a 16 shot into column 3.
    StoreBoard({{2, {2, 4, 8, 16}}, {3, {4096, 8192, 4096}}});
    StoreThenReopen([](eng::PrefStore& p) {
        p.SetFloat("DOWNSPEED", 0);
        p.SetInt("C_ISOPENACHIEVE", 2);
    });
    ResumeStoredGame();
    money().Show(2, 4);
    Shoot(3, 16);
    ASSERT_EQ(Column(2).size(), 3u) << "the merge is expected to take the brick of column 2";
    Seconds(1.2f);
    EXPECT_TRUE(money().State());
    EXPECT_FALSE(money().Tween());
    EXPECT_EQ(money().Index(), 3);
    EXPECT_EQ(money().CoinNode()->localPosition(), GamePlayManager::GetBrickMapPos(2, 3));
}

TEST_F(CoinTest, HiddenAtEveryGameSetUp) {
    StartClassic();
    money().Show(1, 0);
    ASSERT_TRUE(money().State());
    StartClassic();
    EXPECT_FALSE(money().State());
    EXPECT_FALSE(money().CoinNode()->activeSelf());
}
