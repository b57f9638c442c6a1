// SIGTERM and Ctrl-C (SIGINT) end a run at once, also while a script read from standard
// input waits for its next line; a window so stopped saves the game as closing it does.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::Process;
using cli_test::RunPlinkoro;
using nlohmann::json;

json FirstState(const std::string& out) {
    auto j = json::parse(out.substr(0, out.find('\n')), nullptr, false);
    return j.is_discarded() ? json{} : j;
}

class SignalTest : public ::testing::TestWithParam<int> {};

// The game waits for a line that never comes; the signal stops it, with its state line.
TEST_P(SignalTest, AScriptWaitingOnStandardInputStops) {
    Process p({"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--start", "classic",
               "--script", "-", "--state", "--ads", "off"});
    ASSERT_TRUE(p.started());
    p.Write("until StartWait 30\nstate\n");
    std::string line;
    ASSERT_TRUE(p.ReadLine(line)) << p.errors();
    p.Signal(GetParam());
    std::string last;
    EXPECT_TRUE(p.ReadLine(last, 10000)) << "no state line at the end";
    EXPECT_EQ(FirstState(last)["state"], "StartWait");
    EXPECT_EQ(p.Wait(), 0) << p.errors();
}

// A window asked to stop by a signal saves the game in progress, as its close button does:
// here a shot still in flight, which no settled-shot save has stored yet.
TEST_P(SignalTest, AWindowSavesTheGameInProgress) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    cli_test::TempDir dir;
    const std::string store = (dir / "prefs.sqlite3").string();
    json before;
    {
        Process p({"--prefs", store, "--pref", "COURSE=i:1", "--start", "classic", "--script", "-",
                   "--ads", "off"});
        ASSERT_TRUE(p.started());
        p.Write("until StartWait 30\nshoot 3\nframes 2\nstate\n");
        std::string line;
        ASSERT_TRUE(p.ReadLine(line)) << p.errors();
        before = FirstState(line);
        ASSERT_EQ(before["state"], "Tween");
        p.Signal(GetParam());
        EXPECT_EQ(p.Wait(), 0) << p.errors();
    }
    auto r = RunPlinkoro({"--headless", "--prefs", store, "--frames", "1", "--state"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["columns"], before["columns"]);
    EXPECT_FALSE(r.states[0]["columns"][3].empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
