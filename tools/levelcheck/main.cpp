// levelcheck: holds the level table to its rules and shows that every level can be won.
//
// Every row is checked for form (tools/levelcheck/LevelRules.h). Then every level is played
// by the built-in player through the real program, `plinkoro --headless --autoplay`, a
// fixed number of times with fixed seeds; a level passes when at least one try wins it.
// The report gives, per level, the win rate, the mean level time used and the mean number
// of shots of the won tries, as text or as a Markdown table for docs/LEVELS.md.
//
// The tries run as a returning player: the tutorials have been seen, level mode is
// unlocked and the wallet is empty, so a lost game is not continued.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nlohmann/json.hpp"
#include "tools/levelcheck/LevelRules.h"

namespace {

// Used three times: as the number of levels the table must hold, as the default end of --levels,
// and as the C_HARDUNLOCK value given to each try.
constexpr int kLevels = 100;

struct Options {
    // The defaults for the table and the program are macros set by the build, so both can be left
    // off the command line.
    std::string table = LEVELCHECK_DEFAULT_TABLE;
    std::string plinkoro = LEVELCHECK_DEFAULT_PLINKORO;
    int tries = 8;
    // 0 means one worker per hardware thread. The command line cannot ask for it, since --jobs
    // takes only 1 or more.
    int jobs = 0;
    int first = 1, last = kLevels;
    std::string markdown;
    std::string data;  // passed to plinkoro as --data, so it plays the table being checked
    bool formOnly = false;
};

// What one run of the program gave. While ran is false, error says why and the numbers mean
// nothing; a try that did not run also has won false, so it counts as not won.
struct Try {
    bool ran = false;
    bool won = false;
    double timeUsed = 0;
    double shots = 0;
    std::string error;
};

// The tries of one level, indexed by try number. The list gets its full size before the workers
// start, so each worker fills its own slot.
struct LevelResult {
    std::vector<Try> tries;
    int wins() const {
        return static_cast<int>(
            std::count_if(tries.begin(), tries.end(), [](const Try& t) { return t.won; }));
    }
};

const char* kUsage =
    "usage: levelcheck [--table FILE] [--plinkoro BIN] [--tries N] [--jobs N]\n"
    "                  [--levels A-B] [--markdown FILE] [--data DIR] [--form-only]\n"
    "  --data DIR: the folder plinkoro reads the table from (DIR/Json/Level.json), when\n"
    "              it is not the shipped one\n";

// Writes straight into the options while it reads, so after a false return they may be half filled
// and must not be used. An unknown option, a missing value and a number out of range all return
// false, and main then prints the usage.
bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the following argument as the value and moves i past it, so the loop does not read
        // the value as an option.
        auto next = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--table") {
            if (!next(o.table)) return false;
        } else if (a == "--plinkoro") {
            if (!next(o.plinkoro)) return false;
        } else if (a == "--tries") {
            if (!next(v) || !levelcheck::ToInt(v, o.tries) || o.tries < 1) return false;
        } else if (a == "--jobs") {
            if (!next(v) || !levelcheck::ToInt(v, o.jobs) || o.jobs < 1) return false;
        } else if (a == "--levels") {
            // "7" plays level 7 alone and "10-20" plays both ends and all between. An end above
            // the last level is accepted and adds nothing, because main picks from the levels in
            // the table.
            if (!next(v)) return false;
            const auto dash = v.find('-');
            if (dash == std::string::npos) {
                if (!levelcheck::ToInt(v, o.first)) return false;
                o.last = o.first;
            } else if (!levelcheck::ToInt(std::string_view(v).substr(0, dash), o.first) ||
                       !levelcheck::ToInt(std::string_view(v).substr(dash + 1), o.last)) {
                return false;
            }
            if (o.first < 1 || o.last < o.first) return false;
        } else if (a == "--data") {
            if (!next(o.data)) return false;
        } else if (a == "--markdown") {
            if (!next(o.markdown)) return false;
        } else if (a == "--form-only") {
            o.formOnly = true;
        } else {
            return false;
        }
    }
    return true;
}

