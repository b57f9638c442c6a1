// The rules of one resolution pass, checked on the numbers alone.
#include "board/MergeRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <string>

using namespace MergeRules;

namespace {

Board Make(std::initializer_list<std::vector<int>> cols) {
    Board b;
    int c = 0;
    for (const auto& col : cols) b[c++] = col;
    return b;
}

struct GroupCase {
    std::string name;
    Board board;
    int lastColumn;
    Slot centre;
    int multiplier;  // 2^weight of the centre
};
// Failure messages name the case, not its bytes.
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class GroupShapes : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupShapes, OneCentreWithItsMultiplier) {
    const GroupCase& g = GetParam();
    PassPlan plan;
    ResolvePass(g.board, g.lastColumn, plan);
    ASSERT_FALSE(plan.overLimit);
    ASSERT_EQ(plan.centres, 1);
    const BrickPlan& centre = plan.bricks[g.centre.column][g.centre.index];
    EXPECT_EQ(centre.action, Action::Centre);
    EXPECT_EQ(1 << centre.weight, g.multiplier);
    // Every other brick of the group moves; nothing else does anything.
    for (int c = 0; c < kColumnCount; ++c)
        for (size_t i = 0; i < g.board[c].size(); ++i) {
            if (c == g.centre.column && static_cast<int>(i) == g.centre.index) continue;
            const bool inGroup = g.board[c][i] == 2;
            EXPECT_EQ(plan.bricks[c][i].action, inGroup ? Action::Move : Action::Rest)
                << "column " << c << " index " << i;
        }
}

// Fillers (64, 128, ...) only hold places so that a shape can sit below the top row.
INSTANTIATE_TEST_SUITE_P(
    Merge, GroupShapes,
    ::testing::Values(
        GroupCase{"PairSideBySideLastRight", Make({{}, {2}, {2}}), 2, {2, 0}, 2},
        GroupCase{"PairSideBySideLastLeft", Make({{}, {2}, {2}}), 1, {1, 0}, 2},
        GroupCase{"PairSideBySideLastFarRight", Make({{}, {2}, {2}, {}}), 4, {2, 0}, 2},
        GroupCase{"PairSideBySideLastFarLeft", Make({{}, {2}, {2}}), 0, {1, 0}, 2},
        GroupCase{"PairStackedUpperStays", Make({{64, 2, 2}}), 0, {0, 1}, 2},
        GroupCase{"ThreeInARowLastRight", Make({{}, {2}, {2}, {2}}), 3, {2, 0}, 4},
        GroupCase{"ThreeInARowLastLeft", Make({{}, {2}, {2}, {2}}), 0, {2, 0}, 4},
        GroupCase{"ThreeStacked", Make({{2, 2, 2}}), 0, {0, 1}, 4},
        GroupCase{"LOfThree", Make({{2, 2}, {2}}), 1, {0, 0}, 4},
        GroupCase{"LineOfFourAcrossLastRight", Make({{2}, {2}, {2}, {2}}), 3, {2, 0}, 8},
        GroupCase{"LineOfFourAcrossLastLeft", Make({{2}, {2}, {2}, {2}}), 0, {1, 0}, 8},
        GroupCase{"LineOfFourDown", Make({{2, 2, 2, 2}}), 0, {0, 1}, 8},
        GroupCase{"LineOfFiveAcross", Make({{2}, {2}, {2}, {2}, {2}}), 4, {3, 0}, 16},
        GroupCase{"LineOfFiveDown", Make({{2, 2, 2, 2, 2}}), 0, {0, 1}, 16},
        GroupCase{"TOfFour", Make({{}, {2}, {2, 2}, {2}}), 2, {2, 0}, 8},
        GroupCase{"PlusOfFive", Make({{}, {64, 2}, {2, 2, 2}, {128, 2}}), 2, {2, 1}, 16},
        // Rings of connectors: each brick counts once in the centre's chain count.
        GroupCase{"Block2x2", Make({{2, 2}, {2, 2}}), 1, {0, 0}, 32},
        GroupCase{"Block2Wide3Tall", Make({{2, 2, 2}, {2, 2, 2}}), 1, {1, 1}, 256},
        GroupCase{"Block2Wide3TallLastLeft", Make({{2, 2, 2}, {2, 2, 2}}), 0, {0, 1}, 256},
        GroupCase{"Block3Wide2Tall", Make({{2, 2}, {2, 2}, {2, 2}}), 2, {1, 0}, 256}),
    [](const auto& info) { return info.param.name; });

