// Durability through the real program: a game played on a store file, saved by `event
// pause`, and the process killed with SIGKILL at random moments, dozens of times. After
// every kill the store opens and the board it resumes is the board of the last save point
// that finished.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::Process;
using cli_test::RunPlinkoro;
using nlohmann::json;

// What a save point stored: the board of an unfinished game, or nothing.
struct Saved {
    bool board = false;
    json columns, score, downValue, continues;

    static Saved From(const json& s) {
        Saved v;
        const std::string state = s["state"];
        // A pause with no game in progress ends the game: the board is dropped.
        v.board = state != "GameOver" && state != "ContinueWait" && state != "None";
        if (v.board) {
            v.columns = s["columns"];
            v.score = s["score"];
            v.downValue = s["downValue"];
            v.continues = s["continues"];
        }
        return v;
    }
    bool Matches(const json& resumed) const {
        if (!board) {
            for (const auto& col : resumed["columns"])
                if (!col.empty()) return false;
            return resumed["score"] == 0;
        }
        return resumed["columns"] == columns && resumed["score"] == score &&
               resumed["downValue"] == downValue && resumed["continues"] == continues;
    }
    std::string Text() const { return board ? columns.dump() + " score " + score.dump() : "none"; }
};

std::optional<json> ParseState(const std::string& line) {
    if (line.empty() || line[0] != '{') return std::nullopt;
    auto j = json::parse(line, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

TEST(Durability, APausedGameIsRestoredOnTheNextStart) {
    cli_test::TempDir dir;
    const std::string store = (dir / "prefs.sqlite3").string();
    auto first =
        RunPlinkoro({"--headless", "--prefs", store, "--pref", "COURSE=i:1", "--seed", "3",
                     "--start", "classic", "--script", "-"},
                    "until StartWait 30\nshoot 0\nuntil Handle 10\nshoot 4\nuntil Handle 10\n"
                    "shoot 2\nuntil Handle 10\nstate\nevent pause\nquit\n");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(first.states.size(), 1u);
    auto second = RunPlinkoro({"--headless", "--prefs", store, "--frames", "150", "--state"});
    ASSERT_EQ(second.status, 0) << second.err;
    ASSERT_EQ(second.states.size(), 1u);
    const json& before = first.states[0];
    const json& after = second.states[0];
    EXPECT_EQ(after["columns"], before["columns"]);
    EXPECT_EQ(after["score"], before["score"]);
    EXPECT_EQ(after["downValue"], before["downValue"]);
}

TEST(Durability, KilledAtRandomMomentsResumesTheLastFinishedSave) {
    cli_test::TempDir dir;
    const std::string store = (dir / "prefs.sqlite3").string();
    std::mt19937 rng(20261222);
    Saved expected;  // an empty store holds no game
    int resumedBoards = 0, lastSaveDone = 0, lastSaveLost = 0;
    constexpr int kCycles = 40;

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        // Candidates for what the store holds after this kill; the first one certainly
        // finished, later ones may have.
        std::vector<Saved> possible = {expected};
        std::vector<std::string> lines;  // state lines of the play run, in order
        {
            Process play({"--headless", "--prefs", store, "--pref", "COURSE=i:1", "--seed",
                          std::to_string(cycle + 1), "--start", "classic", "--autoplay", "--script",
                          "-"});
            ASSERT_TRUE(play.started());
            const bool killDuringStartUp = cycle % 8 == 7;
            if (killDuringStartUp) {
                // Starting a game drops the stored one: a save point that may or may not
                // have finished when the kill comes.
                play.Write("until StartWait 30\n");
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
                possible.push_back(Saved{});
            } else {
                // One frame after the start: its save point (the drop) is on disk.
                play.Write("until StartWait 30\nframes 1\nstate\n");
                std::string line;
                ASSERT_TRUE(play.ReadLine(line)) << play.errors();
                possible = {Saved{}};
                // Each state line is followed by a pause, which saves the board that line
                // shows. Half of the cycles end in a burst of saves one frame apart, so that
                // the kill is likely to land while one is being written.
                const int batches = 2 + static_cast<int>(rng() % 5);
                std::string script;
                // The first batch is long enough for the built-in player to have shot, so
                // that its save holds a board.
                for (int b = 0; b < batches; ++b)
                    script += "frames " + std::to_string((b == 0 ? 30 : 5) + rng() % 120) +
                              "\nstate\nevent pause\n";
                if (cycle % 2 == 1)
                    for (int b = 0; b < 40; ++b) script += "frames 1\nstate\nevent pause\n";
                play.Write(script);
                // The kill comes at a random moment after the first save has finished (the
                // second state line follows it), however fast or slow this build runs.
                for (int n = 0; n < 2; ++n) {
                    std::string line;
                    if (play.ReadLine(line)) lines.push_back(line);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 8000));
            }
            play.Kill();
            play.Wait();
            // Everything the program printed before it died is still in the pipe. A state
            // line means the pause before it ran to the end of its frame (its save is on
            // disk), and names the board that the pause after it saves.
            for (std::string line; play.ReadLine(line, 2000);) lines.push_back(line);
            bool pending = false;
            for (const std::string& line : lines) {
                auto s = ParseState(line);
                if (!s) continue;
                if (pending) possible = {possible.back()};
                possible.push_back(Saved::From(*s));
                pending = true;
            }
        }

        Process resume({"--headless", "--prefs", store, "--frames", "120", "--state"});
        ASSERT_TRUE(resume.started());
        std::string out = resume.ReadAllOutput(60000);
        ASSERT_EQ(resume.Wait(), 0) << resume.errors();
        EXPECT_EQ(resume.errors().find("[error]"), std::string::npos)
            << "the store must open cleanly: " << resume.errors();
        EXPECT_NE(resume.errors().find("prefs: opened"), std::string::npos) << resume.errors();
        auto resumed = ParseState(out.substr(0, out.find('\n')));
        ASSERT_TRUE(resumed) << out;

        bool matched = false;
        for (auto it = possible.rbegin(); it != possible.rend() && !matched; ++it) {
            if (it->Matches(*resumed)) {
                expected = *it;
                matched = true;
                // The last save had not been seen to finish: was the kill after it or not?
                if (possible.size() > 1) ++(it == possible.rbegin() ? lastSaveDone : lastSaveLost);
            }
        }
        std::string candidates;
        for (const auto& p : possible) candidates += "\n  " + p.Text();
        ASSERT_TRUE(matched) << "resumed " << (*resumed)["columns"].dump() << " score "
                             << (*resumed)["score"].dump() << " state "
                             << (*resumed)["state"].dump() << "; expected one of" << candidates;
        resumedBoards += expected.board;
    }
    // The test is only worth something if most kills left a game to resume.
    EXPECT_GE(resumedBoards, kCycles / 2);
    std::printf(
        "%d kills, %d resumed a board; the last save before the kill was on disk %d times, "
        "not yet %d times\n",
        kCycles, resumedBoards, lastSaveDone, lastSaveLost);
}

}  // namespace
