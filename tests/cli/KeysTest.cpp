// The game played with keys only, through the script's `key` command: aiming, shooting,
// the first-game tutorial, pausing, and a replay of it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameMode.h"
#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::RunPlinkoro;
using nlohmann::json;

std::vector<std::string> Args(std::vector<std::string> extra = {}) {
    // The ad network off: these runs are about the keys (the video is granted at once).
    std::vector<std::string> a = {"--headless", "--prefs",  ":memory:", "--seed", "3",  "--start",
                                  "classic",    "--script", "-",        "--ads",  "off"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

size_t Height(const json& state, int column) {
    return state["columns"][column].size();
}

TEST(Keys, ANewPlayerPlaysAGameToItsLossWithKeysOnly) {
    // A fresh store: the first classic game opens with the tutorial's guided shot.
    std::string script = "until CourseHandle 30\nkey Space\nuntil StartWait|Handle 30\nstate\n";
    // Then digits pick columns and Enter shoots; with seed 3 these 44 shots fill the board.
    for (int i = 0; i < 44; ++i)
        script += "key " + std::to_string(i * 3 % 5 + 1) +
                  "\nkey Enter\nuntil Handle|ContinueWait|GameOver 30\n";
    // Enter takes the continue offer's focused button, the video, and play goes on.
    script += "state\nwait 1\nkey Enter\nuntil StartWait|GameOver 30\nstate\n";
    const auto r = RunPlinkoro(Args(), script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(Height(r.states[0], 2), 1u) << "the guided shot went up the middle";
    const json& lost = r.states[1];
    EXPECT_EQ(lost["state"], "ContinueWait");
    EXPECT_EQ(lost["panels"], json::array({"Continue"}));
    EXPECT_GT(lost["score"].get<int>(), 0);
    for (int c = 0; c < 5; ++c) EXPECT_GT(Height(lost, c), 0u) << "column " << c;
    EXPECT_EQ(r.states[2]["state"], "StartWait") << "continued";
    EXPECT_EQ(r.states[2]["continues"], 1);
    EXPECT_EQ(r.states[2]["panels"], json::array());
}

TEST(Keys, ArrowsAndDigitsAimTheNextBrick) {
    struct Case {
        const char* keys;
        int column;
    };
    const Case cases[] = {
        {"", 2},  // the next brick waits in the middle
        {"key 1\n", 0},
        {"key 5\n", 4},  // a digit names the column
        {"key Left\n", 1},
        {"key Right\nkey Right\nkey Right\n", 4},  // stops at the edge
        {"key 4\nkey Left\n", 2},
        {"key PadLeft\nkey PadLeft\nkey PadLeft\n", 0},
        {"key 9\n", 2},  // no ninth column
    };
    for (const Case& c : cases) {
        const auto r = RunPlinkoro(Args({"--pref", "COURSE=i:1"}),
                                   std::string("until StartWait 30\n") + c.keys +
                                       "state\nkey Space\nuntil Handle 10\nstate\n");
        ASSERT_EQ(r.status, 0) << c.keys << r.err;
        ASSERT_EQ(r.states.size(), 2u);
        EXPECT_EQ(r.states[0]["next"]["column"], c.column) << c.keys;
        EXPECT_EQ(Height(r.states[1], c.column), 1u) << c.keys;
    }
}

TEST(Keys, EscapeAndTheStartButtonPauseAndGoOn) {
    const auto r = RunPlinkoro(Args({"--pref", "COURSE=i:1"}),
                               "until StartWait 30\nkey 2\nkey Space\nuntil Handle 10\n"
                               "key Escape\nstate\nwait 3\nstate\nkey Space\nkey 5\nstate\n"
                               "key Escape\nuntil Handle 10\nstate\n"
                               "key PadStart\nstate\nkey PadB\nuntil Handle 10\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 6u);
    EXPECT_EQ(r.states[0]["state"], "Pause");
    EXPECT_EQ(r.states[0]["panels"], json::array({"Pause"})) << "the pause panel is up";
    EXPECT_EQ(r.states[1]["downValue"], r.states[0]["downValue"]) << "a paused board stands";
    EXPECT_EQ(r.states[2]["state"], "Pause") << "no shot while paused";
    EXPECT_EQ(r.states[2]["next"]["column"], 2) << "nor aiming";
    EXPECT_EQ(r.states[3]["state"], "Handle");
    EXPECT_EQ(Height(r.states[3], 1), 1u);
    EXPECT_EQ(r.states[4]["state"], "Pause");
    EXPECT_EQ(r.states[5]["state"], "Handle");
    EXPECT_GT(r.states[5]["downValue"].get<double>(), r.states[1]["downValue"].get<double>());
}

TEST(Keys, AKeyedRunReplaysToTheSameState) {
    cli_test::TempDir dir("plinkoro-keys");
    const std::string replay = (dir / "keys.replay").string();
    std::string script = "until StartWait 30\n";
    for (int i = 0; i < 12; ++i)
        script += std::string(i % 2 ? "key Left\n" : "key 5\n") + "key Enter\nwait 1\n";
    script += "key Escape\nwait 1\nkey Escape\nwait 2\n";
    const auto recorded =
        RunPlinkoro(Args({"--pref", "COURSE=i:1", "--record", replay, "--state"}), script);
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_EQ(recorded.states.size(), 1u);
    const auto replayed = RunPlinkoro({"--replay", replay, "--state"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    ASSERT_EQ(replayed.states.size(), 1u);
    EXPECT_EQ(replayed.states[0].dump(), recorded.states[0].dump());
}

TEST(Keys, ALevelTutorialsGuidedShotIsTakenWithTheShootKey) {
    const auto r =
        RunPlinkoro({"--headless", "--prefs", ":memory:", "--start", "level:1", "--script", "-"},
                    "until LevelCourse 30\nstate\nkey 5\nkey Enter\nwait 2\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    // The guide points at the middle column: the key's shot goes there, whatever was aimed.
    EXPECT_EQ(Height(r.states[1], 2), Height(r.states[0], 2) + 1);
    for (int c : {0, 1, 3, 4}) EXPECT_EQ(Height(r.states[1], c), Height(r.states[0], c)) << c;
}

TEST(Keys, EscapeTakesThePanelsWayBack) {
    // From home, each case opens a panel with a click and goes back with Escape or the pad's B.
    struct Case {
        const char* open;
        const char* back;
        json shown;
    };
    const Case cases[] = {
        {"click CoinButton", "key Escape", {"Home", "Purchase"}},
        {"click LevelButton", "key PadB", {"LevelSelect"}},
        {"click Gear\nclick CoinButton", "key Escape", {"Home", "Purchase"}},
    };
    for (const Case& c : cases) {
        const auto r = RunPlinkoro(
            {"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--script", "-", "--ads",
             "off"},
            std::string("wait 4\n") + c.open + "\nwait 1\nstate\n" + c.back + "\nwait 1\nstate\n");
        ASSERT_EQ(r.status, 0) << c.open << r.err;
        ASSERT_EQ(r.states.size(), 2u);
        EXPECT_EQ(r.states[0]["panels"], c.shown) << c.open;
        EXPECT_EQ(r.states[1]["panels"], json::array({"Home"})) << c.open;
    }
    // A lost game: Escape declines the continue offer, then goes home from the result.
    std::string script = "until StartWait 30\n";
    for (int i = 0; i < 44; ++i)
        script += "key " + std::to_string(i * 3 % 5 + 1) +
                  "\nkey Enter\nuntil Handle|ContinueWait|GameOver 30\n";
    script +=
        "wait 1\nstate\nkey Escape\nuntil GameOver 30\nwait 2\nstate\nkey Escape\nwait 2\nstate\n";
    const auto r = RunPlinkoro(Args({"--pref", "COURSE=i:1"}), script);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(r.states[0]["panels"], json::array({"Continue"}));
    EXPECT_EQ(r.states[1]["panels"], json::array({"GameOver"}));
    EXPECT_EQ(r.states[2]["panels"], json::array({"Home"}));
    EXPECT_EQ(r.states[2]["state"], "None");
}

TEST(Keys, TheFocusOnHomeWalksTheModesFirst) {
    // Tab, Tab, Enter: the second mode, hard, with the first game's tutorial done.
    const auto r =
        RunPlinkoro({"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--script", "-"},
                    "wait 4\nkey Tab\nkey Tab\nkey Enter\nuntil StartWait 10\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["mode"], static_cast<int>(GameMode::Hard));
}

TEST(Keys, AnUnknownKeyIsABadLine) {
    const auto r = RunPlinkoro(Args(), "frames 1\nkey F13\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("line 2: key wants a key name"), std::string::npos) << r.err;
}

}  // namespace
