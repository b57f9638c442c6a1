// The built-in player's choice of column, on boards where the right shot is plain.
#include "board/AutoplayBrain.h"

#include <gtest/gtest.h>

#include <random>

#include "board/Missiontype.h"

namespace {

AutoplayView View(MergeRules::Board board, int next) {
    AutoplayView v;
    v.state.board = std::move(board);
    v.next = next;
    for (int n : {2, 4, 8, 16, 32, 64}) v.draws.emplace_back(n, 100);
    return v;
}

TEST(AutoplayBrain, ShootsWhereTheBrickChains) {
    // 8 over 4 in column 2: a 4 there chains into a 16.
    AutoplayView v = View({{{2}, {16}, {8, 4}, {32}, {2}}}, 4);
    AutoplayBrain brain;
    EXPECT_EQ(brain.Choose(v).column, 2);
}

TEST(AutoplayBrain, KeepsAwayFromTheFailLine) {
    // Column 0 is one brick from the line; the 64 matches nothing, so anywhere else is better.
    AutoplayView v = View({{{2, 4, 8, 16, 32, 2, 4}, {}, {}, {}, {}}}, 64);
    AutoplayBrain brain;
    const auto c = brain.Choose(v);
    EXPECT_NE(c.column, 0);
    EXPECT_FALSE(c.loses);
}

TEST(AutoplayBrain, TakesTheShotThatWinsTheMission) {
    // Position mission: 16 at (4, 0). An 8 into column 4 merges with its 8.
    AutoplayView v = View({{{4}, {2}, {4}, {2}, {8}}}, 8);
    v.mission.type = static_cast<int>(Missiontype::Position);
    v.mission.pairs = {{4, 16}};
    AutoplayBrain brain;
    const auto c = brain.Choose(v);
    EXPECT_EQ(c.column, 4);
    EXPECT_TRUE(c.wins);
}

TEST(AutoplayBrain, MissionProgressCountsWhatTheBoardHolds) {
    MergeRules::SimState s;
    s.board = {{{64}, {32}, {64}, {}, {}}};
    AutoplayMission exist{static_cast<int>(Missiontype::Existnum), {{64, 2}}};
    EXPECT_TRUE(AutoplayBrain::MissionMet(s, exist));
    exist.pairs = {{64, 3}};
    EXPECT_FALSE(AutoplayBrain::MissionMet(s, exist));
    const double p = AutoplayBrain::MissionProgress(s, exist);
    EXPECT_GT(p, 0.5);
    EXPECT_LT(p, 1.0);

    AutoplayMission merge{static_cast<int>(Missiontype::Mergenum), {{64, 1}}};
    EXPECT_FALSE(AutoplayBrain::MissionMet(s, merge));
    s.produced[MergeRules::ValueIndex(64)] = 1;
    EXPECT_TRUE(AutoplayBrain::MissionMet(s, merge));
}

TEST(AutoplayBrain, SameViewSameChoice) {
    AutoplayView v = View({{{2, 8}, {16, 4}, {8}, {32, 2}, {4}}}, 2);
    AutoplayBrain a, b;
    EXPECT_EQ(a.Choose(v).column, b.Choose(v).column);
    EXPECT_EQ(a.Choose(v).value, b.Choose(v).value);
}

TEST(AutoplayBrain, EveryColumnLostStillAimsSomewhere) {
    AutoplayView v = View({{{2, 4, 2, 4, 2, 4, 2},
                            {4, 2, 4, 2, 4, 2, 4},
                            {2, 4, 2, 4, 2, 4, 2},
                            {4, 2, 4, 2, 4, 2, 4},
                            {2, 4, 2, 4, 2, 4, 8}}},
                          64);
    AutoplayBrain brain;
    const auto c = brain.Choose(v);
    EXPECT_TRUE(c.loses);
    EXPECT_GE(c.column, 0);
    EXPECT_LE(c.column, 4);
}

// The choice worked out the plain way: every shot of both looks played on its own board and
// every board weighed whole. The brain takes shortcuts past most of that; its value must come
// out the same to the last bit.
AutoplayBrain::Choice PlainChoice(const AutoplayView& v) {
    constexpr double kLost = -1e9;
    AutoplayBrain brain;
    const auto lost = [](const MergeRules::SimState& s, float sink) {
        int tallest = 0;
        for (const auto& col : s.board) tallest = std::max(tallest, static_cast<int>(col.size()));
        return s.downValue + sink + AutoplayBrain::kBrickSize * static_cast<float>(tallest) >=
               AutoplayBrain::kFailDepth;
    };
    double total = 0;
    for (const auto& d : v.draws) total += d.Per;
    AutoplayBrain::Choice best;
    best.value = -1e300;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        MergeRules::SimState first = v.state;
        const float sink =
            MergeRules::SimulateShot(first, c, v.next, v.params).animSeconds * v.downSpeed * 6;
        double value = kLost;
        if (!lost(first, sink)) {
            const double now = brain.Evaluate(first, v, sink);
            first.downValue += sink;
            double expected = 0;
            for (const auto& d : v.draws) {
                double answer = kLost;
                for (int c2 = 0; c2 < MergeRules::kColumnCount; ++c2) {
                    MergeRules::SimState second = first;
                    const float sink2 =
                        MergeRules::SimulateShot(second, c2, d.Value, v.params).animSeconds *
                        v.downSpeed * 6;
                    answer = std::max(
                        answer, lost(second, sink2) ? kLost : brain.Evaluate(second, v, sink2));
                }
                expected += answer * d.Per;
            }
            value = 0.3 * now + 0.7 * (expected / total);
        }
        if (value > best.value) {
            best.value = value;
            best.column = c;
        }
    }
    return best;
}

