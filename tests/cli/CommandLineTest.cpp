// The command line as the parser reads it: every option's value, every refusal with its
// exact message, and the --help text's shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Cli.h"

namespace {

using app::CliOptions;
using app::ParseCommandLine;
using app::PrefSetting;
using app::StartRequest;

// Runs the parser the way a program's main would: the name "plinkoro" goes in as argument 0, so
// {"--seed", "2"} arrives as a count of 3. The pointers in argv borrow from args, which is this
// function's own copy and outlives the call. No null pointer follows the last one, so the count
// alone marks the end.
bool Parse(std::vector<std::string> args, CliOptions& out, std::string& error) {
    // Must come before any c_str() is taken: inserting at the front shifts the strings and may
    // reallocate them, which would leave earlier pointers dangling.
    args.insert(args.begin(), "plinkoro");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, error);
}

// One refused command line and the whole message it must give. The message is compared for
// equality, so rewording one in the parser means changing its rows here too.
struct Refusal {
    std::vector<std::string> args;
    std::string error;
};

// Turns each Refusal row into a test of its own, so one wrong message does not hide the others.
class CommandLineRefusal : public testing::TestWithParam<Refusal> {};

// Checks only the false result and the message. What a refused parse leaves in the options is not
// pinned, so callers should not read them after a failure.
TEST_P(CommandLineRefusal, NamesTheArgument) {
    CliOptions o;
    std::string error;
    EXPECT_FALSE(Parse(GetParam().args, o, error));
    EXPECT_EQ(error, GetParam().error);
}

// The rows also fix which error wins. Arguments are read left to right and the first bad one is
// reported: "--seed x --bogus" complains of the seed. An earlier --help does not excuse a later
// unknown argument. The replay conflict is found in either order, as "--autoplay --replay r"
// shows. Limits appear as values just too big for their type: 99999999999999999999 is above 2^64 -
// 1, and 1e39 is above the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Cli, CommandLineRefusal,
    testing::Values(
        Refusal{{"--seed"}, "--seed needs a value"},
        Refusal{{"--frames", "10", "--start"}, "--start needs a value"},
        Refusal{{"--seed=-1"}, "--seed wants a non-negative integer, got '-1'"},
        Refusal{{"--seed", "+1"}, "--seed wants a non-negative integer, got '+1'"},
        Refusal{{"--seed", "99999999999999999999"},
                "--seed wants a non-negative integer, got '99999999999999999999'"},
        Refusal{{"--headless=1"}, "--headless takes no value"},
        Refusal{{"--help="}, "--help takes no value"},
        Refusal{{"--autoplay=yes"}, "--autoplay takes no value"},
        Refusal{{"--state=1"}, "--state takes no value"},
        Refusal{{"--version=2"}, "--version takes no value"},
        Refusal{{"--prefs="}, "--prefs wants a path or :memory:"},
        Refusal{{"--pref", "MONEY"}, "--pref wants KEY=VALUE, got 'MONEY'"},
        Refusal{{"--pref", "=i:1"}, "--pref wants KEY=VALUE, got '=i:1'"},
        Refusal{{"--pref", "MONEY=x:1"},
                "--pref value must start with i:, f: or s: in 'MONEY=x:1'"},
        Refusal{{"--pref", "MONEY=i"}, "--pref value must start with i:, f: or s: in 'MONEY=i'"},
        Refusal{{"--pref", "MONEY=i:1.5"}, "--pref: '1.5' is not an integer"},
        Refusal{{"--pref", "MONEY=i:"}, "--pref: '' is not an integer"},
        Refusal{{"--pref", "SPEED=f:nan"}, "--pref: 'nan' is not a number"},
        Refusal{{"--pref", "SPEED=f:1e39"}, "--pref: '1e39' is not a number"},
        Refusal{{"--data", ""}, "--data wants a folder"},
        Refusal{{"--save-dir="}, "--save-dir wants a folder"},
        Refusal{{"--lang", "fr"}, "--lang wants en, zh-Hans or zh-Hant, got 'fr'"},
        Refusal{{"--window", "1080"}, "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '1080'"},
        Refusal{{"--window", "0x1920"},
                "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '0x1920'"},
        Refusal{{"--window=1080x-5"}, "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '1080x-5'"},
        Refusal{{"--window", "16385x100"},
                "--window wants WIDTHxHEIGHT, e.g. 1080x1920, got '16385x100'"},
        Refusal{{"--start", "endless"},
                "--start wants classic, hard, level:N (N from 1) or resume, got 'endless'"},
        Refusal{{"--start", "level:0"},
                "--start wants classic, hard, level:N (N from 1) or resume, got 'level:0'"},
        Refusal{{"--frames", "ten"}, "--frames wants a non-negative integer, got 'ten'"},
        Refusal{{"--seconds", "-3"}, "--seconds wants a non-negative number, got '-3'"},
        Refusal{{"--seconds", "inf"}, "--seconds wants a non-negative number, got 'inf'"},
        Refusal{{"--script", ""}, "--script wants a file or -"},
        Refusal{{"--record="}, "--record wants a file"},
        Refusal{{"--replay", ""}, "--replay wants a file"},
        Refusal{{"--reduced-motion", "yes"}, "--reduced-motion wants on or off, got 'yes'"},
        Refusal{
            {"--replay", "r", "--reduced-motion", "on"},
            "--replay takes only --state, --headless and --save-dir: the replay holds the rest"},
        Refusal{{"--bogus"}, "unknown argument '--bogus' (see --help)"},
        Refusal{{"--bogus=3"}, "unknown argument '--bogus=3' (see --help)"},
        Refusal{{"-h=1"}, "unknown argument '-h=1' (see --help)"},
        Refusal{{"game.json"}, "unknown argument 'game.json' (see --help)"},
        Refusal{{"--help", "--bogus"}, "unknown argument '--bogus' (see --help)"},
        Refusal{{"--seed", "x", "--bogus"}, "--seed wants a non-negative integer, got 'x'"},
        Refusal{
            {"--replay", "r", "--seed", "2"},
            "--replay takes only --state, --headless and --save-dir: the replay holds the rest"},
        Refusal{
            {"--autoplay", "--replay", "r"},
            "--replay takes only --state, --headless and --save-dir: the replay holds the rest"},
        Refusal{
            {"--replay", "r", "--prefs", ":memory:"},
            "--replay takes only --state, --headless and --save-dir: the replay holds the rest"}),
    [](const testing::TestParamInfo<Refusal>& info) {
        // GoogleTest names may hold only letters, digits and underscores and must be unique, so
        // the arguments themselves cannot serve. Case0 is the first row; inserting a row renumbers
        // those after it.
        return "Case" + std::to_string(info.index);
    });

