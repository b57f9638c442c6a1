// Durability through the real program: a game played on a store file and the process
// killed with SIGKILL at random moments, hundreds of times. After every kill the store
// opens and the board it resumes is the board of the last save point that finished: a
// pause, or the last shot whose board had settled.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>
#include <vector>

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
        // A shot that settled just before the line saved this board too, before that
        // frame's sinking.
        const double d = resumed["downValue"].get<double>(), want = downValue.get<double>();
        return resumed["columns"] == columns && resumed["score"] == score && d <= want + 1e-3 &&
               want - d < 1.0 && resumed["continues"] == continues;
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
                     "--start", "classic", "--script", "-", "--ads", "off"},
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
                          std::to_string(cycle + 1), "--start", "classic", "--script", "-", "--ads",
                          "off"});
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
                // The first batch shoots a few bricks, so that its save holds a board; later
                // ones only let the board sink, so that the pauses are the only save points.
                for (int shot = 0; shot < 3; ++shot)
                    script += "shoot " + std::to_string(rng() % 5) + "\nuntil Handle 10\n";
                for (int b = 0; b < batches; ++b)
                    script +=
                        "frames " + std::to_string(5 + rng() % 120) + "\nstate\nevent pause\n";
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

// The board a settled shot leaves, as the state line of its frame shows it. The save runs
// before that frame's sinking, so the stored depth may be one frame's sinking less.
struct Settled {
    json columns, score, continues;
    double downValue = 0;
    static Settled From(const json& s) {
        return {s["columns"], s["score"], s["continues"], s["downValue"].get<double>()};
    }
    bool Matches(const json& resumed) const {
        const double d = resumed["downValue"].get<double>();
        return resumed["columns"] == columns && resumed["score"] == score &&
               resumed["continues"] == continues && d <= downValue + 1e-3 && downValue - d < 1.0;
    }
    std::string Text() const { return columns.dump() + " score " + score.dump(); }
};

bool NoBoard(const json& resumed) {
    for (const auto& col : resumed["columns"])
        if (!col.empty()) return false;
    return resumed["score"] == 0;
}

TEST(Durability, KilledAnywhereInPlayResumesTheLastSettledShot) {
    cli_test::TempDir dir;
    constexpr int kSeeds = 10, kKillsPerSeed = 20, kShots = 30;
    // The built-in player plays; the script prints the board each time a shot has settled
    // (the frame the play state returns to Handle), then waits for the next shot.
    std::string script = "until StartWait 30\n";
    for (int i = 0; i < kShots; ++i) script += "until Handle 30\nstate\nuntil Tween|Check 30\n";
    script += "quit\n";
    auto args = [&](const std::string& store, int seed) {
        return std::vector<std::string>{
            "--headless",         "--prefs", store,     "--pref",     "COURSE=i:1", "--seed",
            std::to_string(seed), "--start", "classic", "--autoplay", "--script",   "-"};
    };
    // The boards the program printed until it ended. With `killAfter`, a second thread kills
    // it that long after its first board (or after its start, with `fromStart`).
    struct Run {
        std::vector<Settled> boards;
        std::chrono::microseconds play{0};  // from the first board to the last
    };
    auto run = [&](const std::string& store, int seed,
                   std::optional<std::chrono::microseconds> killAfter, bool fromStart) {
        Run r;
        Process play(args(store, seed));
        EXPECT_TRUE(play.started());
        play.Write(script);
        std::atomic<bool> first{fromStart};
        std::thread killer;
        if (killAfter)
            killer = std::thread([&play, &first, d = *killAfter] {
                while (!first) std::this_thread::yield();
                std::this_thread::sleep_for(d);
                play.Kill();
            });
        std::chrono::steady_clock::time_point t0;
        for (std::string line; play.ReadLine(line, 60000);) {
            auto s = ParseState(line);
            if (!s) continue;
            if (r.boards.empty()) {
                t0 = std::chrono::steady_clock::now();
                first = true;
            }
            r.boards.push_back(Settled::From(*s));
            r.play = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - t0);
        }
        first = true;  // a program that died before its first board
        if (killer.joinable()) killer.join();
        play.Wait();
        return r;
    };

    std::mt19937 rng(20261224);
    int kills = 0, killedMidGame = 0, lastSaveUnseen = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The same seed and input play the same game: an uninterrupted run gives every
        // board the killed runs can leave.
        const Run ref = run((dir / "ref.sqlite3").string(), seed, std::nullopt, false);
        const std::vector<Settled>& all = ref.boards;
        ASSERT_EQ(all.size(), static_cast<size_t>(kShots)) << "the game ended early";

        for (int k = 0; k < kKillsPerSeed; ++k, ++kills) {
            SCOPED_TRACE("kill " + std::to_string(k));
            const std::string store =
                (dir / ("k" + std::to_string(seed) + "-" + std::to_string(k) + ".sqlite3"))
                    .string();
            // Anywhere in the game; one kill in eight anywhere in the first 50 ms, start-up
            // included.
            const bool fromStart = k % 8 == 7;
            const auto at =
                std::chrono::microseconds(rng() % ((fromStart ? 50000 : ref.play.count()) + 1));
            const std::vector<Settled> seen = run(store, seed, at, fromStart).boards;
            ASSERT_LE(seen.size(), all.size());
            for (size_t i = 0; i < seen.size(); ++i)
                ASSERT_TRUE(seen[i].Matches(json{{"columns", all[i].columns},
                                                 {"score", all[i].score},
                                                 {"continues", all[i].continues},
                                                 {"downValue", all[i].downValue}}))
                    << "the run differs from the uninterrupted one at shot " << i;

            auto resume = RunPlinkoro({"--headless", "--prefs", store, "--frames", "1", "--state"});
            ASSERT_EQ(resume.status, 0) << resume.err;
            EXPECT_EQ(resume.err.find("[error]"), std::string::npos) << resume.err;
            ASSERT_EQ(resume.states.size(), 1u) << resume.out;
            const json& got = resume.states[0];

            // The last board the program printed had been saved; the next shot's board may
            // have been saved too, in the moment before its line was written.
            const size_t n = seen.size();
            const bool last = n == 0 ? NoBoard(got) : all[n - 1].Matches(got);
            const bool next = n < all.size() && all[n].Matches(got);
            killedMidGame += n > 0 && n < all.size();
            lastSaveUnseen += !last && next;
            ASSERT_TRUE(last || next) << n << " shots seen; resumed " << got["columns"].dump()
                                      << " score " << got["score"].dump() << "; expected "
                                      << (n == 0 ? std::string("no board") : all[n - 1].Text())
                                      << (n < all.size() ? " or " + all[n].Text() : std::string());
        }
    }
    EXPECT_GE(killedMidGame, kills / 3) << "kills must land in the middle of the game";
    std::printf(
        "%d kills, %d in the middle of the game; the stored board was the last settled "
        "shot every time (%d times one whose line was not yet printed)\n",
        kills, killedMidGame, lastSaveUnseen);
}

}  // namespace