// Runs one try through the real program and reads its final state line.
Try RunTry(const Options& o, const std::filesystem::path& script, const levelcheck::Level& l,
           int tryIndex) {
    Try t;
    // The seed depends only on level and try, so a result does not change with the number of
    // workers. The third try of level 12 has index 2 and gets 12003. Up to 1000 tries per level,
    // no two levels share a seed.
    const int seed = l.level * 1000 + tryIndex + 1;
    // Arguments come from numbers and our own paths only, each quoted for the shell.
    auto quote = [](const std::string& s) {
        // Within single quotes the shell takes everything literally except the quote itself, so
        // that one is closed, escaped and reopened: it's becomes 'it'\''s'.
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    // The preferences set up the returning player described at the top. Error output is dropped so
    // that the messages of parallel runs do not mix with the report.
    const std::string cmd = quote(o.plinkoro) +
                            " --headless --prefs :memory: --pref COURSE=i:1 --pref LEVELCOURSE=i:5"
                            " --pref C_HARDUNLOCK=i:" +
                            std::to_string(kLevels) + " --seed " + std::to_string(seed) +
                            " --start level:" + std::to_string(l.level) +
                            " --autoplay --state --script " + quote(script.string()) +
                            (o.data.empty() ? std::string() : " --data " + quote(o.data)) +
                            " 2>/dev/null";
    // This fails only when the pipe or the shell cannot be started. If the shell cannot find the
    // program, it exits with 127 and prints nothing, which is caught below as a missing state
    // line.
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        t.error = "cannot start plinkoro";
        return t;
    }
    std::string out, last;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // Closed only after reading to the end, so the program can write all its output before it is
    // waited for. The exit status serves only the error text; a readable state line counts
    // whatever the status.
    const int status = ::pclose(p);
    // Other output may surround the state. The last line starting with a brace wins, so an earlier
    // state line is replaced by the final one.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') last = line;
    if (last.empty()) {
        t.error = "no state line (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
        return t;
    }
    // Parsed without exceptions, since an exception leaving a worker thread would end the whole
    // check. Bad text comes back as a discarded value.
    const auto j = nlohmann::json::parse(last, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        t.error = "unreadable state line";
        return t;
    }
    t.ran = true;
    // A win counts only when the final state still shows the level that was asked for. If the
    // level is absent it reads as 0, which matches no row.
    t.won = j.value("win", false) && j.value("level", 0) == l.level;
    // gameTime is taken as the time left: with a level time of 120 and 45 left, 75 were used.
    t.timeUsed = l.time - j.value("gameTime", 0.0);
    if (j.contains("autoplay")) t.shots = j["autoplay"].value("shots", 0.0);
    return t;
}

// Formats with a fixed number of decimals, so 12.34 with one digit gives 12.3. Returns a string so
// that the console and the Markdown tables show the same text.
std::string Fixed(double v, int digits) {
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(digits);
    s << v;
    return s.str();
}

const char* KindName(int type) {
    switch (type) {
        case 1:
            return "Position";
        case 2:
            return "Mergenum";
        case 3:
            return "Existnum";
    }
    return "?";
}

// The pairs mean different things by type. For type 1 they are slot and number: slot 7 with 64
// gives "64 at (2,1)", column 7 % 5 and row 7 / 5, and a 0 is a slot without a demand. For the
// others they are number and count: 128 with 3 gives "3×128".
std::string MissionText(const levelcheck::Level& l) {
    std::string s;
    for (const auto& [a, b] : l.mission) {
        if (l.type == 1) {
            if (b == 0) continue;
            if (!s.empty()) s += ", ";
            s += std::to_string(b) + " at (" + std::to_string(a % 5) + "," + std::to_string(a / 5) +
                 ")";
        } else {
            if (!s.empty()) s += ", ";
            s += std::to_string(b) + "×" + std::to_string(a);
        }
    }
    return s;
}

// The numbers are in ascending order, so the first with a weight is the lowest and the last one
// the highest. Weights on 2, 8 and 32 give "2–32"; the gaps are not shown.
std::string Draws(const levelcheck::Level& l) {
    int lo = 0, hi = 0;
    for (size_t i = 0; i < l.weights.size(); ++i) {
        if (l.weights[i] <= 0) continue;
        if (!lo) lo = levelcheck::kNumbers[i];
        hi = levelcheck::kNumbers[i];
    }
    return std::to_string(lo) + "–" + std::to_string(hi);
}

}  // namespace

