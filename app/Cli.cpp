#include "app/Cli.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/Compat.h"
#include "engine/Parse.h"

namespace app {
namespace {

using eng::ParseNumber;

bool ParseFloat(std::string_view s, double& out) {
    return ParseNumber(s, out);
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
            auto [ptr, ec] = eng::compat::to_chars(buf, buf + sizeof buf, p.floatValue);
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

namespace {

// One option of the command line. A flag has no `set` and turns `flag` on; an option with a
// value gets it from "--opt value" or "--opt=value" and refuses a bad one with a message.
struct Option {
    const char* name;
    const char* alias;  // or null
    const char* usage;  // the left column of --help
    const char* help;   // the right column; lines after the first are indented under it
    bool (*set)(CliOptions& o, const std::string& v, std::string& error);  // null: a flag
    bool CliOptions::*flag;  // the field a flag turns on
};

bool Refuse(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// A value that must not be empty: paths and folders.
template <std::string CliOptions::*Field>
bool SetPath(CliOptions& o, const std::string& v, std::string& error, const char* refusal) {
    if (v.empty()) return Refuse(error, refusal);
    o.*Field = v;
    return true;
}

// "on" or "off", kept as given.
template <std::string CliOptions::*Field>
bool SetOnOff(CliOptions& o, const std::string& v, std::string& error, const char* option) {
    if (v != "on" && v != "off")
        return Refuse(error, std::string(option) + " wants on or off, got '" + v + "'");
    o.*Field = v;
    return true;
}

const Option kOptions[] = {
    {"--headless", nullptr, "--headless",
     "no window and no sound; a virtual clock runs at exactly 30 frames\n"
     "per second of game time, as fast as the machine allows",
     nullptr, &CliOptions::headless},
    {"--seed", nullptr, "--seed N",
     "seed of the game's random source (default: 1 headless, a fresh\n"
     "one from the system for a window run; the replay keeps it)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         uint64_t s = 0;
         if (!ParseNumber(std::string_view(v), s))
             return Refuse(error, "--seed wants a non-negative integer, got '" + v + "'");
         o.seed = s;
         return true;
     },
     nullptr},
    {"--prefs", nullptr, "--prefs PATH",
     "preference store file; \":memory:\" for a fresh store in memory\n"
     "(default: the player's data folder)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::prefsPath>(o, v, error, "--prefs wants a path or :memory:");
     },
     nullptr},
    {"--pref", nullptr, "--pref KEY=VALUE",
     "written to the store before start-up; repeatable. VALUE is\n"
     "i:<int>, f:<float> or s:<text>, e.g. --pref COURSE=i:1",
     [](CliOptions& o, const std::string& v, std::string& error) {
         PrefSetting p;
         if (!ParsePrefSetting(v, p, error)) return false;
         o.prefs.push_back(std::move(p));
         return true;
     },
     nullptr},
    {"--data", nullptr, "--data DIR",
     "folder searched first for the data tables (Json/...) and pictures",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::dataDir>(o, v, error, "--data wants a folder");
     },
     nullptr},
    {"--save-dir", nullptr, "--save-dir DIR",
     "the folder the game writes to: the store (unless --prefs names one)\n"
     "and the screenshot (default $XDG_DATA_HOME/plinkoro, else\n"
     "~/.local/share/plinkoro)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::saveDir>(o, v, error, "--save-dir wants a folder");
     },
     nullptr},
    {"--lang", nullptr, "--lang LANG", "en, zh-Hans or zh-Hant instead of the system language",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (v != "en" && v != "zh-Hans" && v != "zh-Hant")
             return Refuse(error, "--lang wants en, zh-Hans or zh-Hant, got '" + v + "'");
         o.lang = v;
         return true;
     },
     nullptr},
    {"--window", nullptr, "--window WxH",
     "size of the window in points (default 450x800); a window run only",
     [](CliOptions& o, const std::string& v, std::string& error) {
         const size_t x = v.find('x');
         uint64_t w = 0, h = 0;
         if (x == std::string::npos || !ParseNumber(std::string_view(v).substr(0, x), w) ||
             !ParseNumber(std::string_view(v).substr(x + 1), h) || w < 1 || h < 1 || w > 16384 ||
             h > 16384)
             return Refuse(error, "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '" + v + "'");
         o.windowWidth = static_cast<int>(w);
         o.windowHeight = static_cast<int>(h);
         return true;
     },
     nullptr},
    {"--start", nullptr, "--start MODE",
     "once start-up is done, go straight into a game: classic, hard,\n"
     "level:N (as the mode buttons and the level list would) or resume\n"
     "(the game left in the middle, else classic); without it the game\n"
     "waits at home or at the resume prompt",
     [](CliOptions& o, const std::string& v, std::string& error) {
         if (!ParseStartRequest(v, o.start))
             return Refuse(
                 error,
                 "--start wants classic, hard, level:N (N from 1) or resume, got '" + v + "'");
         return true;
     },
     nullptr},
    {"--frames", nullptr, "--frames N", "stop after N frames",
     [](CliOptions& o, const std::string& v, std::string& error) {
         uint64_t n = 0;
         if (!ParseNumber(std::string_view(v), n))
             return Refuse(error, "--frames wants a non-negative integer, got '" + v + "'");
         o.frames = n;
         return true;
     },
     nullptr},
    {"--seconds", nullptr, "--seconds S", "stop after S seconds of game time",
     [](CliOptions& o, const std::string& v, std::string& error) {
         double s = 0;
         if (!ParseFloat(v, s) || s < 0)
             return Refuse(error, "--seconds wants a non-negative number, got '" + v + "'");
         o.seconds = s;
         return true;
     },
     nullptr},
    {"--autoplay", nullptr, "--autoplay", "the built-in player plays whatever game is running",
     nullptr, &CliOptions::autoplay},
    {"--script", nullptr, "--script FILE",
     "run script commands from FILE (\"-\" for standard input)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::scriptPath>(o, v, error, "--script wants a file or -");
     },
     nullptr},
    {"--state", nullptr, "--state", "print the final state as one JSON line at exit", nullptr,
     &CliOptions::printState},
    {"--record", nullptr, "--record FILE",
     "write a replay of this run (seed, start options, input by frame)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::recordPath>(o, v, error, "--record wants a file");
     },
     nullptr},
    {"--replay", nullptr, "--replay FILE",
     "play a replay back headless; the final state line is the same as\n"
     "the recorded run's",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetPath<&CliOptions::replayPath>(o, v, error, "--replay wants a file");
     },
     nullptr},
    {"--version", nullptr, "--version", "print the program's name and version", nullptr,
     &CliOptions::version},
    {"--ads", nullptr, "--ads on|off",
     "the local ad network on (the default) or off for this run; off, no ad\n"
     "shows and every rewarded video counts as watched at once (also\n"
     "--pref ADNETWORK=i:0)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetOnOff<&CliOptions::adNetwork>(o, v, error, "--ads");
     },
     nullptr},
    {"--reduced-motion", nullptr, "--reduced-motion M",
     "on: shakes, fireworks and pulses play as short fades; off: in full;\n"
     "for this run, whatever the settings' motion switch says (the switch\n"
     "stores the player's choice)",
     [](CliOptions& o, const std::string& v, std::string& error) {
         return SetOnOff<&CliOptions::reducedMotion>(o, v, error, "--reduced-motion");
     },
     nullptr},
    {"--ad", nullptr, "--ad FORMAT:KEY=VAL",
     "a setting of the local ad network, repeatable. FORMAT: banner,\n"
     "interstitial, video, video2 (the second video service); KEY: fill\n"
     "(0..1), load (seconds), length (seconds before a full-screen ad can\n"
     "be closed, or of a video), message (a failed load's text), fails\n"
     "(1: video2 fails to show), e.g. --ad video:fill=0",
     [](CliOptions& o, const std::string& v, std::string& error) {
         const auto colon = v.find(':');
         const auto eq = v.find('=');
         if (colon == std::string::npos || colon == 0 || eq == std::string::npos || eq < colon)
             return Refuse(error, "--ad wants FORMAT:KEY=VALUE, got '" + v + "'");
         o.adSettings.push_back(v);
         return true;
     },
     nullptr},
    {"--help", "-h", "-h, --help", "this text", nullptr, &CliOptions::help},
};

