// Shots and merges played through the pointer on the headless engine.
#include <string>

#include "board/MergeRules.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "tests/support/GameFixture.h"

namespace {

using Columns = std::map<int, std::vector<int>>;

// A burst: the number it shows and its place, truncated to whole units.
struct Spot {
    int num, x, y;
    bool operator==(const Spot&) const = default;
};
void PrintTo(const Spot& s, std::ostream* os) {
    *os << s.num << " at (" << s.x << "," << s.y << ")";
}
Spot SpotOf(const EffectManager::Burst& b) {
    return {b.num, static_cast<int>(b.pos.x), static_cast<int>(b.pos.y)};
}

class Shots : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }
};

TEST_F(Shots, WorkedExampleEightFourThenAFour) {
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();
    ASSERT_EQ(State(), GameState::StartWait);

    play().NextDisplay()->Init(2, 4);
    Tap(2);  // the 4 flies into column 2 below the 4
    ASSERT_EQ(State(), GameState::Tween);
    // Played frame by frame: the first pass lifts the board by the shot (12), the next
    // passes apply the new 8 (18) and then the 16 (24).
    std::vector<float> depths;
    std::vector<int> scores;
    while (State() == GameState::Tween || State() == GameState::Check) {
        const float before = play().DownValue();
        const int score = play().Score();
        Frames(1);
        if (play().DownValue() != before) depths.push_back(play().DownValue());
        if (play().Score() != score) scores.push_back(play().Score());
    }
    EXPECT_EQ(depths, (std::vector<float>{88, 70, 46}));
    EXPECT_EQ(scores, (std::vector<int>{8, 24}));
    EXPECT_EQ(Column(2), (std::vector<int>{16}));
    EXPECT_EQ(State(), GameState::Handle);
    EXPECT_EQ(Played(audio().m_Hit), 1);
    // Both merges are centred on the top slot of column 2.
    std::vector<Spot> bursts;
    for (const auto& b : effects().m_Bursts) bursts.push_back(SpotOf(b));
    EXPECT_EQ(bursts, (std::vector<Spot>{{4, 0, -162}, {8, 0, -57}}));
    EXPECT_EQ(shake().m_Shakes, 2);
    // Each shot restarts the merge sound ranks.
    ASSERT_GE(audio().m_Combine.size(), 3u);
    EXPECT_EQ(Played(audio().m_Combine[0]), 1);
    EXPECT_EQ(Played(audio().m_Combine[1]), 1);
    EXPECT_EQ(Played(audio().m_Combine[2]), 0);
}

struct MergeCase {
    std::string name;
    Columns board;
    int column;  // of the shot
    int value;
    Columns after;
    int score;
    Spot firstEffect;  // the first centre: number before the merge and position
};
// Failure messages name the case, not its bytes.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShotMerges : public Shots, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(ShotMerges, SettleAsTheRulesSay) {
    const MergeCase& m = GetParam();
    StoreBoard(m.board);
    StartClassic();
    Shoot(m.column, m.value);
    Columns expected = m.after;
    for (int c = 0; c < 5; ++c) expected[c];
    EXPECT_EQ(Board(), expected);
    EXPECT_EQ(play().Score(), m.score);
    ASSERT_FALSE(effects().m_Bursts.empty());
    EXPECT_EQ(SpotOf(effects().m_Bursts.front()), m.firstEffect);
    EXPECT_EQ(State(), GameState::Handle);
}