TEST(Cli, NoArgumentsAskForNothing) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(Parse({}, o, error)) << error;
    EXPECT_FALSE(o.help || o.version || o.headless || o.autoplay || o.printState);
    // These three must test false when not given, so that a caller can tell an absent limit or
    // seed from one that was set.
    EXPECT_FALSE(o.seed || o.frames || o.seconds);
    // Zero stands for no size asked. It cannot be mistaken for a user's choice, because the parser
    // refuses "0x1920".
    EXPECT_EQ(o.windowWidth, 0);
    EXPECT_EQ(o.start.mode, StartRequest::Mode::None);
    EXPECT_TRUE(o.prefsPath.empty() && o.prefs.empty() && o.dataDir.empty() && o.saveDir.empty() &&
                o.lang.empty() && o.scriptPath.empty() && o.recordPath.empty() &&
                o.replayPath.empty());
}

TEST(Cli, EveryOptionReachesItsField) {
    CliOptions o;
    std::string error;
    // Mixes the two spellings, "--name value" and "--name=value". An inline value starts after the
    // first equals sign, so "--pref=SPEED=f:0.25" yields "SPEED=f:0.25", which is then split again
    // into key and value. Neither -h nor --version ends the parse: both are set along with the
    // rest.
    ASSERT_TRUE(Parse({"--headless",
                       "--seed",
                       "18446744073709551615",
                       "--prefs=:memory:",
                       "--pref",
                       "MONEY=i:-4",
                       "--pref=SPEED=f:0.25",
                       "--pref",
                       "NAME=s:a=b c",
                       "--data",
                       "d",
                       "--save-dir",
                       "saves",
                       "--lang=zh-Hant",
                       "--window",
                       "1080x1920",
                       "--start",
                       "level:12",
                       "--frames=30",
                       "--seconds",
                       "1.5",
                       "--autoplay",
                       "--script",
                       "-",
                       "--state",
                       "--record",
                       "out.replay",
                       "--reduced-motion=on",
                       "-h",
                       "--version"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless && o.autoplay && o.printState && o.help && o.version);
    // This is 2^64 - 1, the largest unsigned 64-bit number; reading it through a signed or
    // floating type would refuse or change it.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.prefsPath, ":memory:");
    EXPECT_EQ(o.saveDir, "saves");
    // Repeated --pref settings add up in the order given instead of replacing one another. Each
    // fills only the value field of its kind and leaves the others zero or empty. The key ends at
    // the first equals sign, so the text "a=b c" keeps its own. 0.25 is exact in binary, which
    // makes the equality comparison sound.
    const std::vector<PrefSetting> prefs = {
        {"MONEY", PrefSetting::Kind::Int, -4, 0, ""},
        {"SPEED", PrefSetting::Kind::Float, 0, 0.25f, ""},
        {"NAME", PrefSetting::Kind::Text, 0, 0, "a=b c"},
    };
    EXPECT_EQ(o.prefs, prefs);
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_EQ(o.lang, "zh-Hant");
    EXPECT_EQ(o.windowWidth, 1080);
    EXPECT_EQ(o.windowHeight, 1920);
    EXPECT_EQ(o.start, (StartRequest{StartRequest::Mode::Level, 12}));
    EXPECT_EQ(o.frames, 30u);
    EXPECT_EQ(o.seconds, 1.5);
    EXPECT_EQ(o.scriptPath, "-");
    EXPECT_EQ(o.recordPath, "out.replay");
    EXPECT_EQ(o.reducedMotion, "on");
}

TEST(Cli, ALaterOptionWinsAndAValueIsTakenAsItIs) {
    CliOptions o;
    std::string error;
    // "--prefs" takes the next argument whatever it looks like, so "--seed" becomes the path. The
    // "--help" after it is then read as an option, not as a seed.
    ASSERT_TRUE(Parse({"--seed", "1", "--seed", "2", "--start", "hard", "--start", "resume",
                       "--prefs", "--seed", "--help"},
                      o, error))
        << error;
    EXPECT_EQ(o.seed, 2u);
    EXPECT_EQ(o.start.mode, StartRequest::Mode::Resume);
    EXPECT_EQ(o.prefsPath, "--seed");
    EXPECT_TRUE(o.help);
}

TEST(Cli, AReplayIsHeadlessAndTakesState) {
    CliOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--replay", "r.replay", "--state", "--window", "100x100", "--save-dir", "s"},
                      o, error))
        << error;
    EXPECT_EQ(o.saveDir, "s");  // where the replayed game writes changes nothing of it
    // No --headless was passed: --replay alone switches it on.
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.printState);
    EXPECT_EQ(o.replayPath, "r.replay");
}