const Option* FindOption(const std::string& name) {
    for (const Option& o : kOptions)
        if (name == o.name || (o.alias && name == o.alias)) return &o;
    return nullptr;
}

// The options' part of --help: usage in a column of 20, help beside it.
std::string OptionsHelp() {
    constexpr size_t kColumn = 20;
    std::string out;
    for (const Option& o : kOptions) {
        std::string usage = o.usage;
        usage.resize(std::max(kColumn, usage.size() + 1), ' ');
        out += "  " + usage;
        for (const char* line = o.help; *line;) {
            const char* end = std::strchr(line, '\n');
            const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
            if (line != o.help) out += std::string(2 + kColumn, ' ');
            out.append(line, n);
            out += '\n';
            line += n + (end ? 1 : 0);
        }
    }
    return out;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error) {
    out = {};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options that take a value accept both "--opt value" and "--opt=value".
        std::string name = arg, value;
        bool hasInline = false;
        if (arg.rfind("--", 0) == 0) {
            const auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasInline = true;
            }
        }
        const Option* option = FindOption(name);
        if (!option) return Refuse(error, "unknown argument '" + arg + "' (see --help)");
        if (!option->set) {
            if (hasInline) return Refuse(error, name + " takes no value");
            out.*(option->flag) = true;
            continue;
        }
        if (!hasInline) {
            if (i + 1 >= argc) return Refuse(error, name + " needs a value");
            value = argv[++i];
        }
        if (!option->set(out, value, error)) return false;
    }
    if (!out.replayPath.empty()) {
        // A replay carries its own seed, start options and input; anything that
        // would change them cannot be honoured.
        if (out.seed || out.start.mode != StartRequest::Mode::None || !out.prefs.empty() ||
            !out.lang.empty() || !out.dataDir.empty() || out.autoplay || !out.scriptPath.empty() ||
            !out.prefsPath.empty() || out.frames || out.seconds || !out.recordPath.empty() ||
            !out.adNetwork.empty() || !out.adSettings.empty() || !out.reducedMotion.empty()) {
            return Refuse(error,
                          "--replay takes only --state, --headless and --save-dir: the replay "
                          "holds the rest");
        }
        out.headless = true;
    }
    return true;
}

