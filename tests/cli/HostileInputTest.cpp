// Scripts and replays that are huge, endless or absurd end promptly with a clear message,
// never in a run that does not stop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::RunPlinkoro;

// The arguments shared by the script tests: preferences in memory, so runs leave nothing for one
// another, and "-" to read the script from standard input. Keep "-" last, because the file check
// below replaces the last element with a path.
const std::vector<std::string> kScript = {
    "--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1",
    "--start",    "classic", "--script", "-"};

// The message is only a fragment to look for in the error output, unlike the exact texts of the
// command line tests.
struct ScriptCase {
    const char* what;
    std::string script;
    const char* message;
};

TEST(HostileInput, ScriptsBeyondTheLimitsAreRefused) {
    // The first count is 2^64 - 1, which fits an unsigned 64-bit number and so must be refused by
    // its range, not by a failed conversion. The long lines are 1 << 20 = 1048576 characters. The
    // last has no newline and holds only spaces, so the length must be checked at the end of input
    // too, and before a blank line is skipped.
    const std::vector<ScriptCase> cases = {
        {"endless frames", "frames 18446744073709551615\nstate\n", "frames wants"},
        {"frames past four months", "frames 300000001\n", "frames wants"},
        {"a huge line", "state\n" + std::string(1 << 20, 'x') + "\n", "longer than"},
        {"a huge last line", std::string(1 << 20, ' '), "longer than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunPlinkoro(kScript, c.script);
        // A refused script exits with 3, as distinct from 2 for a bad command line.
        EXPECT_EQ(r.status, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 300);
    }
    // The same checks hold for a script file.
    cli_test::TempDir dir;
    const std::string file = (dir / "s.txt").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the program opens it.
    std::ofstream(file) << "frames 18446744073709551615\n";
    auto args = kScript;
    args.back() = file;
    EXPECT_EQ(RunPlinkoro(args).status, 3);
}

TEST(HostileInput, AReplayWithoutItsEndPlaysToItsLastInput) {
    cli_test::TempDir dir;
    const std::string replay = (dir / "cut.replay").string();
    struct Case {
        const char* what;
        std::string body;
        int status;
        int frame;  // where the replay stops, when it plays
    };
    // Without an end record the last input sets the length: inputs at 40 and 41 stop the replay at
    // frame 41, and no input at all stops it at 0. In the rows with status 4 the frame is a filler
    // that is never compared.
    const std::vector<Case> cases = {
        {"inputs, no end", "input\n40 down 320 300\n41 up 320 300\n", 0, 41},
        {"nothing after input", "input\n", 0, 0},
        {"an end beyond any run", "input\nend 999999999999\n", 4, 0},
        {"an input beyond any run", "input\n999999999999 down 1 2\n", 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the stream truncates the file, so each case replaces the one before. The header
        // is the same throughout; only the body varies.
        std::ofstream(replay) << "plinkoro-replay 1\nseed 1\nfps 30\n" << c.body;
        auto r = RunPlinkoro({"--replay", replay, "--state"});
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status != 0) continue;
        ASSERT_EQ(r.states.size(), 1u);
        EXPECT_EQ(r.states[0]["frame"], c.frame);
        // A replay without its end still succeeds, but the program has to say so in its error
        // output.
        EXPECT_NE(r.err.find("no end record"), std::string::npos) << r.err;
    }
}

}  // namespace

