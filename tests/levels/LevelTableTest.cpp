// The shipped level table: its form, the boards of the three tutorial levels, and that the
// built-in player wins every level.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "board/MergeRules.h"
#include "tools/levelcheck/LevelRules.h"

namespace {

const std::string kTable = PLINKORO_SOURCE_DIR "/data/Json/Level.json";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const levelcheck::TableCheck& Shipped() {
    static const levelcheck::TableCheck table = levelcheck::CheckTable(ReadAll(kTable), 100);
    return table;
}

const levelcheck::Level& LevelRow(int n) {
    for (const auto& l : Shipped().levels)
        if (l.level == n) return l;
    static const levelcheck::Level none;
    ADD_FAILURE() << "no level " << n;
    return none;
}

MergeRules::SimState StartOf(const levelcheck::Level& l) {
    MergeRules::SimState s;
    for (int c = 0; c < 5; ++c) s.board[c] = l.columns[c];
    return s;
}

int Count(const MergeRules::Board& b, int n) {
    int k = 0;
    for (const auto& col : b)
        for (int v : col) k += v == n;
    return k;
}

TEST(LevelTable, EveryRowIsWellFormed) {
    const auto& t = Shipped();
    for (const auto& e : t.errors) ADD_FAILURE() << e;
    EXPECT_EQ(t.levels.size(), 100u);
}

TEST(LevelTable, RulesCatchBrokenRows) {
    const std::string good =
        R"({"Level": 1, "Speedlevel": 1, "N2": 10, "N4": 0, "N8": 0, "N16": 0, "N32": 0,
            "N64": 0, "N128": 0, "N256": 0, "N512": 0, "N1024": 0, "N2048": 0, "N4096": 0,
            "N8192": 0, "Picture": "2,4", "Time": 60, "type": 2, "detail": "8,1",
            "Reward": 5})";
    auto table = [](const std::string& row) { return R"({"Data": [)" + row + "]}"; };
    EXPECT_TRUE(levelcheck::CheckTable(table(good), 1).errors.empty());

    struct Case {
        const char* what;
        std::string from, to;
    };
    const Case cases[] = {
        {"empty picture", R"("Picture": "2,4")", R"("Picture": "")"},
        {"empty detail", R"("detail": "8,1")", R"("detail": "")"},
        {"not a power of two", R"("Picture": "2,4")", R"("Picture": "2,6")"},
        {"above 8192", R"("detail": "8,1")", R"("detail": "16384,1")"},
        {"odd pairs", R"("detail": "8,1")", R"("detail": "8,1,16")"},
        {"zero count", R"("detail": "8,1")", R"("detail": "8,0")"},
        {"no weights", R"("N2": 10)", R"("N2": 0)"},
        {"no time", R"("Time": 60)", R"("Time": 0)"},
        {"bad speed", R"("Speedlevel": 1)", R"("Speedlevel": 5)"},
        {"bad kind", R"("type": 2)", R"("type": 4)"},
        {"board not at rest", R"("Picture": "2,4")", R"("Picture": "2,2")"},
        {"met at start", R"("type": 2, "detail": "8,1")", R"("type": 3, "detail": "4,1")"},
    };
    for (const auto& c : cases) {
        std::string row = good;
        const auto at = row.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        row.replace(at, c.from.size(), c.to);
        EXPECT_FALSE(levelcheck::CheckTable(table(row), 1).errors.empty()) << c.what;
    }
    EXPECT_FALSE(levelcheck::CheckTable(table(good + "," + good), 1).errors.empty())
        << "a level twice";
    EXPECT_FALSE(levelcheck::CheckTable(table(good), 2).errors.empty()) << "a missing level";
}

// The guided shots of the level tutorials, played with the game's own resolution rules.
TEST(LevelTable, LevelOneTutorialShotsChainIntoColumnTwo) {
    const auto& l = LevelRow(1);
    ASSERT_EQ(l.type, 2);
    auto s = StartOf(l);
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 4).merges, 0);
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 4).merges, 1);  // 4 + 4 = 8
    // The 8 meets the 8, and the 16 it makes meets the 16 at the top.
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 8).merges, 2);
    EXPECT_EQ(s.board[2], (std::vector<int>{32}));
    // The mission is still open, so the help tips follow the third shot.
    for (const auto& [n, count] : l.mission)
        EXPECT_LT(s.produced[MergeRules::ValueIndex(n)], count);
}

TEST(LevelTable, LevelThreeTutorialShowsOneOfTwoBricksToKeep) {
    const auto& l = LevelRow(3);
    ASSERT_EQ(l.type, 3);  // "must exist"
    auto s = StartOf(l);
    MergeRules::SimulateShot(s, 2, 16);
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 16).merges, 1);
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 32).merges, 2);  // 32 + 32, then 64 + 64
    ASSERT_EQ(l.mission.size(), 1u);
    const auto [number, count] = l.mission[0];
    EXPECT_EQ(s.board[2].front(), number);
    EXPECT_EQ(Count(s.board, number), count - 1);
}

TEST(LevelTable, LevelFiveTutorialBuildsOnTheMarkedCell) {
    const auto& l = LevelRow(5);
    ASSERT_EQ(l.type, 1);  // position
    auto s = StartOf(l);
    MergeRules::SimulateShot(s, 2, 32);
    EXPECT_EQ(MergeRules::SimulateShot(s, 2, 32).merges, 1);
    // The 64 goes into column 3 beside the 64 of column 2; the brick in the column of the
    // last shot stays, so the 128 is made at (3, 0).
    EXPECT_EQ(MergeRules::SimulateShot(s, 3, 64).merges, 1);
    EXPECT_TRUE(s.board[2].empty());
    ASSERT_FALSE(s.board[3].empty());
    EXPECT_EQ(s.board[3][0], 128);
    int cells = 0;
    for (const auto& [slot, n] : l.mission) {
        if (n == 0) continue;
        ++cells;
        EXPECT_EQ(slot, 3) << "the marked cell is (3, 0)";
        EXPECT_EQ(n, 256);
    }
    EXPECT_EQ(cells, 1);
}

// Every level is won by the built-in player at least once, through the real program.
TEST(LevelTable, BuiltInPlayerWinsEveryLevel) {
    const std::string cmd = std::string("'") + PLINKORO_TEST_BIN_DIR "/levelcheck' --table '" +
                            kTable + "' --tries 8 --plinkoro '" +
                            PLINKORO_TEST_BIN_DIR "/plinkoro'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

}  // namespace
