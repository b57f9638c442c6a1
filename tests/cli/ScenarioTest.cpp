// Scenarios played through the real program: the command line, scripts, state lines,
// replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::RunPlinkoro;
using nlohmann::json;

// A fresh classic game whose first-game tutorial is done.
// The ad network off: these runs are about the board, and no ad comes between.
const std::vector<std::string> kClassic = {
    "--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--seed", "7",
    "--start",    "classic", "--script", "-",      "--ads",      "off"};

// Copies column `c` out of a state line as plain ints, so a failed EXPECT_EQ prints the whole
// column. The state is const, and nlohmann's const operator[] does not add a missing key:
// "columns" has to be there already.
std::vector<int> Column(const json& state, int c) {
    return state["columns"][c].get<std::vector<int>>();
}

// Plays `replay` back headless: it must end in the state line the recorded run printed.
void ExpectReplayEndsAsRecorded(const std::string& replay, const cli_test::Result& recorded) {
    // Seed, store and input are not passed again, so they have to come from the replay file.
    // `--seed` next to `--replay` is a command-line error anyway, as BadArgumentsAreRefused shows.
    auto replayed = RunPlinkoro({"--replay", replay, "--state"});
    // A failed ASSERT returns from this helper only, and the calling test goes on after it.
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    ASSERT_EQ(replayed.states.size(), 1u);
    // Comparing the dumped text makes every field count, "frame" and "time" included. The caller
    // must have asserted that `recorded` holds a state line, since index 0 is not checked here.
    EXPECT_EQ(replayed.states[0].dump(), recorded.states[0].dump());
}