TEST(AutoplayBrain, ShortcutsWeighAsThePlayedShots) {
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int boards = 0;
    while (boards < 400) {
        // A settled board, as one between shots is: no two equal bricks side by side.
        MergeRules::Board board;
        for (auto& col : board) {
            col.resize(static_cast<size_t>(pick(6)));
            for (int& n : col) n = 2 << pick(7);
        }
        bool settled = true;
        for (int c = 0; c < MergeRules::kColumnCount; ++c)
            for (size_t i = 0; i < board[c].size(); ++i) {
                const int n = board[c][i];
                if (i + 1 < board[c].size() && board[c][i + 1] == n) settled = false;
                if (c + 1 < MergeRules::kColumnCount && i < board[c + 1].size() &&
                    board[c + 1][i] == n)
                    settled = false;
            }
        if (!settled) continue;
        ++boards;
        AutoplayView v = View(board, 2 << pick(6));
        v.state.downValue = static_cast<float>(pick(300)) * 0.37f;
        v.downSpeed = 1.5f + static_cast<float>(pick(8)) * 0.3f;
        AutoplayBrain brain;
        const AutoplayBrain::Choice got = brain.Choose(v);
        const AutoplayBrain::Choice want = PlainChoice(v);
        ASSERT_EQ(got.value, want.value) << "board " << boards;
        ASSERT_EQ(got.column, want.column) << "board " << boards;
    }
}

// Boards where an answer's doubles merge on up the column or across, one pass after another:
// stopped by an equal brick beside, by the top of the column, by the highest number, by a brick
// beside that leaves a column closing up behind it, and near the fail line, where the terms no
// longer add exactly.
TEST(AutoplayBrain, ChainsUpAColumnWeighAsThePlayedShots) {
    const MergeRules::Board boards[] = {
        {{{64, 32, 16, 8}, {4}, {}, {8, 2}, {}}},
        {{{32, 16, 8}, {2, 32}, {}, {16}, {4, 2}}},
        {{{8, 4}, {16, 8, 4, 2}, {64, 16, 8, 4}, {}, {2}}},
        {{{8192, 4096, 2048}, {1024, 512}, {}, {}, {}}},
        {{{256, 128, 64, 32, 16}, {2, 4, 8, 16, 32}, {64, 32, 16, 8}, {8}, {}}},
        {{{16, 8}, {4, 16}, {2}, {32, 16, 2}, {8}}},
    };
    for (size_t b = 0; b < std::size(boards); ++b)
        for (const int next : {2, 4, 8, 16, 2048})
            for (const float downValue : {0.0f, 61.3f, 140.0f}) {
                AutoplayView v = View(boards[b], next);
                v.draws.emplace_back(2048, 10);
                v.state.downValue = downValue;
                AutoplayBrain brain;
                const AutoplayBrain::Choice got = brain.Choose(v);
                const AutoplayBrain::Choice want = PlainChoice(v);
                ASSERT_EQ(got.value, want.value)
                    << "board " << b << ", next " << next << ", sunk " << downValue;
                ASSERT_EQ(got.column, want.column)
                    << "board " << b << ", next " << next << ", sunk " << downValue;
            }
}

}  // namespace
