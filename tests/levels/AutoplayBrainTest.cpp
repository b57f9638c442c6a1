// The built-in player's choice of column, on boards where the right shot is plain.
#include "board/AutoplayBrain.h"

#include <gtest/gtest.h>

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

}  // namespace