TEST(Cli, HelpDocumentsOptionsAndScriptCommands) {
    const auto r = RunPlinkoro({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* word :
         {"--headless",   "--seed",   "--prefs",  "--pref",   "--data",    "--save-dir",
          "--lang",       "--window", "--start",  "--frames", "--seconds", "--autoplay",
          "--script",     "--state",  "--record", "--replay", "--version", "until STATE",
          "shoot COLUMN", "event E",  "key NAME"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST(Cli, VersionNamesTheProgram) {
    const auto r = RunPlinkoro({"--version"});
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so an extra line or a missing newline fails too. The version
    // macro is a string literal, joined to its neighbours at compile time.
    EXPECT_EQ(r.out, "plinkoro " PLINKORO_VERSION "\n");
}

TEST(Cli, BadArgumentsAreRefused) {
    // Each inner list is a run of its own. The cases cover values that do not parse, values out of
    // range, unknown names and types, a missing value, and two options that exclude each other.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames", "ten"},
        {"--seed", "-1"},
        {"--pref", "MONEY=x:1"},
        {"--pref", "MONEY"},
        {"--pref", "MONEY=i:1.5"},
        {"--start", "level:0"},
        {"--start", "endless"},
        {"--lang", "fr"},
        {"--window", "1080"},
        {"--window", "0x1920"},
        {"--window", "1080x-5"},
        {"--seconds", "-3"},
        {"--bogus"},
        {"--script"},
        {"--replay", "x", "--seed", "2"},
    };
    for (const auto& args : bad) {
        const auto r = RunPlinkoro(args);
        // Status 2 is kept for the command line. A script that fails ends with 3 and a replay that
        // cannot be read with 4, as the tests below expect.
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_NE(r.err.find("plinkoro:"), std::string::npos) << args[0];
    }
}

TEST(Cli, BadScriptLineStopsWithItsNumber) {
    auto args = kClassic;
    const auto r = RunPlinkoro(args, "frames 3\n# a comment\n\nshoot 7\nstate\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_TRUE(r.states.empty()) << "nothing after the bad line runs";
}

TEST(Cli, UntilThatNeverComesFails) {
    // A fresh game is not lost within the limit of 2, so the wait runs out. The error lists the
    // two states in another order than the script does, so the text searched for below is not a
    // copy of the script's.
    const auto r = RunPlinkoro(kClassic, "until GameOver|ContinueWait 2\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("ContinueWait|GameOver not reached"), std::string::npos) << r.err;
    // An empty or unknown name after the bar fails the script although "Handle" before it is a
    // valid state.
    EXPECT_EQ(RunPlinkoro(kClassic, "until Handle|\n").status, 3);
    EXPECT_EQ(RunPlinkoro(kClassic, "until Handle|Bogus\n").status, 3);
}

TEST(Cli, StateLineHoldsEveryField) {
    // Either state ends the wait. The check on "state" below pins down which of them a fresh
    // classic game stops in.
    const auto r = RunPlinkoro(kClassic, "until Handle|StartWait 30\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    const json& s = r.states[0];
    for (const char* key :
         {"frame", "time",     "state",        "mode",        "level",     "score",  "best",
          "money", "getMoney", "continues",    "gameTime",    "downValue", "boardY", "columns",
          "next",  "coin",     "combineTimes", "mergeCounts", "win",       "panels"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["state"], "StartWait");
    EXPECT_EQ(s["mode"], 0);
    ASSERT_EQ(s["columns"].size(), 5u);
    EXPECT_TRUE(s["next"].contains("column"));
    EXPECT_TRUE(s["next"].contains("value"));
    for (const char* key : {"shown", "column", "index"}) EXPECT_TRUE(s["coin"].contains(key));
    EXPECT_EQ(s["mergeCounts"].size(), 13u);
    EXPECT_TRUE(s["panels"].is_array());
}

TEST(Cli, PrefsAreInTheStoreBeforeStartUp) {
    // No game is started here, so money and level can only come from the two `--pref` values. The
    // "i:" in front of each marks an integer.
    const auto r = RunPlinkoro({"--headless", "--prefs", ":memory:", "--pref", "MONEY=i:42",
                                "--pref", "GAMELEVEL=i:7", "--frames", "2", "--state"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["money"], 42);
    EXPECT_EQ(r.states[0]["level"], 7);
    // The frame limit is exact: the state line printed at the end counts two frames, not one more
    // or less.
    EXPECT_EQ(r.states[0]["frame"], 2);
}

TEST(Cli, AWindowedRunEndsAtItsLimitToo) {
    // The desktop backend on SDL's dummy video driver: a window nobody sees.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The variables are set in the test's own process. The child gets them through fork, and execv
    // keeps the environment, so they must be set before RunPlinkoro. They also stay set for later
    // tests in this process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto r = RunPlinkoro({"--prefs", ":memory:", "--frames", "10", "--state"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["frame"], 10);
}

TEST(Cli, AWindowOpenedWithNothingAskedShowsHomeOrTheResumePrompt) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The loading screen first, whatever is stored.
    auto r = RunPlinkoro({"--prefs", ":memory:", "--frames", "30", "--state"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    // After 30 frames loading is still going on, and it does not appear in the list of panels.
    EXPECT_EQ(r.states[0]["panels"], nlohmann::json::array());
    // Nothing stored: the home panel, no game.
    r = RunPlinkoro({"--prefs", ":memory:", "--pref", "COURSE=i:1", "--frames", "120", "--state",
                     "--ads", "off"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["state"], "None");
    EXPECT_EQ(r.states[0]["panels"], nlohmann::json::array({"Home"}));
    // A game left in the middle waits behind the prompt, as it was.
    r = RunPlinkoro({"--prefs", ":memory:", "--pref", "COURSE=i:1", "--pref", "GAMEMODE=i:0",
                     "--pref", "BRICKCOUNT=i:2", "--pref", "0=s:64:8", "--pref", "SCORE=i:77",
                     "--frames", "120", "--state"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["state"], "Pause");
    EXPECT_EQ(r.states[0]["panels"], nlohmann::json::array({"Pop"}));
    // The value stored under "0" is column 0 with its bricks joined by colons: "64:8" comes back
    // as 64, then 8. BRICKCOUNT=2 in the same store agrees with that.
    EXPECT_EQ(Column(r.states[0], 0), (std::vector<int>{64, 8}));
    EXPECT_EQ(r.states[0]["score"], 77);
}

TEST(Cli, AShotLandsInItsColumn) {
    // Every column gets a new process with the same seed and an in-memory store, so no brick of an
    // earlier shot can be on the board.
    for (int column = 0; column < 5; ++column) {
        const auto r =
            RunPlinkoro(kClassic, "until StartWait 30\nstate\nshoot " + std::to_string(column) +
                                      "\nuntil Handle 10\nstate\n");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.states.size(), 2u);
        // "next" in the first state line is the brick about to be shot. Its value is read before
        // the shot, to be looked for in the column afterwards.
        const int shot = r.states[0]["next"]["value"];
        EXPECT_GT(shot, 0);
        // All five columns are checked, not just the target: with `column` at 3, column 3 must
        // hold exactly the shot brick and the other four must stay empty.
        for (int c = 0; c < 5; ++c) {
            EXPECT_TRUE(Column(r.states[0], c).empty()) << c;
            EXPECT_EQ(Column(r.states[1], c),
                      c == column ? std::vector<int>{shot} : std::vector<int>{})
                << "shot into " << column << ", column " << c;
        }
        EXPECT_EQ(r.states[1]["state"], "Handle");
    }
}

TEST(Cli, LevelOneTutorialShotsMergeIntoAChain) {
    // Level 1 as a first-time player: the three guided shots 4, 4, 8 into column 2.
    const auto r =
        RunPlinkoro({"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--pref",
                     "C_HARDUNLOCK=i:1", "--start", "level:1", "--script", "-"},
                    "until LevelCourse 30\nstate\ntap 0.5 0.3\n"
                    "until LevelCourse 10\ntap 0.5 0.3\n"
                    "until LevelCourse 10\ntap 0.5 0.3\n"
                    "until Pause 10\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    // Printed before the first tap: column 2 starts with a 16 that the level put there, and the
    // first guided brick is a 4.
    EXPECT_EQ(r.states[0]["next"]["value"], 4);
    EXPECT_EQ(Column(r.states[0], 2), std::vector<int>{16});
    const json& after = r.states[1];
    EXPECT_EQ(Column(after, 2), std::vector<int>{32});
    // 4 + 4 made an 8, the guided 8 made a 16 with it, and the 16 a 32 with the one above.
    EXPECT_EQ(after["mergeCounts"]["8"], 1);
    // After two shots column 2 holds 16 and 8, which do not merge. Only the third brick, the 8,
    // sets off the chain, so each of the three values is made exactly once.
    EXPECT_EQ(after["mergeCounts"]["16"], 1);
    EXPECT_EQ(after["mergeCounts"]["32"], 1);
    EXPECT_FALSE(after["win"].get<bool>());
}

TEST(Cli, TheBuiltInPlayerTakesTheFirstGameTutorialAndPlaysOn) {
    // A first run: the first classic game waits for its one guided shot in the middle.
    const auto r = RunPlinkoro(
        {"--headless", "--prefs", ":memory:", "--autoplay", "--start", "classic", "--script", "-"},
        "until CourseHandle 30\nstate\nwait 20\nstate\nquit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    // COURSE is not set in this run, unlike in `kClassic`, and that is what brings the tutorial
    // up. The guided brick is a 2.
    EXPECT_EQ(r.states[0]["next"]["value"], 2);
    const json& later = r.states[1];
    // Still being in CourseHandle would mean that the guided shot was never taken. The shot count
    // below then shows that play went on after it.
    EXPECT_NE(later["state"], "CourseHandle");
    EXPECT_GT(later["autoplay"]["shots"].get<int>(), 5);
    int bricks = 0;
    for (const auto& col : later["columns"]) bricks += static_cast<int>(col.size());
    EXPECT_GT(bricks, 0);
    EXPECT_GT(later["score"].get<int>(), 0) << "its shots merge";
}

// After the single shot nothing is played, so only the sinking board can end the game. The last
// check allows 40 short of the fail line: downValue + 105 must reach 704, so downValue must be at
// least 599.
TEST(Cli, ABoardLeftAloneSinksToALoss) {
    const auto r =
        RunPlinkoro(kClassic, "until StartWait 30\nshoot 2\nuntil ContinueWait 120\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    const json& s = r.states[0];
    EXPECT_EQ(s["state"], "ContinueWait");
    EXPECT_EQ(s["continues"], 0);
    EXPECT_EQ(s["panels"], json::array({"Continue"})) << "the continue offer is up";
    // One brick lost: 105 for it plus the sinking reach the fail line at 744.
    EXPECT_GE(s["downValue"].get<double>() + 105, 744 - 40);
}

TEST(Cli, AReplayEndsInTheSameState) {
    cli_test::TempDir dir;
    const std::string replay = (dir / "run.replay").string();
    auto recorded = RunPlinkoro({"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1",
                                 "--seed", "11", "--start", "classic", "--autoplay", "--seconds",
                                 "90", "--state", "--record", replay});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_EQ(recorded.states.size(), 1u);
    // Enough shots must have been played for the comparison to mean something. The replay is
    // started without `--autoplay`, yet its "autoplay" field must match as well, because whole
    // state lines are compared.
    EXPECT_GT(recorded.states[0]["autoplay"]["shots"].get<int>(), 10);
    ExpectReplayEndsAsRecorded(replay, recorded);
}

TEST(Cli, AReplayStartsFromTheStoreAsItWas) {
    cli_test::TempDir dir;
    const std::string store = (dir / "prefs.sqlite3").string();
    const std::string replay = (dir / "run.replay").string();
    // A first run writes MONEY=77 into the store file and ends. The recorded run does not name
    // MONEY, so it can only have it from that file.
    ASSERT_EQ(RunPlinkoro({"--headless", "--prefs", store, "--pref", "MONEY=i:77", "--frames", "2"})
                  .status,
              0);
    auto recorded =
        RunPlinkoro({"--headless", "--prefs", store, "--pref", "COURSE=i:1", "--start", "classic",
                     "--autoplay", "--seconds", "40", "--state", "--record", replay});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_EQ(recorded.states.size(), 1u);
    // Play may add money, so 77 is a lower bound here and not the expected value.
    EXPECT_GE(recorded.states[0]["money"].get<int>(), 77);
    // By now the recorded run has changed the store, and the replay is not told of it by
    // `--prefs`. To end alike it has to start from the values the store held before the recording.
    ExpectReplayEndsAsRecorded(replay, recorded);
    // The replay played on a copy: the store is as the recorded run left it.
    auto after = RunPlinkoro({"--headless", "--prefs", store, "--frames", "1", "--state"});
    ASSERT_EQ(after.states.size(), 1u);
    EXPECT_EQ(after.states[0]["money"], recorded.states[0]["money"]);
}

// --reduced-motion holds for its run only; the stored switch holds otherwise.
TEST(Cli, ReducedMotionForARunLeavesTheStoredSwitchAlone) {
    cli_test::TempDir dir;
    const std::string store = (dir / "prefs.sqlite3").string();
    // Each call is a separate run on the same store file, so the order of the calls below matters:
    // what one run stores, the next ones read.
    auto motion = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"--headless", "--prefs", store, "--frames", "2", "--state"};
        a.insert(a.end(), extra.begin(), extra.end());
        const auto r = RunPlinkoro(a);
        EXPECT_EQ(r.status, 0) << r.err;
        // ASSERT macros need a function that returns void, so a failed run is reported by EXPECT
        // and gives a null json, which equals none of the expected words.
        return r.states.empty() ? json() : r.states[0]["motion"];
    };
    EXPECT_EQ(motion({}), "full");
    EXPECT_EQ(motion({"--reduced-motion", "on"}), "reduced");
    EXPECT_EQ(motion({}), "full");
    // Unlike `--reduced-motion`, `--pref` writes to the store, so this run turns the switch on for
    // the runs after it.
    EXPECT_EQ(motion({"--pref", "REDUCEDMOTION=i:1"}), "reduced");
    EXPECT_EQ(motion({"--reduced-motion=off"}), "full");
    // The "off" of the run before did not touch the stored 1, so without the option motion is
    // reduced again.
    EXPECT_EQ(motion({}), "reduced");
}

TEST(Cli, AWindowedRunReplaysHeadless) {
    // A window's frames take real time, each its own length: the replay keeps them.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cli_test::TempDir dir;
    const std::string replay = (dir / "window.replay").string();
    // No frame limit is given: the run ends with its script, and `--state` prints the one state
    // line at that point.
    auto recorded =
        RunPlinkoro({"--prefs", ":memory:", "--pref", "COURSE=i:1", "--start", "classic", "--state",
                     "--record", replay, "--script", "-", "--ads", "off"},
                    "until StartWait 30\nshoot 1\nframes 25\n");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_EQ(recorded.states.size(), 1u);
    EXPECT_EQ(recorded.states[0]["columns"][1].size(), 1u);
    ExpectReplayEndsAsRecorded(replay, recorded);
}

TEST(Cli, ABrokenReplayIsRefused) {
    cli_test::TempDir dir;
    const std::string replay = (dir / "bad.replay").string();
    std::ofstream(replay) << "plinkoro-replay 1\nseed 1\ninput\n5 down 1 2\n3 up 1 2\n";
    auto r = RunPlinkoro({"--replay", replay});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The "seed" line of a replay file; 0 when there is none.
uint64_t ReplaySeed(const std::string& file) {
    // A file that cannot be opened also gives 0, because the first getline fails. Five characters,
    // "seed ", are cut off before the number is parsed, and std::stoull throws if no digits
    // follow.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("seed ", 0) == 0) return std::stoull(line.substr(5));
    return 0;
}

}  // namespace

TEST(Cli, AWindowRunIsSeededAfreshUnlessToldAndTheReplayKeepsTheSeed) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cli_test::TempDir dir;
    // Runs three frames of a classic game recorded under `name` and returns the seed found in the
    // replay together with the result. The file can be read at once, since RunPlinkoro returns
    // only after the program has ended.
    auto run = [&](const std::string& name, std::vector<std::string> extra) {
        const std::string replay = (dir / name).string();
        std::vector<std::string> args = {"--prefs", ":memory:", "--pref",   "COURSE=i:1",
                                         "--start", "classic",  "--frames", "3",
                                         "--state", "--record", replay};
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = RunPlinkoro(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return std::make_pair(ReplaySeed(replay), r);
    };
    const auto [first, firstRun] = run("a.replay", {});
    const auto [second, secondRun] = run("b.replay", {});
    // Two replays without a seed line would both read as 0 and fail here too.
    EXPECT_NE(first, second) << "two players' games draw alike";
    // 1 is what a headless run takes by default, so a window must not fall back to it.
    EXPECT_NE(first, 1u);
    EXPECT_EQ(run("c.replay", {"--seed", "9"}).first, 9u);
    EXPECT_EQ(run("d.replay", {"--headless"}).first, 1u);  // the documented default
    // The fresh seed is in the replay: it plays back the same draws.
    ASSERT_EQ(firstRun.states.size(), 1u);
    ExpectReplayEndsAsRecorded((dir / "a.replay").string(), firstRun);
}

TEST(Cli, TheGameWritesIntoTheFolderItIsGiven) {
    // A window (the headless run draws no pictures to capture) whose stored board is lost
    // by the next shot: the loss captures the screen for sharing.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Seven bricks fill column 0, each twice the one before. No two neighbours are equal, so the
    // stored column does not merge by itself.
    const std::vector<std::string> lost = {"--pref",   "COURSE=i:1",
                                           "--pref",   "BRICKCOUNT=i:7",
                                           "--pref",   "0=s:2:4:8:16:32:64:128",
                                           "--start",  "resume",
                                           "--script", "-"};
    const std::string script = "until StartWait 10\nshoot 0\nuntil ContinueWait 10\nframes 2\n";
    // Puts the options under test in front of the shared ones. The shared list has to end in
    // `--script -`, because the script is passed on standard input.
    auto with = [&](std::vector<std::string> args) {
        args.insert(args.end(), lost.begin(), lost.end());
        return RunPlinkoro(args, script);
    };
    cli_test::TempDir dir;
    const auto saveDir = dir / "saves";
    // The test does not create "saves", so the program has to. This one option moves both the
    // picture and the store.
    auto r = with({"--save-dir", saveDir.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(saveDir / "Plinkoro-GameOver-Screen.png"));
    EXPECT_TRUE(std::filesystem::exists(saveDir / "prefs.sqlite3"));
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(r.homeFiles.empty()) << r.homeFiles.front();

    // --prefs names only the store: the rest still goes to the player's data folder, under
    // XDG_DATA_HOME as ever.
    r = with({"--prefs", (dir / "other.sqlite3").string()});
    // Each run has a fresh XDG_DATA_HOME, so a picture found there was written by this run. The
    // names in `homeFiles` are relative to that folder.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        std::find(r.homeFiles.begin(), r.homeFiles.end(), "plinkoro/Plinkoro-GameOver-Screen.png"),
        r.homeFiles.end());
    EXPECT_TRUE(std::filesystem::exists(dir / "other.sqlite3"));

    EXPECT_EQ(RunPlinkoro({"--save-dir", ""}).status, 2);
}