INSTANTIATE_TEST_SUITE_P(
    Board, ShotMerges,
    ::testing::Values(
        // Side by side: the brick in the column of the last shot stays.
        MergeCase{"SideBySideShotRight", {{1, {2}}}, 2, 2, {{2, {4}}}, 4, Spot{2, 0, -57}},
        MergeCase{"SideBySideShotLeft", {{2, {2}}}, 1, 2, {{1, {4}}}, 4, Spot{2, -105, -57}},
        // One above the other: the upper one stays.
        MergeCase{"Stacked", {{0, {4}}}, 0, 4, {{0, {8}}}, 8, Spot{4, -210, -57}},
        // Three in a row: the middle one has two equal neighbours and makes 8.
        MergeCase{"ThreeInARow", {{1, {2}}, {2, {2}}}, 3, 2, {{2, {8}}}, 8, Spot{2, 0, -57}},
        MergeCase{"ThreeStacked", {{4, {64, 2, 2}}}, 4, 2, {{4, {64, 8}}}, 8, Spot{2, 210, -267}},
        MergeCase{
            "LineOfFour", {{0, {2}}, {1, {2}}, {2, {2}}}, 3, 2, {{2, {16}}}, 16, Spot{2, 0, -57}},
        MergeCase{"LineOfFive",
                  {{0, {2}}, {1, {2}}, {2, {2}}, {3, {2}}},
                  4,
                  2,
                  {{3, {32}}},
                  32,
                  Spot{2, 105, -57}},
        MergeCase{
            "TOfFour", {{1, {2}}, {2, {2}}, {3, {2}}}, 2, 2, {{2, {16}}}, 16, Spot{2, 0, -57}},
        MergeCase{"PlusOfFive",
                  {{1, {64, 2}}, {2, {2, 2}}, {3, {128, 2}}},
                  2,
                  2,
                  {{1, {64}}, {2, {32}}, {3, {128}}},
                  32,
                  Spot{2, 0, -162}},
        // A 2 x 2 block: every brick is a connector; each counts once in the chain.
        MergeCase{"Block2x2", {{0, {2, 2}}, {1, {2}}}, 1, 2, {{0, {64}}}, 64, Spot{2, -210, -57}},
        // A chain: the new 8 meets the 8 above it on the next pass.
        MergeCase{"Chain", {{2, {8, 4}}}, 2, 4, {{2, {16}}}, 24, Spot{4, 0, -162}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Shots, OverLimitMergeScoresAndClearsTheBoardButTheMarker) {
    StoreBoard({{0, {2, 4}}, {1, {8192, 8}}, {3, {16, 32, 64, 128}}}, 50);
    data().IsOpenAchieve(2);  // the milestone messages have been shown
    StartClassic();
    play().NextDisplay()->Init(2, 8192);
    Tap(2);
    // Run until the merge has made its over-limit number: it shows the marker picture.
    Brick* made = nullptr;
    for (int i = 0; i < 300 && !made; ++i) {
        Frames(1);
        for (Brick* b : play().BricksDic().at(2))
            if (b->m_Number > MergeRules::kMaxValue) made = b;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_Number, 16384);
    ASSERT_TRUE(made->m_Image && made->m_Image->sprite());
    EXPECT_EQ(made->m_Image->sprite()->name(), "UI/Crop/-1");
    EXPECT_EQ(play().Score(), 20000);
    ASSERT_TRUE(Settle(600)) << "the over-limit merge never settles";
    // The clear-out pauses play while the board sinks away, then play goes on.
    for (int i = 0; i < 300 && State() != GameState::Handle; ++i) Frames(1);
    EXPECT_EQ(State(), GameState::Handle);
    EXPECT_EQ(Board(), (Columns{{0, {}}, {1, {}}, {2, {-1}}, {3, {}}, {4, {}}}));
    EXPECT_EQ(play().DownValue(), 0);
    EXPECT_EQ(play().ContentRoot()->localPosition().y, 0);
    EXPECT_EQ(play().Score(), 20000);

    // The marker never merges, not even with another marker.
    StoreBoard({{1, {-1}}});
    StartClassic();
    Shoot(2, -1);
    EXPECT_EQ(Column(1), (std::vector<int>{-1}));
    EXPECT_EQ(Column(2), (std::vector<int>{-1}));
}

TEST_F(Shots, PushBackNeverGoesBelowZero) {
    StoreBoard({{0, {4}}}, 5);
    StartClassic();
    Shoot(3, 2);  // 5 - 12 would be -7
    EXPECT_EQ(play().DownValue(), 0);
    StoreBoard({{0, {4}}}, 22);
    StartClassic();
    Shoot(0, 4);  // 22 - 12 = 10, then a new 8 lifts 18: 0
    EXPECT_EQ(play().DownValue(), 0);
}

TEST_F(Shots, ScoreDisplayAndTheNewBestOncePerGame) {
    eng::PrefStore& p = engine().prefs();
    p.SetInt("MAXSCORE", 10);
    data().Load();
    StoreBoard({{0, {4}}, {2, {8}}});
    StartClassic();
    Shoot(0, 4);  // 8: not yet the best
    EXPECT_EQ(effects().m_Fireworks, 0);
    Shoot(2, 8);  // 16 + 8 = 24 > 10
    EXPECT_EQ(play().MaxSocre(), 24);
    EXPECT_EQ(effects().m_Fireworks, 1);
    EXPECT_EQ(Played(audio().m_Caidai), 1);
    EXPECT_TRUE(play().m_newBest->activeSelf());
    EXPECT_EQ(play().m_ScoreText->text(), "24");
    EXPECT_EQ(play().m_MaxScoreText->text(), "24");
    Shoot(2, 16);  // beaten again: no second celebration
    EXPECT_EQ(play().MaxSocre(), 56);
    EXPECT_EQ(effects().m_Fireworks, 1);
}

TEST_F(Shots, CoinAfterFifteenMergesAndItsPickUp) {
    // Chains that make 9, then 4, then 1 and 1 merges.
    StoreBoard({{0, {512, 256, 128, 64, 32, 16, 8, 4, 2}}, {1, {16, 8, 4, 2}}, {3, {2}}});
    StartClassic();
    Shoot(0, 2);
    Shoot(1, 2);
    Shoot(3, 2);
    EXPECT_EQ(play().CombineTimes(), 14);
    EXPECT_FALSE(money().State());  // 14 merges: no coin yet
    Shoot(3, 4);
    EXPECT_EQ(play().CombineTimes(), 15);
    ASSERT_TRUE(money().State());
    const int column = money().Array();
    EXPECT_EQ(money().Index(), static_cast<int>(Column(column).size()));

    // A shot elsewhere leaves it; a shot into its column collects it, merge or not.
    const int other = (column + 2) % 5;
    Shoot(other, 512);
    EXPECT_TRUE(money().State());
    const int coins = data().Money();
    Shoot(column, 256);
    EXPECT_FALSE(money().State());
    EXPECT_EQ(data().Money(), coins + 1);
    EXPECT_EQ(play().GetMoney, 1);
    EXPECT_EQ(play().CombineTimes(), 0);
    EXPECT_EQ(Played(audio().m_Money), 1);
}

TEST_F(Shots, ChainCountThroughThePlayService) {
    // A line of four: the weights a pass gives, then the count from the second brick.
    StoreBoard({{0, {2}}, {1, {2}}, {2, {2}}, {3, {2}}});
    StartClassic();
    Brick* b[4];
    for (int c = 0; c < 4; ++c) b[c] = play().BricksDic().at(c)[0];
    const int weights[4] = {1, 2, 2, 1};
    for (int c = 0; c < 4; ++c) b[c]->SetCount(weights[c]);
    play().recursionBrick(b[1], b[1], nullptr);
    EXPECT_EQ(b[1]->m_Count, 3);  // x8
    // A 2 x 2 block: a ring of connectors, each counted once.
    StoreBoard({{0, {2, 2}}, {1, {2, 2}}});
    StartClassic();
    for (int c = 0; c < 2; ++c)
        for (Brick* x : play().BricksDic().at(c)) x->SetCount(2);
    Brick* corner = play().BricksDic().at(0)[0];
    play().recursionBrick(corner, corner, nullptr);
    EXPECT_EQ(corner->m_Count, 5);  // x32
}

TEST_F(Shots, ScorePopupsRiseAndGo) {
    StoreBoard({{0, {4}}});
    StartClassic();
    eng::Node* layer = play().ContentRoot()->parent()->FindDeep("ScorePopups");
    ASSERT_NE(layer, nullptr);
    Shoot(0, 4);  // the new 8 scores as it is applied; its popup rises for a second
    ASSERT_EQ(layer->childCount(), 1u);
    eng::Node* popup = layer->child(0);
    const eng::Text* text = popup->GetComponentInChildren<eng::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "+8");
    Seconds(1);
    EXPECT_EQ(layer->childCount(), 0u);
}

TEST_F(Shots, TheCoinSkipsColumnsOfMoreThanSix) {
    StoreBoard({{0, {2, 4, 8, 16, 32, 64}},
                {1, {2, 4, 8, 16, 32, 64, 128}},
                {2, {4, 8, 16, 32, 64, 128, 256}},
                {3, {2, 4, 8, 16, 32, 64, 128}},
                {4, {4, 8, 16, 32, 64, 128, 256}}});
    StartClassic();
    // Only column 0 (six bricks) qualifies.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(play().RandomMoneyArray(), 0);
}

TEST_F(Shots, CoinColumnDrawEndsWhenEveryColumnIsDeep) {
    // Seven bricks everywhere (no merge possible), the coin due: no column qualifies.
    Columns deep;
    for (int c = 0; c < 5; ++c)
        for (int i = 0; i < 7; ++i) deep[c].push_back(2 << ((c + i * 2) % 12));
    StoreBoard(deep);
    StartClassic();
    EXPECT_EQ(play().RandomMoneyArray(), -1);
}

}  // namespace