// Parsing and formatting must be exact inverses for these forms, so a setting written out as text
// can be read in again unchanged.
TEST(Cli, StartAndPrefSettingsReadBackAsWritten) {
    for (const char* text : {"classic", "hard", "level:3", "resume"}) {
        StartRequest s;
        ASSERT_TRUE(app::ParseStartRequest(text, s)) << text;
        EXPECT_EQ(app::FormatStartRequest(s), text);
    }
    // 0.1 has no exact float form, so the formatter has to print the short text and not
    // 0.100000001. "C=s:" shows that empty text is a valid value, while an empty integer is
    // refused.
    for (const char* text : {"A=i:-7", "B=f:0.1", "C=s:", "D=s:x=y"}) {
        PrefSetting p;
        std::string error;
        ASSERT_TRUE(app::ParsePrefSetting(text, p, error)) << text;
        EXPECT_EQ(app::FormatPrefSetting(p), text);
    }
}

// Every option the parser knows is in the help text, in the two-column form the README
// copies.
TEST(Cli, HelpListsEveryOptionInItsColumn) {
    const std::string help = app::HelpText();
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test.
    EXPECT_EQ(help.rfind("Usage: plinkoro [options]\n", 0), 0u);
    // The leading newline and two spaces tie each entry to the start of a line, and the padding
    // puts its description at column 22, counted from 0. Only the first words are pinned, so the
    // rest of a description can change freely. The list is kept by hand: a new option is checked
    // only once it has an entry here.
    for (const char* line :
         {"\n  --headless          no window",   "\n  --seed N            seed",
          "\n  --prefs PATH        preference",  "\n  --pref KEY=VALUE    written",
          "\n  --data DIR          folder",      "\n  --save-dir DIR      the folder",
          "\n  --lang LANG         en,",         "\n  --window WxH        size",
          "\n  --start MODE        once",        "\n  --frames N          stop",
          "\n  --seconds S         stop",        "\n  --autoplay          the built-in",
          "\n  --script FILE       run",         "\n  --state             print",
          "\n  --record FILE       write",       "\n  --replay FILE       play",
          "\n  --version           print",       "\n  --reduced-motion M  on: shakes",
          "\n  -h, --help          this text\n", "\n  key NAME            key or pad"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

}  // namespace
