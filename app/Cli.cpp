#include "app/Cli.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace app {
namespace {

// Whole-string number parsing: "12x", "" and out-of-range values are refused.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if constexpr (std::is_unsigned_v<T>) {
        if (*first == '-' || *first == '+') return false;
    }
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

bool ParseFloat(std::string_view s, double& out) {
    if (!ParseNumber(s, out)) return false;
    return std::isfinite(out);
}

}  // namespace

bool ParsePrefSetting(const std::string& arg, PrefSetting& out, std::string& error) {
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        error = "--pref wants KEY=VALUE, got '" + arg + "'";
        return false;
    }
    out = {};
    out.key = arg.substr(0, eq);
    const std::string_view value = std::string_view(arg).substr(eq + 1);
    if (value.size() < 2 || value[1] != ':') {
        error = "--pref value must start with i:, f: or s: in '" + arg + "'";
        return false;
    }
    const std::string_view body = value.substr(2);
    switch (value[0]) {
        case 'i':
            out.kind = PrefSetting::Kind::Int;
            if (!ParseNumber(body, out.intValue)) {
                error = "--pref: '" + std::string(body) + "' is not an integer";
                return false;
            }
            return true;
        case 'f': {
            out.kind = PrefSetting::Kind::Float;
            double d = 0;
            if (!ParseFloat(body, d) || std::fabs(d) > std::numeric_limits<float>::max()) {
                error = "--pref: '" + std::string(body) + "' is not a number";
                return false;
            }
            out.floatValue = static_cast<float>(d);
            return true;
        }
        case 's':
            out.kind = PrefSetting::Kind::Text;
            out.text = std::string(body);
            return true;
        default:
            error = "--pref value must start with i:, f: or s: in '" + arg + "'";
            return false;
    }
}

bool ParseStartRequest(const std::string& arg, StartRequest& out) {
    if (arg == "classic") {
        out = {StartRequest::Mode::Classic, 0};
        return true;
    }
    if (arg == "hard") {
        out = {StartRequest::Mode::Hard, 0};
        return true;
    }
    if (arg == "resume") {
        out = {StartRequest::Mode::Resume, 0};
        return true;
    }
    constexpr std::string_view prefix = "level:";
    if (arg.rfind(prefix, 0) == 0) {
        int n = 0;
        if (!ParseNumber(std::string_view(arg).substr(prefix.size()), n) || n < 1) return false;
        out = {StartRequest::Mode::Level, n};
        return true;
    }
    return false;
}

std::string FormatPrefSetting(const PrefSetting& p) {
    switch (p.kind) {
        case PrefSetting::Kind::Int:
            return p.key + "=i:" + std::to_string(p.intValue);
        case PrefSetting::Kind::Float: {
            // Shortest text that reads back as the same float.
            char buf[64];
            auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, p.floatValue);
            (void)ec;
            return p.key + "=f:" + std::string(buf, ptr);
        }
        case PrefSetting::Kind::Text:
            return p.key + "=s:" + p.text;
    }
    return p.key;
}

std::string FormatStartRequest(const StartRequest& s) {
    switch (s.mode) {
        case StartRequest::Mode::Classic:
            return "classic";
        case StartRequest::Mode::Hard:
            return "hard";
        case StartRequest::Mode::Level:
            return "level:" + std::to_string(s.level);
        case StartRequest::Mode::Resume:
            return "resume";
        case StartRequest::Mode::None:
            break;
    }
    return "";
}

bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error) {
    out = {};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options that take a value accept both "--opt value" and "--opt=value".
        std::string name = arg, inlineValue;
        bool hasInline = false;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        auto value = [&](std::string& v) {
            if (hasInline) {
                v = inlineValue;
                return true;
            }
            if (i + 1 >= argc) {
                error = name + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        auto flag = [&]() {
            if (hasInline) {
                error = name + " takes no value";
                return false;
            }
            return true;
        };
        std::string v;
        if (name == "--help" || name == "-h") {
            if (!flag()) return false;
            out.help = true;
        } else if (name == "--headless") {
            if (!flag()) return false;
            out.headless = true;
        } else if (name == "--autoplay") {
            if (!flag()) return false;
            out.autoplay = true;
        } else if (name == "--state") {
            if (!flag()) return false;
            out.printState = true;
        } else if (name == "--seed") {
            uint64_t s = 0;
            if (!value(v)) return false;
            if (!ParseNumber(std::string_view(v), s)) {
                error = "--seed wants a non-negative integer, got '" + v + "'";
                return false;
            }
            out.seed = s;
        } else if (name == "--prefs") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--prefs wants a path or :memory:";
                return false;
            }
            out.prefsPath = v;
        } else if (name == "--pref") {
            if (!value(v)) return false;
            PrefSetting p;
            if (!ParsePrefSetting(v, p, error)) return false;
            out.prefs.push_back(std::move(p));
        } else if (name == "--data") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--data wants a folder";
                return false;
            }
            out.dataDir = v;
        } else if (name == "--lang") {
            if (!value(v)) return false;
            if (v != "en" && v != "zh-Hans" && v != "zh-Hant") {
                error = "--lang wants en, zh-Hans or zh-Hant, got '" + v + "'";
                return false;
            }
            out.lang = v;
        } else if (name == "--window") {
            if (!value(v)) return false;
            const size_t x = v.find('x');
            uint64_t w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
                !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 1 || h < 1 || w > 16384 ||
                h > 16384) {
                error = "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '" + v + "'";
                return false;
            }
            out.windowWidth = static_cast<int>(w);
            out.windowHeight = static_cast<int>(h);
        } else if (name == "--start") {
            if (!value(v)) return false;
            if (!ParseStartRequest(v, out.start)) {
                error =
                    "--start wants classic, hard, level:N (N from 1) or resume, got '" + v + "'";
                return false;
            }
        } else if (name == "--frames") {
            uint64_t n = 0;
            if (!value(v)) return false;
            if (!ParseNumber(std::string_view(v), n)) {
                error = "--frames wants a non-negative integer, got '" + v + "'";
                return false;
            }
            out.frames = n;
        } else if (name == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!ParseFloat(v, s) || s < 0) {
                error = "--seconds wants a non-negative number, got '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (name == "--script") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--script wants a file or -";
                return false;
            }
            out.scriptPath = v;
        } else if (name == "--record") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--record wants a file";
                return false;
            }
            out.recordPath = v;
        } else if (name == "--replay") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--replay wants a file";
                return false;
            }
            out.replayPath = v;
        } else {
            error = "unknown argument '" + arg + "' (see --help)";
            return false;
        }
    }
    if (!out.replayPath.empty()) {
        // A replay carries its own seed, start options and input; anything that
        // would change them cannot be honoured.
        if (out.seed || out.start.mode != StartRequest::Mode::None || !out.prefs.empty() ||
            !out.lang.empty() || !out.dataDir.empty() || out.autoplay || !out.scriptPath.empty() ||
            !out.prefsPath.empty() || out.frames || out.seconds || !out.recordPath.empty()) {
            error = "--replay takes only --state and --headless: the replay holds the rest";
            return false;
        }
        out.headless = true;
    }
    return true;
}

const char* HelpText() {
    return R"(Usage: plinkoro [options]

Without options the game opens its window. Options:

  --headless          no window and no sound; a virtual clock runs at exactly 30 frames
                      per second of game time, as fast as the machine allows
  --seed N            seed of the game's random source (default 1)
  --prefs PATH        preference store file; ":memory:" for a fresh store in memory
                      (default: the player's data folder)
  --pref KEY=VALUE    written to the store before start-up; repeatable. VALUE is
                      i:<int>, f:<float> or s:<text>, e.g. --pref COURSE=i:1
  --data DIR          folder searched first for the data tables (Json/...) and pictures
  --lang LANG         en, zh-Hans or zh-Hant instead of the system language
  --window WxH        size of the window in points (default 450x800); a window run only
  --start MODE        once start-up is done, go straight into a game: classic, hard,
                      level:N (as the mode buttons and the level list would) or resume
                      (the game left in the middle, else classic; what a window run
                      without --start, --script or --replay does)
  --frames N          stop after N frames
  --seconds S         stop after S seconds of game time
  --autoplay          the built-in player plays whatever game is running
  --script FILE       run script commands from FILE ("-" for standard input)
  --state             print the final state as one JSON line at exit
  --record FILE       write a replay of this run (seed, start options, input by frame)
  --replay FILE       play a replay back headless; the final state line is the same as
                      the recorded run's
  -h, --help          this text

A run ends at the first of: the --frames or --seconds limit, the script's `quit`, the end
of the script (when no limit is given and --autoplay is off), the game's quit event, or,
with --autoplay and no limit, the end of the game (or ten minutes of game time in one
play state, when nothing is left the player could do). A headless run with none of these
runs until it is interrupted (SIGINT or SIGTERM end it cleanly).

Script commands, one a line; `#` starts a comment. Coordinates are viewport
coordinates, 0..1 across and up the screen.
  frames N            run N frames
  wait SECONDS        run frames for that much game time
  press VX VY         pointer down, then one frame
  move VX VY          pointer moves (held), then one frame
  release VX VY       pointer up, then one frame
  tap VX VY           press, one frame, release, one frame
  shoot COLUMN        a tap in the lower part of the screen over column 0..4
  until STATE [SECS]  run until the play state is STATE (a GameState name: None,
                      CourseHandle, StartWait, Handle, Check, Tween, Pause,
                      ContinueWait, GameOver, LevelCourse, LevelAnim, UseItem; or
                      several, as in GameOver|ContinueWait); fails if not reached
                      within SECS seconds of game time (default 60)
  event E             app event E: focus, blur, pause, resume or quit, then one frame
                      (headless runs only)
  state               print the state as one JSON line
  quit                stop at once (no app event; the store keeps what the last frame
                      saved)
A bad line stops the script with its line number and exit status 3.

Exit status: 0 done, 2 bad command line, 3 script error, 4 replay error.
)";
}

}  // namespace app