// Stored values at the limits of their kinds neither wrap nor overflow while a game is
// played on them: they are held in range where they are read and where they grow.
TEST(HostileInput, StoredValuesAtTheLimitsNeverWrap) {
    // 2147483647 is the largest 32-bit int, so adding even 1 would wrap to a negative number.
    // 1073741824 is 2^30, and doubling it once gives 2^31, one too many. 3.4e38 lies just under
    // the largest float, so doubling it gives infinity.
    const std::vector<std::string> extremes = {
        "SCORE=i:2147483647",
        "MAXSCORE=i:2147483647",
        "MONEY=i:2147483647",
        "GETMONEY=i:2147483647",
        "GRADETIMERNEW=i:2147483647",
        "NORMALMAXGAMETIMES=i:2147483647",
        "HARDMAXGAMETIMES=i:2147483647",
        "C_PROCESS_2048=i:2147483647",
        "C_PROCESS_4096=i:2147483647",
        "C_PROCESS_8192=i:2147483647",
        "WATCHCOINVIDEOTIMES=i:2147483647",
        "BOOLCONTINUEGAME=i:2147483647",
        "COINTIME=i:2147483647",
        "C_ISOPENACHIEVE=i:2147483647",
        "GAMELEVEL=i:2147483647",
        "C_HARDUNLOCK=i:2147483647",
        "LEVELCOURSESTEP=i:2147483647",
        "DAY=i:2147483647",
        "BRICKCOUNT=i:2147483647",
        "0=s:1073741824:1073741824",
        "1=s:8192:8192",
        "BRICKNUMDIC=s:2147483647:2147483647:2147483647:2147483647:2147483647:2147483647:"
        "2147483647:2147483647:2147483647:2147483647:2147483647:2147483647:2147483647",
        "DOWNSPEED=f:3.4e38",
        "DOWNVALUE=f:3.4e38",
        "GAMINGTIME=f:3.4e38",
        "C_ItemTimer=f:-3.4e38",
        "C_ItemOldSpeed=f:3.4e38"};
    for (const char* mode : {"resume", "classic", "hard"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> args = {"--headless", "--prefs", ":memory:", "--pref",
                                         "COURSE=i:1", "--start", mode,       "--autoplay",
                                         "--seconds",  "60",      "--state"};
        // Every value needs its own --pref in front of it; the settings add up, so all of them are
        // in force in the same run.
        for (const auto& e : extremes) {
            args.push_back("--pref");
            args.push_back(e);
        }
        const auto r = RunPlinkoro(args);
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        ASSERT_EQ(r.states.size(), 1u);
        const auto& s = r.states[0];
        // Read as 64-bit so that the test itself cannot narrow the number. A wrapped 32-bit
        // counter would show up here as negative.
        EXPECT_GE(s["score"].get<int64_t>(), 0);
        EXPECT_GE(s["best"].get<int64_t>(), 0);
        EXPECT_GE(s["money"].get<int64_t>(), 0);
        EXPECT_GE(s["getMoney"].get<int64_t>(), 0);
        for (const auto& [value, count] : s["mergeCounts"].items())
            EXPECT_GE(count.get<int64_t>(), 0) << value;
    }
}

// A level table edited to the limits (weights whose sum overflows, an endless clock, a
// reward of every coin there is) plays without overflow; the sanitizer build checks it.
TEST(HostileInput, ALevelTableAtTheLimitsPlays) {
    cli_test::TempDir dir;
    std::filesystem::create_directories(dir / "Json");
    // Starts from the real table and changes only chosen fields, so the remaining ones stay valid
    // and the run tests the extremes alone.
    std::ifstream in(std::string(PLINKORO_SOURCE_DIR) + "/data/Json/Level.json");
    nlohmann::json table = nlohmann::json::parse(in);
    for (const char* field : {"N2", "N4", "N8", "N16", "N32", "N64", "N128", "N256", "N512",
                              "N1024", "N2048", "N4096", "N8192", "Reward", "Speedlevel"})
        table["Data"][0][field] = 2147483647;
    table["Data"][0]["Time"] = 3.4e38;
    table["Data"][1]["Time"] = -3.4e38;
    // Spelled as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied; the result is the smallest int.
    table["Data"][1]["Reward"] = -2147483647 - 1;
    std::ofstream((dir / "Json" / "Level.json").string()) << table.dump();
    for (const char* level : {"level:1", "level:2"}) {
        SCOPED_TRACE(level);
        // The stored money is 647 below the largest int, so a reward above that would wrap if it
        // were simply added.
        const auto r = RunPlinkoro(
            {"--headless", "--prefs", ":memory:", "--data", dir.path().string(), "--pref",
             "COURSE=i:1", "--pref", "LEVELCOURSE=i:100", "--pref", "C_HARDUNLOCK=i:100", "--pref",
             "MONEY=i:2147483000", "--start", level, "--autoplay", "--seconds", "120", "--state"});
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        ASSERT_EQ(r.states.size(), 1u);
        EXPECT_GE(r.states[0]["money"].get<int64_t>(), 0);
        // Both starts must really be level games, which report mode 2; otherwise the edited table
        // would go untested.
        EXPECT_EQ(r.states[0]["mode"], 2);
    }
}
