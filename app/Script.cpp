/*
 * Turns lines of script text into commands and plays them against a running game. A source (a
 * stream, standard input or a prepared list) hands out one command per Next call, and the first
 * two get theirs from ParseScriptLine. RunScript pulls from the source and translates each command
 * into queued input and frames on the host. Next returns false both at the end and on a bad line;
 * only a non-empty error string tells the two apart, so callers must pass that string in empty.
 */
#include "app/Script.h"
#include "board/GameState.h"
#include "engine/Parse.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

namespace app {
namespace {

// Longer waits than this (about four months of game time) are typing errors.
constexpr double kMaxSeconds = 1e7;
// The same for frames, at the game's 30 frames a second.
constexpr uint64_t kMaxFrames = 300'000'000;
// No command is anywhere near this long; a longer line is not a script.
constexpr size_t kMaxLineLength = 4096;

// The words are views into `s`, so they are valid only as long as the text behind it. Carriage
// returns count as blanks, which lets a file with CRLF line ends parse like any other.
std::vector<std::string_view> SplitWords(std::string_view s) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\r') ++j;
        // Trailing blanks leave j equal to i at the end of the text; without this test they would
        // add an empty word and upset the argument counts.
        if (j > i) words.push_back(s.substr(i, j - i));
        i = j;
    }
    return words;
}

bool ToU64(std::string_view s, uint64_t& v) {
    return eng::ParseNumber(s, v);
}

bool ToDouble(std::string_view s, double& v) {
    return eng::ParseNumber(s, v);
}

// Both bounds are inclusive, so 0 and 1 themselves pass. `out` is written only after both numbers
// have been accepted.
bool ToViewport(std::string_view x, std::string_view y, eng::Vec2& out) {
    double vx = 0, vy = 0;
    if (!ToDouble(x, vx) || !ToDouble(y, vy)) return false;
    if (vx < 0 || vx > 1 || vy < 0 || vy > 1) return false;
    out = {static_cast<float>(vx), static_cast<float>(vy)};
    return true;
}

// Reads commands lazily from a stream it does not own. Reaching the end leaves `error` as it was,
// while a bad line fills it with the source's name and the line number in front of the parser's
// message.
class StreamSource : public ScriptSource {
public:
    StreamSource(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}
    bool Next(ScriptCommand& out, std::string& error) override {
        std::string text;
        while (std::getline(in_, text)) {
            // Counted for blank and comment lines too, so that the number in a message matches the
            // line in the file.
            ++line_;
            std::optional<ScriptCommand> cmd;
            if (!ParseScriptLine(text, line_, cmd, error)) {
                error = name_ + " line " + std::to_string(line_) + ": " + error;
                return false;
            }
            if (cmd) {
                out = *cmd;
                return true;
            }
        }
        return false;
    }

private:
    // Borrowed: the stream has to outlive this object, also when it was made through FromStream.
    std::istream& in_;
    std::string name_;
    int line_ = 0;
};