const char* VersionText() {
    return "plinkoro " PLINKORO_VERSION "\n";
}

const char* HelpText() {
    static const std::string text = std::string(R"(Usage: plinkoro [options]

Without options the game opens its window. Options:

)") + OptionsHelp() + R"(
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
  key NAME            key or pad button NAME pressed and let go, then one frame: Left,
                      Right, Up, Down, 1..9, Space, Enter, Escape, Tab, ShiftTab, PadA,
                      PadB, PadStart, PadLeft, PadRight, PadUp, PadDown
  state               print the state as one JSON line
  click NAME          press and release at the centre of the shown, interactable
                      button NAME (a node name, or the end of its path "a/b"), once
                      a sliding panel has come to rest; fails when there is none
  texts               print the texts on screen as one JSON line (path -> text)
  ad FORMAT:KEY=VAL   change a setting of the local ad network (as --ad); it holds
                      from the next load on
  ad watch            watch the rewarded video on screen to its end and close it
  ad skip             skip the rewarded video on screen (no reward)
  ad close            close the full-screen ad on screen once it can be closed
                      (waits for that, 30 s at most)
                      ad watch, skip and close fail when no such ad shows
  quit                stop at once (no app event; the store keeps what the last frame
                      saved)
A bad line stops the script with its line number and exit status 3.

Exit status: 0 done, 2 bad command line, 3 script error, 4 replay error.
)";
    return text.c_str();
}

}  // namespace app