TEST(MergeRules, NumbersThatNeverMerge) {
    PassPlan plan;
    // Bonus markers side by side, different numbers, zeros.
    ResolvePass(Make({{-1}, {-1}, {0}, {0}, {4}}), 0, plan);
    EXPECT_FALSE(plan.changed());
    EXPECT_EQ(plan.maxNumber, 4);
}

TEST(MergeRules, EveryColumnOverTheLimitIsMarkedOnce) {
    PassPlan plan;
    ResolvePass(Make({{2, 16384, 32768}, {4}, {8, 2}, {32768}, {}}), 0, plan);
    EXPECT_TRUE(plan.overLimit);
    EXPECT_EQ(plan.markIndex, (std::array<int, 5>{1, -1, -1, 0, -1}));
    EXPECT_FALSE(plan.changed());  // no weights on an over-limit pass
}

TEST(MergeRules, AppliedNumberAndItsScore) {
    EXPECT_EQ(AppliedNumber(4, 2), 16);
    EXPECT_EQ(AppliedNumber(8192, 1), 16384);
    EXPECT_EQ(AppliedNumber(2, 0), 2);
    EXPECT_EQ(AppliedNumber(-1, 3), -1);
    // A huge chain is held at the ceiling instead of overflowing.
    EXPECT_EQ(AppliedNumber(2, 60), kNumberCeiling);
    EXPECT_EQ(MergeScore(4096), 4096);
    EXPECT_EQ(MergeScore(16384), 20000);
    EXPECT_FLOAT_EQ(MergePushBack(8, 6), 18);
    EXPECT_FLOAT_EQ(MergePushBack(2048, 6), 66);
    EXPECT_FLOAT_EQ(MergePushBack(16384, 6), 84);
    EXPECT_EQ(ValueIndex(2), 0);
    EXPECT_EQ(ValueIndex(8192), 12);
    EXPECT_EQ(ValueIndex(3), -1);
    EXPECT_EQ(ValueIndex(16384), -1);
}

TEST(MergeRules, WorkedExampleShotToRest) {
    SimState s;
    s.board = Make({{}, {}, {8, 4}});
    s.downValue = 100;
    const ShotOutcome out = SimulateShot(s, 2, 4);
    EXPECT_EQ(s.board[2], (std::vector<int>{16}));
    EXPECT_EQ(out.scoreGained, 24);
    EXPECT_EQ(out.merges, 2);
    EXPECT_EQ(out.passes, 2);
    EXPECT_FLOAT_EQ(s.downValue, 100 - 12 - 18 - 24);
    EXPECT_EQ(s.produced[ValueIndex(8)], 1);
    EXPECT_EQ(s.produced[ValueIndex(16)], 1);
    EXPECT_EQ(out.maxNumber, 16);
}

TEST(MergeRules, ThreeThousandTwentyFoursThenTheBonus) {
    SimState s;
    s.board = Make({{}, {1024}, {1024}, {}});
    ShotOutcome out = SimulateShot(s, 3, 1024);
    EXPECT_EQ(s.board[2], (std::vector<int>{4096}));
    EXPECT_EQ(out.scoreGained, 4096);
    EXPECT_FALSE(out.bonus);

    // 8192 + 8192 makes 16 384: scores 20 000, then every brick but the marker sinks away.
    s = {};
    s.board = Make({{2, 4}, {8192, 8}, {}, {-1}, {16}});
    s.downValue = 200;
    out = SimulateShot(s, 2, 8192);
    EXPECT_TRUE(out.bonus);
    EXPECT_EQ(out.scoreGained, 20000);
    EXPECT_EQ(s.board, Make({{}, {}, {-1}, {-1}, {}}));  // the shot column keeps the merge
    EXPECT_FLOAT_EQ(s.downValue, 0);
}

