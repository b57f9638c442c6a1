#pragma once
// Script commands: a line-oriented language that drives a run of the game
// (tests, bug reports, automation). Parsing is separate from running so that a
// script file can be checked whole before anything runs; standard input is read
// one line at a time, so a test can talk to a running game through a pipe.
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace app {

struct ScriptCommand {
    enum class Kind {
        Frames,
        Wait,
        Press,
        Move,
        Release,
        Tap,
        Shoot,
        Until,
        Event,
        State,
        Quit,
        Click,
        Texts,
        Key,
        Ad,
    };
    Kind kind = Kind::Frames;
    int line = 0;          // 1-based line number in its source
    uint64_t frames = 0;   // Frames
    double seconds = 0;    // Wait; Until's limit
    eng::Vec2 viewport{};  // Press, Move, Release, Tap
    int column = 0;        // Shoot
    unsigned states = 0;   // Until: bit k set for GameState value k (STATE or A|B|...)
    eng::AppEvent event = eng::AppEvent::FocusGained;
    std::string name;                // Click: a button's node name or path; Ad: its argument
    eng::Key key = eng::Key::Space;  // Key
};

// Parses one line. Blank lines and comments give an empty optional and true; a
// bad line gives false and a message (without the line number).
bool ParseScriptLine(std::string_view text, int lineNo, std::optional<ScriptCommand>& out,
                     std::string& error);

// Commands in order, from a file (checked whole when opened) or from a stream
// read lazily.
class ScriptSource {
public:
    // "-" reads standard input line by line, and ends as soon as `stopped` says so, even
    // while it waits for a line. On failure returns null and sets `error` ("line N: ..."
    // for a bad line of a file).
    static std::unique_ptr<ScriptSource> Open(const std::string& path, std::string& error,
                                              std::function<bool()> stopped = {});
    static std::unique_ptr<ScriptSource> FromStream(std::istream& in, std::string name);

    virtual ~ScriptSource() = default;
    // The next command; false at the end. A bad line sets `error` ("line N: ...")
    // and returns false.
    virtual bool Next(ScriptCommand& out, std::string& error) = 0;
};

// What the script runner needs from the run it drives.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // Runs frames one by one; false as soon as the run has to stop (limit, quit).
    virtual bool RunFrames(uint64_t n) = 0;
    virtual int framesPerSecond() const = 0;
    // Queued for the next frame's input step.
    virtual void QueuePointer(int kind /*0 down, 1 move, 2 up*/, eng::Vec2 viewport) = 0;
    virtual void QueueAppEvent(eng::AppEvent e) = 0;
    // A key or pad button going down or up, for the next frame's input step.
    virtual void QueueKey(eng::Key, bool /*down*/) {}
    // Where a shot over `column` presses, in viewport coordinates.
    virtual eng::Vec2 ColumnViewport(int column) const = 0;
    // The play state right now, as a GameState value (-1 before the game exists).
    virtual int PlayState() const = 0;
    virtual void PrintState() = 0;
    // Where the shown, interactable button named `name` (a node name, or a path "a/b" that
    // ends its path) is, in viewport coordinates; false when there is none.
    virtual bool ButtonViewport(const std::string& name, eng::Vec2& out) const = 0;
    // One JSON line of the texts on screen: node path -> text.
    virtual void PrintTexts() = 0;
    // A panel is sliding in or out (its buttons ignore presses until it is still).
    virtual bool PanelsMoving() const = 0;
    // `ad FORMAT:KEY=VALUE`: false with a message when the setting is refused.
    virtual bool AdSetting(const std::string& setting, std::string& error) = 0;
    // The ad surface on screen: "none", "interstitial", "video" or "video2".
    virtual std::string AdOnScreen() const = 0;
};

// Runs commands from `source` against `host` until the source ends, `quit`, or
// the run stops. Returns 0 when the script ran to its end or quit, 3 on a bad
// line or a failed `until` (message on `error`), and sets `quit` when the
// script asked to stop or the run had to stop.
int RunScript(ScriptSource& source, ScriptHost& host, bool& quit, std::string& error);

// GameState names, by value (0 None .. 11 UseItem); -1 for an unknown name.
int GameStateFromName(std::string_view name);
const char* GameStateName(int state);

}  // namespace app
