#pragma once
// The plinkoro command line: what a run does, parsed from the arguments.
// Parsing knows nothing of the game; the session (app/main.cpp) carries the
// options out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// One --pref KEY=VALUE: written to the preference store before start-up.
struct PrefSetting {
    enum class Kind { Int, Float, Text };
    std::string key;
    Kind kind = Kind::Int;
    int intValue = 0;
    float floatValue = 0;
    std::string text;

    bool operator==(const PrefSetting&) const = default;
};

// --start: which game to go into once start-up is done.
struct StartRequest {
    // Resume: the game left in the middle, if one is stored; otherwise a classic game.
    enum class Mode { None, Classic, Hard, Level, Resume };
    Mode mode = Mode::None;
    int level = 0;  // Level mode only, from 1

    bool operator==(const StartRequest&) const = default;
};

struct CliOptions {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<uint64_t> seed;
    // Empty: the player's data folder. ":memory:": a fresh store in memory.
    std::string prefsPath;
    std::vector<PrefSetting> prefs;
    std::string dataDir;
    // --save-dir: the writable folder (store, screenshot); empty = the player's data folder.
    std::string saveDir;
    std::string lang;  // "", "en", "zh-Hans" or "zh-Hant"
    // --window: the window's size in points; 0 x 0 leaves it to the game.
    int windowWidth = 0, windowHeight = 0;
    StartRequest start;
    std::optional<uint64_t> frames;
    std::optional<double> seconds;
    bool autoplay = false;
    std::string scriptPath;  // "-" = standard input
    bool printState = false;
    std::string recordPath;
    std::string replayPath;
    // --ads: "" (the preference says, on by default), "on" or "off".
    std::string adNetwork;
    // --ad FORMAT:KEY=VALUE settings of the local ad network, in order.
    std::vector<std::string> adSettings;
    // --reduced-motion: "" (the settings' switch says), "on" or "off".
    std::string reducedMotion;
};

// Parses argv[1..argc). On failure returns false and sets `error` to a one-line
// message naming the offending argument.
bool ParseCommandLine(int argc, const char* const* argv, CliOptions& out, std::string& error);

// "KEY=i:12" and friends; false on a malformed setting.
bool ParsePrefSetting(const std::string& arg, PrefSetting& out, std::string& error);
// "classic", "hard", "level:N" or "resume".
bool ParseStartRequest(const std::string& arg, StartRequest& out);
// The inverse of the two parsers above, for replay files.
std::string FormatPrefSetting(const PrefSetting& p);
std::string FormatStartRequest(const StartRequest& s);

// "plinkoro 1.2.3\n", printed by --version.
const char* VersionText();
// The text printed by --help (also the reference the README quotes).
const char* HelpText();

}  // namespace app