// Checks the form first, then plays the tries in parallel, then reports on this thread alone. Exit
// status 2 means the check could not start, 1 means a form problem, a level never won or a try
// that did not run, and 0 means all passed.
int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(o.table);
    if (!in) {
        std::cerr << "levelcheck: cannot read " << o.table << '\n';
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Any form error ends the run before play, so the code below can rely on level numbers from 1
    // to kLevels without repeats and on types from 1 to 3.
    const levelcheck::TableCheck table = levelcheck::CheckTable(text.str(), kLevels);
    for (const auto& e : table.errors) std::cout << "FORM " << e << '\n';
    if (!table.errors.empty()) {
        std::cout << table.errors.size() << " problems in " << o.table << '\n';
        return 1;
    }
    std::cout << "form: " << table.levels.size() << " levels, all well-formed\n";
    if (o.formOnly) return 0;

    // Points into table.levels, which is const and outlives the workers, so the pointers stay
    // valid.
    std::vector<const levelcheck::Level*> todo;
    for (const auto& l : table.levels)
        if (l.level >= o.first && l.level <= o.last) todo.push_back(&l);
    // The rows may stand in any order in the table; the report goes by level number.
    std::sort(todo.begin(), todo.end(),
              [](const auto* a, const auto* b) { return a->level < b->level; });

    // The script: play until the game is over (a generous cap of game time: the level
    // clock only runs while the player aims) and stop there, before the built-in player
    // answers the result panel.
    std::string scriptName =
        (std::filesystem::temp_directory_path() / "levelcheck-XXXXXX.script").string();
    // 7 is the length of ".script", which must follow the six X that the call replaces in the
    // string itself. Change the ending and this number together.
    const int fd = ::mkstemps(scriptName.data(), 7);  // a new file, nobody else's
    if (fd < 0) {
        std::cerr << "levelcheck: cannot write a script file\n";
        return 2;
    }
    const std::string body = "until GameOver|ContinueWait 7200\nquit\n";
    // A short write counts as a failure, since a cut script could lack its quit.
    const bool written = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    ::close(fd);
    const std::filesystem::path script = scriptName;
    if (!written) {
        std::cerr << "levelcheck: cannot write a script file\n";
        return 2;
    }

    // Both sizes are fixed before any thread starts. Each worker then writes only to its own
    // element, so no lock is needed.
    std::vector<LevelResult> results(todo.size());
    for (auto& r : results) r.tries.resize(o.tries);
    // The library may report 0 hardware threads when it cannot tell, hence at least 1.
    const int jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    const size_t total = todo.size() * o.tries;
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back([&] {
            // The atomic counter hands each number to exactly one worker, and a worker ends when
            // the numbers run out.
            for (size_t k; (k = next++) < total;) {
                // One running number covers all levels and tries: with 8 tries, 19 is level index
                // 2 and try index 3.
                const size_t li = k / o.tries, ti = k % o.tries;
                results[li].tries[ti] = RunTry(o, script, *todo[li], static_cast<int>(ti));
            }
        });
    }
    // Every try must be finished before the script is removed and the results are read.
    for (auto& w : workers) w.join();
    std::filesystem::remove(script);

    int failed = 0, broken = 0;
    // The curve, page by page (25 levels to a page of the level list).
    struct Page {
        // wins counts tries, while won counts levels with at least one win.
        int levels = 0, wins = 0, tries = 0, won = 0;
        double timeUsed = 0, shots = 0, reward = 0;
        // Starting values outside the allowed speeds of 1 to 4, so the first level on a page
        // replaces both.
        int speedLo = 99, speedHi = 0;
    };
    std::map<int, Page> pages;
    std::ostringstream md;
    md << "| level | speed | draws | board | mission | time | reward | won | time used | shots |\n"
          "|---:|---:|---|---:|---|---:|---:|---:|---:|---:|\n";
    std::printf("%5s %5s %-9s %5s %-28s %5s %6s %7s %9s %6s\n", "level", "speed", "draws", "board",
                "mission", "time", "reward", "won", "time used", "shots");
    for (size_t i = 0; i < todo.size(); ++i) {
        const auto& l = *todo[i];
        const auto& r = results[i];
        double tu = 0, sh = 0;
        int wins = r.wins();
        for (const auto& t : r.tries) {
            if (!t.ran) {
                ++broken;
                std::cout << "RUN level " << l.level << ": " << t.error << '\n';
            }
            // Only won tries enter the means, as a lost one says nothing about the time or shots a
            // win takes.
            if (t.won) {
                tu += t.timeUsed;
                sh += t.shots;
            }
        }
        if (wins) {
            tu /= wins;
            sh /= wins;
        } else {
            ++failed;
        }
        // Levels 1 to 25 fall on page 1: level 25 gives 24 / 25 + 1 = 1, and level 26 gives 2.
        Page& pg = pages[(l.level - 1) / 25 + 1];
        ++pg.levels;
        pg.wins += wins;
        pg.tries += static_cast<int>(r.tries.size());
        pg.reward += l.reward;
        pg.speedLo = std::min(pg.speedLo, l.speed);
        pg.speedHi = std::max(pg.speedHi, l.speed);
        if (wins) {
            ++pg.won;
            // Adds the level's mean, not its tries, so each won level weighs the same: means of 40
            // and 80 give 60 even if one level was won eight times and the other once.
            pg.timeUsed += tu;
            pg.shots += sh;
        }
        int bricks = 0;
        for (const auto& c : l.columns) bricks += static_cast<int>(c.size());
        const std::string mission = std::string(KindName(l.type)) + " " + MissionText(l);
        const std::string won = std::to_string(wins) + "/" + std::to_string(o.tries);
        std::printf("%5d %5d %-9s %5d %-28s %5.0f %6d %7s %9s %6s%s\n", l.level, l.speed,
                    Draws(l).c_str(), bricks, mission.c_str(), l.time, l.reward, won.c_str(),
                    wins ? Fixed(tu, 1).c_str() : "-", wins ? Fixed(sh, 0).c_str() : "-",
                    wins ? "" : "  NEVER WON");
        md << "| " << l.level << " | " << l.speed << " | " << Draws(l) << " | " << bricks << " | "
           << mission << " | " << l.time << " | " << l.reward << " | " << won << " | "
           << (wins ? Fixed(tu, 1) : "-") << " | " << (wins ? Fixed(sh, 0) : "-") << " |\n";
    }
    std::ostringstream curve;
    curve << "| page | levels | speed | won | time used | shots | reward |\n"
             "|---:|---|---:|---:|---:|---:|---:|\n";
    std::printf("\n%4s %7s %5s %6s %9s %6s %6s\n", "page", "levels", "speed", "won", "time used",
                "shots", "reward");
    for (const auto& [n, pg] : pages) {
        const std::string range =
            std::to_string((n - 1) * 25 + 1) + "–" + std::to_string((n - 1) * 25 + pg.levels);
        const std::string speed = pg.speedLo == pg.speedHi ? std::to_string(pg.speedLo)
                                                           : std::to_string(pg.speedLo) + "–" +
                                                                 std::to_string(pg.speedHi);
        // The rate is over tries, not levels: 150 wins in 200 tries give 75 %. A page exists only
        // once a level was added to it, so the divisions by its level count are never by zero.
        const double rate = pg.tries ? 100.0 * pg.wins / pg.tries : 0;
        const double tu = pg.won ? pg.timeUsed / pg.won : 0, sh = pg.won ? pg.shots / pg.won : 0;
        std::printf("%4d %7s %5s %5.0f%% %9.1f %6.0f %6.1f\n", n, range.c_str(), speed.c_str(),
                    rate, tu, sh, pg.reward / pg.levels);
        curve << "| " << n << " | " << range << " | " << speed << " | " << Fixed(rate, 0) << " % | "
              << Fixed(tu, 1) << " | " << Fixed(sh, 0) << " | " << Fixed(pg.reward / pg.levels, 1)
              << " |\n";
    }
    if (!o.markdown.empty()) {
        std::ofstream m(o.markdown);
        m << "### By page\n\n" << curve.str() << "\n### By level\n\n" << md.str();
    }
    std::cout << todo.size() - failed << " of " << todo.size() << " levels won at least once in "
              << o.tries << " tries";
    if (broken) std::cout << "; " << broken << " tries did not run";
    std::cout << '\n';
    // One try that did not run fails the check even when other tries won that level.
    return failed || broken ? 1 : 0;
}