TEST(MergeRules, CrowdedBoardEnds) {
    // Sixty equal bricks: rings everywhere; the pass ends and yields a single centre group
    // per connected ring structure.
    Board b;
    for (auto& col : b) col.assign(12, 2);
    PassPlan plan;
    ResolvePass(b, 2, plan);
    EXPECT_TRUE(plan.changed());
    EXPECT_GE(plan.centres, 1);
    SimState s;
    s.board = b;
    s.board[2].pop_back();
    const ShotOutcome out = SimulateShot(s, 2, 2);
    EXPECT_GE(out.merges, 1);
}

// The shot simulation looks only at the bricks a pass can have changed. Played against
// whole-board passes on many random boards, it must end on the same board and score. The
// bonus clear-out is left to the tests above: `bonus` says the board reached it.
Board SettleByWholePasses(Board b, int column, int& score, bool& bonus) {
    PassPlan plan;
    for (;;) {
        ResolvePass(b, column, plan);
        bonus = plan.overLimit;
        if (plan.overLimit || !plan.changed()) return b;
        for (int c = 0; c < kColumnCount; ++c) {
            std::vector<int> kept;
            for (size_t i = 0; i < b[c].size(); ++i) {
                const BrickPlan& p = plan.bricks[c][i];
                if (p.action == Action::Move) continue;
                int n = b[c][i];
                if (p.action == Action::Centre) {
                    const int grown = AppliedNumber(n, p.weight);
                    if (grown != n) score += MergeScore(grown);
                    n = grown;
                }
                kept.push_back(n);
            }
            b[c] = kept;
        }
    }
}

TEST(MergeRules, ShotSimulationAgreesWithWholeBoardPasses) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3000; ++round) {
        SimState s;
        for (auto& col : s.board) {
            col.resize(next(7));
            for (int& n : col) n = 2 << next(5);  // 2..32: many equal neighbours
        }
        int expectedScore = 0;
        bool bonus = false;
        s.board = SettleByWholePasses(s.board, 2, expectedScore, bonus);
        if (bonus) continue;
        // The same shots on a grid kept from shot to shot, as the built-in player plays them:
        // known to be settled, each of its passes looks only at what the last one changed.
        GridState grid;
        grid.Load(s, 2);
        ASSERT_TRUE(grid.CheckSettled());
        PassScratch scratch;
        // A few shots in a row, each onto the board the last one left.
        for (int shot = 0; shot < 6; ++shot) {
            const int column = static_cast<int>(next(kColumnCount));
            const int value = 2 << next(5);
            Board expected = s.board;
            expected[column].push_back(value);
            int gained = 0;
            expected = SettleByWholePasses(expected, column, gained, bonus);
            if (bonus) break;
            int highest = 0;
            for (const auto& col : expected)
                for (const int n : col) highest = std::max(highest, n);
            const ShotOutcome out = SimulateShot(s, column, value);
            ASSERT_EQ(s.board, expected) << "round " << round << ", shot " << shot;
            ASSERT_EQ(out.scoreGained, gained) << "round " << round << ", shot " << shot;
            ASSERT_EQ(out.maxNumber, highest) << "round " << round << ", shot " << shot;

            const ShotOutcome kept = SimulateShot(grid, column, value, {}, scratch);
            SimState stored;
            grid.Store(stored);
            ASSERT_EQ(stored.board, expected) << "round " << round << ", shot " << shot;
            ASSERT_EQ(kept.scoreGained, gained) << "round " << round << ", shot " << shot;
            ASSERT_EQ(kept.maxNumber, highest) << "round " << round << ", shot " << shot;
            ASSERT_TRUE(grid.settled);
            ASSERT_EQ(grid.highest, highest) << "round " << round << ", shot " << shot;
        }
    }
}

}  // namespace