// Standard input, read with poll and read: a stop signal may be taken by another thread
// (a window's), so the wait for the next line looks at `stopped` a few times a second
// instead of counting on an interrupted read.
class StdinSource : public ScriptSource {
public:
    explicit StdinSource(std::function<bool()> stopped) : stopped_(std::move(stopped)) {}
    bool Next(ScriptCommand& out, std::string& error) override {
        std::string text;
        while (ReadLine(text, error)) {
            ++line_;
            std::optional<ScriptCommand> cmd;
            if (!ParseScriptLine(text, line_, cmd, error)) {
                error = "stdin line " + std::to_string(line_) + ": " + error;
                return false;
            }
            if (cmd) {
                out = *cmd;
                return true;
            }
        }
        return false;
    }

private:
    // Delivers the next line without its newline, or returns false at the end of input, on a stop
    // request or on an overlong line; only the last of these sets `error`. It bypasses std::cin
    // because poll cannot see bytes that a stream has already taken into its own buffer.
    bool ReadLine(std::string& out, std::string& error) {
        for (;;) {
            // Buffered lines are served before anything else. One read can bring in several lines,
            // and those are still handed out after the input has ended or a stop was requested.
            const size_t nl = buf_.find('\n');
            if (nl != std::string::npos) {
                out.assign(buf_, 0, nl);
                buf_.erase(0, nl + 1);
                return true;
            }
            // Keeps input without a newline from growing the buffer without bound: at 4096 bytes
            // one more read of up to 4096 is allowed, so it holds 8192 at most. The count is line_
            // + 1 because Next has not counted this line yet.
            if (buf_.size() > kMaxLineLength) {
                error = "stdin line " + std::to_string(line_ + 1) + ": line longer than " +
                        std::to_string(kMaxLineLength) + " characters";
                return false;
            }
            if (eof_) {
                // A last line that lacks its newline is still a command. It is delivered once, and
                // the following call finds the buffer empty and reports the end.
                if (buf_.empty()) return false;
                out = std::move(buf_);
                // A moved-from string has an unspecified value, so it is cleared explicitly; the
                // empty test above depends on that.
                buf_.clear();
                return true;
            }
            // The callback may be an empty function, and calling one of those throws, hence the
            // first half of the test.
            if (stopped_ && stopped_()) return false;
            pollfd p{0, POLLIN, 0};
            // Waits at most 250 ms, so `stopped_` is asked about four times a second while no
            // input comes.
            const int r = poll(&p, 1, 250);
            if (r < 0 && errno != EINTR) eof_ = true;
            // A timeout (0) and an interrupted wait both go round again, past the stop check.
            // After any other poll error eof_ is set, so the next round hands out what is left and
            // ends.
            if (r <= 0) continue;
            char chunk[4096];
            const ssize_t n = read(0, chunk, sizeof chunk);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // A read of 0 bytes means that the writing end has closed. The loop continues instead
            // of returning so that an unfinished last line still gets out.
            if (n <= 0) {
                eof_ = true;
                continue;
            }
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }

    std::function<bool()> stopped_;
    std::string buf_;
    bool eof_ = false;
    int line_ = 0;
};

// Plays back commands that were parsed beforehand, so its Next can only run out and leaves the
// error string alone.
class ListSource : public ScriptSource {
public:
    explicit ListSource(std::vector<ScriptCommand> cmds) : cmds_(std::move(cmds)) {}
    bool Next(ScriptCommand& out, std::string&) override {
        if (next_ >= cmds_.size()) return false;
        out = cmds_[next_++];
        return true;
    }

private:
    std::vector<ScriptCommand> cmds_;
    size_t next_ = 0;
};

// Stream formatting drops trailing zeros: 60 gives "60" and 2.5 gives "2.5", where std::to_string
// would give "60.000000".
std::string ShortNumber(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

int GameStateFromName(std::string_view name) {
    const auto state = kGameStateNames.FromName(name);
    return state ? static_cast<int>(*state) : -1;
}

const char* GameStateName(int state) {
    const std::string_view name = kGameStateNames.Name(static_cast<GameState>(state));
    // Every name in the table is a literal, so its data ends in a terminator.
    return name.empty() ? "Unknown" : name.data();
}

bool ParseScriptLine(std::string_view text, int lineNo, std::optional<ScriptCommand>& out,
                     std::string& error) {
    // Cleared first, so that a blank or bad line cannot leave an earlier command in `out`.
    out.reset();
    if (text.size() > kMaxLineLength) {
        error = "line longer than " + std::to_string(kMaxLineLength) + " characters";
        return false;
    }
    // The comment sign works anywhere, even inside a word: "click A#b" asks for the button "A".
    // The length limit above counts the comment as well.
    if (const auto hash = text.find('#'); hash != std::string_view::npos)
        text = text.substr(0, hash);
    const auto w = SplitWords(text);
    if (w.empty()) return true;
    ScriptCommand c;
    c.line = lineNo;
    const std::string_view verb = w[0];
    // Checks the number of words after the verb, both bounds inclusive. The subtraction cannot
    // wrap because an empty line has already returned.
    auto wantArgs = [&](size_t lo, size_t hi, const char* usage) {
        if (w.size() - 1 < lo || w.size() - 1 > hi) {
            error = std::string("usage: ") + usage;
            return false;
        }
        return true;
    };
    if (verb == "frames") {
        if (!wantArgs(1, 1, "frames N")) return false;
        c.kind = ScriptCommand::Kind::Frames;
        if (!ToU64(w[1], c.frames) || c.frames > kMaxFrames) {
            error = "frames wants an integer from 0 to " + std::to_string(kMaxFrames) +
                    " (about four months), got '" + std::string(w[1]) + "'";
            return false;
        }
    } else if (verb == "wait") {
        if (!wantArgs(1, 1, "wait SECONDS")) return false;
        c.kind = ScriptCommand::Kind::Wait;
        if (!ToDouble(w[1], c.seconds) || c.seconds < 0 || c.seconds > kMaxSeconds) {
            error = "wait wants a non-negative number of seconds, got '" + std::string(w[1]) + "'";
            return false;
        }
    } else if (verb == "press" || verb == "move" || verb == "release" || verb == "tap") {
        const std::string usage = std::string(verb) + " VX VY";
        if (!wantArgs(2, 2, usage.c_str())) return false;
        c.kind = verb == "press"     ? ScriptCommand::Kind::Press
                 : verb == "move"    ? ScriptCommand::Kind::Move
                 : verb == "release" ? ScriptCommand::Kind::Release
                                     : ScriptCommand::Kind::Tap;
        if (!ToViewport(w[1], w[2], c.viewport)) {
            error = std::string(verb) + " wants viewport coordinates between 0 and 1";
            return false;
        }
    } else if (verb == "shoot") {
        if (!wantArgs(1, 1, "shoot COLUMN")) return false;
        c.kind = ScriptCommand::Kind::Shoot;
        uint64_t col = 0;
        if (!ToU64(w[1], col) || col > 4) {
            error = "shoot wants a column from 0 to 4, got '" + std::string(w[1]) + "'";
            return false;
        }
        // The narrowing cast comes after the range check, so a huge number is refused instead of
        // being cut down to a valid column.
        c.column = static_cast<int>(col);
    } else if (verb == "until") {
        if (!wantArgs(1, 2, "until STATE [SECONDS]")) return false;
        c.kind = ScriptCommand::Kind::Until;
        // One state, or several separated by "|": the first one reached ends the wait.
        std::string_view names = w[1];
        // Each name sets the bit of its value: states 3 and 5 give 8 | 32 = 40, and a repeated
        // name changes nothing. The list must be a single word, since "until A | B" splits into
        // three arguments and fails the count.
        while (!names.empty()) {
            const auto bar = names.find('|');
            const std::string_view name = names.substr(0, bar);
            const int state = GameStateFromName(name);
            if (state < 0) {
                error = "until: '" + std::string(name) + "' is not a GameState name";
                return false;
            }
            c.states |= 1u << state;
            if (bar == std::string_view::npos) break;
            names.remove_prefix(bar + 1);
            // Without this check a trailing "|" would simply end the loop and be accepted.
            if (names.empty()) {
                error = "until: a state name must follow '|'";
                return false;
            }
        }
        // The limit when none is given, which is 1800 frames at 30 frames a second.
        c.seconds = 60;
        if (w.size() == 3 &&
            (!ToDouble(w[2], c.seconds) || c.seconds < 0 || c.seconds > kMaxSeconds)) {
            error = "until wants a non-negative number of seconds, got '" + std::string(w[2]) + "'";
            return false;
        }
    } else if (verb == "event") {
        if (!wantArgs(1, 1, "event focus|blur|pause|resume|quit")) return false;
        // These events go to the game through the host. `event quit` therefore differs from the
        // `quit` command, which ends the script itself without queuing anything.
        c.kind = ScriptCommand::Kind::Event;
        const std::string_view e = w[1];
        if (e == "focus") {
            c.event = eng::AppEvent::FocusGained;
        } else if (e == "blur") {
            c.event = eng::AppEvent::FocusLost;
        } else if (e == "pause") {
            c.event = eng::AppEvent::Paused;
        } else if (e == "resume") {
            c.event = eng::AppEvent::Resumed;
        } else if (e == "quit") {
            c.event = eng::AppEvent::Quit;
        } else {
            error = "event wants focus, blur, pause, resume or quit, got '" + std::string(e) + "'";
            return false;
        }
    } else if (verb == "key") {
        if (!wantArgs(1, 1, "key NAME")) return false;
        c.kind = ScriptCommand::Kind::Key;
        const auto key = eng::KeyFromName(w[1]);
        if (!key) {
            error =
                "key wants a key name (Left, Right, Up, Down, 1..9, Space, Enter, Escape, "
                "Tab, ShiftTab, PadA, PadB, PadStart, PadLeft, PadRight, PadUp, PadDown), "
                "got '" +
                std::string(w[1]) + "'";
            return false;
        }
        c.key = *key;
    } else if (verb == "state") {
        if (!wantArgs(0, 0, "state")) return false;
        c.kind = ScriptCommand::Kind::State;
    } else if (verb == "quit") {
        if (!wantArgs(0, 0, "quit")) return false;
        c.kind = ScriptCommand::Kind::Quit;
    } else if (verb == "click") {
        if (!wantArgs(1, 1, "click NAME")) return false;
        c.kind = ScriptCommand::Kind::Click;
        // Any name passes here; whether such a button is shown can only be known when the command
        // runs.
        c.name = std::string(w[1]);
    } else if (verb == "ad") {
        if (!wantArgs(1, 1, "ad FORMAT:KEY=VALUE|watch|skip|close")) return false;
        c.kind = ScriptCommand::Kind::Ad;
        c.name = std::string(w[1]);
        // Only the presence of ':' and '=' is checked. The host judges the setting itself when the
        // command runs, so a refused one can still stop a script that parsed without error.
        if (c.name != "watch" && c.name != "skip" && c.name != "close" &&
            (c.name.find(':') == std::string::npos || c.name.find('=') == std::string::npos)) {
            error = "ad wants FORMAT:KEY=VALUE, watch, skip or close, got '" + c.name + "'";
            return false;
        }
    } else if (verb == "texts") {
        if (!wantArgs(0, 0, "texts")) return false;
        c.kind = ScriptCommand::Kind::Texts;
    } else {
        error = "unknown command '" + std::string(verb) + "'";
        return false;
    }
    out = c;
    return true;
}

std::unique_ptr<ScriptSource> ScriptSource::FromStream(std::istream& in, std::string name) {
    return std::make_unique<StreamSource>(in, std::move(name));
}

std::unique_ptr<ScriptSource> ScriptSource::Open(const std::string& path, std::string& error,
                                                 std::function<bool()> stopped) {
    // Standard input is not read ahead, because its later lines may depend on what the game
    // prints. `stopped` is used on this path only.
    if (path == "-") return std::make_unique<StdinSource>(std::move(stopped));
    std::ifstream in(path);
    if (!in) {
        error = "cannot read script '" + path + "'";
        return nullptr;
    }
    // A file is checked whole first, so that a typo at its end does not cost a
    // long run.
    StreamSource reader(in, path);
    std::vector<ScriptCommand> cmds;
    ScriptCommand c;
    while (reader.Next(c, error)) cmds.push_back(c);
    // Next has returned false, and the message is what separates a bad line from the end of the
    // file. A leftover message from the caller would make a good file fail.
    if (!error.empty()) return nullptr;
    // The list owns its commands, so the file stream can close when this function returns.
    return std::make_unique<ListSource>(std::move(cmds));
}

// Commands run as they arrive, so when a later line from a stream turns out bad, the earlier ones
// have already taken effect. A run that stops in the middle of a command returns 0 with `quit`
// set; it does not count as a script failure.
int RunScript(ScriptSource& source, ScriptHost& host, bool& quit, std::string& error) {
    quit = false;
    const int fps = host.framesPerSecond();
    // Rounds to the nearest frame: at 30 frames a second 0.5 s is 15 frames, while 0.01 s is 0.3
    // and becomes none.
    auto framesFor = [fps](double seconds) {
        return static_cast<uint64_t>(std::llround(seconds * fps));
    };
    // Runs a single frame and returns false once the run has to stop. Cases that queue more input
    // afterwards must check it first.
    auto one = [&]() {
        if (!host.RunFrames(1)) quit = true;
        return !quit;
    };
    ScriptCommand c;
    while (source.Next(c, error)) {
        using K = ScriptCommand::Kind;
        switch (c.kind) {
            case K::Frames:
                if (!host.RunFrames(c.frames)) quit = true;
                break;
            case K::Wait:
                if (!host.RunFrames(framesFor(c.seconds))) quit = true;
                break;
            case K::Press:
                // The pointer stays down after this command until a `release` or the second half
                // of a tap, so `press`, `move` and `release` together make a drag.
                host.QueuePointer(0, c.viewport);
                one();
                break;
            case K::Move:
                host.QueuePointer(1, c.viewport);
                one();
                break;
            case K::Release:
                host.QueuePointer(2, c.viewport);
                one();
                break;
            case K::Tap:
            case K::Shoot: {
                // A shot is a tap at a point the host works out from the column. Down and up get a
                // frame each, so either command takes two frames.
                const eng::Vec2 at = c.kind == K::Tap ? c.viewport : host.ColumnViewport(c.column);
                host.QueuePointer(0, at);
                if (!one()) break;
                host.QueuePointer(2, at);
                one();
                break;
            }
            case K::Until: {
                const uint64_t limit = framesFor(c.seconds);
                uint64_t ran = 0;
                auto reached = [&] {
                    const int st = host.PlayState();
                    // PlayState is -1 before the game exists, and shifting by a negative amount or
                    // by 32 and more is undefined, so the range is tested before the shift.
                    return st >= 0 && st < 32 && (c.states >> st & 1u);
                };
                // The state is looked at before the first frame, so one that already holds costs
                // no time, and once more after the last. With `until X 2` at 30 frames a second
                // that is up to 60 frames and 61 looks.
                while (!reached()) {
                    if (ran >= limit) {
                        std::string names;
                        for (int k = 0; k < 32; ++k)
                            if (c.states >> k & 1u)
                                names += (names.empty() ? "" : "|") + std::string(GameStateName(k));
                        error = "line " + std::to_string(c.line) + ": state " + names +
                                " not reached within " + ShortNumber(c.seconds) + " s (state is " +
                                GameStateName(host.PlayState()) + ")";
                        return 3;
                    }
                    // Leaves only the while loop; the test after the switch then ends the script
                    // with 0 because `quit` is set.
                    if (!one()) break;
                    ++ran;
                }
                break;
            }
            case K::Event:
                host.QueueAppEvent(c.event);
                one();
                break;
            case K::Key:
                // Down and up are queued together, so a key press takes one frame where a tap
                // takes two.
                host.QueueKey(c.key, true);
                host.QueueKey(c.key, false);
                one();
                break;
            case K::State:
                // Runs no frame, so the line shows the state exactly as the previous command left
                // it.
                host.PrintState();
                break;
            case K::Click: {
                // A panel's buttons answer once it is still: wait for that, two seconds at most.
                for (uint64_t k = 0; k < framesFor(2) && host.PanelsMoving(); ++k)
                    if (!one()) break;
                // The break inside the wait leaves only the for loop, so a stopped run has to be
                // caught again here before any input is queued. A panel that still moves after the
                // two seconds is no error: the button is looked up anyway.
                if (quit) break;
                eng::Vec2 at;
                if (!host.ButtonViewport(c.name, at)) {
                    error = "line " + std::to_string(c.line) + ": no shown, interactable button '" +
                            c.name + "'";
                    return 3;
                }
                host.QueuePointer(0, at);
                if (!one()) break;
                host.QueuePointer(2, at);
                one();
                break;
            }
            case K::Texts:
                host.PrintTexts();
                break;
            case K::Ad: {
                // Sets the message and yields the status in one go, so that a failing branch can
                // return it directly.
                auto fail = [&](const std::string& why) {
                    error = "line " + std::to_string(c.line) + ": " + why;
                    return 3;
                };
                if (c.name != "watch" && c.name != "skip" && c.name != "close") {
                    std::string why;
                    // The reason goes into a string of its own and reaches `error` only through
                    // fail, because text left in `error` would turn a normal end of the script
                    // into status 3.
                    if (!host.AdSetting(c.name, why)) return fail(why);
                    break;
                }
                const std::string screen = host.AdOnScreen();
                const bool video = screen == "video" || screen == "video2";
                std::string button;
                if (c.name == "close") {
                    if (screen != "interstitial") return fail("no full-screen ad on screen");
                    button = "Interstitial/AdClose";
                } else {
                    if (!video) return fail("no rewarded video on screen");
                    // `watch` presses the video's close button, so it waits below until that
                    // button is shown; `skip` waits for the skip button in the same way.
                    button = c.name == "skip" ? "Video/AdSkip" : "Video/AdClose";
                }
                // Through the ad's own buttons, as a player presses them (and a replay sees).
                eng::Vec2 at;
                for (uint64_t k = 0; k < framesFor(30) && !host.ButtonViewport(button, at); ++k)
                    if (!one()) break;
                if (quit) break;
                // The loop ends either with the button found or after 30 s, so the lookup is
                // repeated to tell which. It also fills `at` with the button's current place.
                if (!host.ButtonViewport(button, at))
                    return fail(c.name == "skip" ? "the video has ended: nothing to skip"
                                                 : "the ad did not end within 30 s");
                host.QueuePointer(0, at);
                if (!one()) break;
                host.QueuePointer(2, at);
                one();
                break;
            }
            case K::Quit:
                quit = true;
                return 0;
        }
        // Catches every case above that set `quit` and broke out, before another command is read.
        if (quit) return 0;
    }
    return error.empty() ? 0 : 3;
}

}  // namespace app
