#pragma once
// Replay files: everything needed to run a game again exactly - the seed, the
// start options, the preference store as it was at start-up, and the input by
// frame.
//
// The file is text, one record a line, written as the run goes (so a crash
// leaves a usable replay of everything up to it):
//
//   plinkoro-replay 1
//   seed 1
//   fps 30
//   start classic                   (optional)
//   pref COURSE=i:1                 (repeatable, in command-line order)
//   lang en                         (optional)
//   data /some/dir                  (optional)
//   autoplay 1                      (optional: the built-in player played)
//   ads off                         (optional: --ads)
//   ad video:fill=0                 (repeatable: --ad, in command-line order)
//   store <base64>                  (optional: the store file's bytes before
//   start-up) store-wal <base64>              (optional: its write-ahead log)
//   input
//   120 down 320 340                pointer down at screen position (design
//   pixels) 121 up 320 340 130 move 300 200 200 event pause focus, blur, pause,
//   resume or quit 201 dt 0.0341                   frame time of a windowed
//   frame (not headless) end 3600                        frames the run lasted
//   (missing after a crash)
//
// Frame numbers count from 1; an input line names the frame whose input step
// delivers it. Positions are written with enough digits to read back the same
// float. Keys and pad buttons are records like "140 key Space down" (the key's
// name as scripts give it, then down or up).
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Math.h"

namespace app {

// No recorded run is longer (about four months at 30 frames a second); a frame number
// beyond it makes the replay unreadable rather than a run that never ends.
inline constexpr uint64_t kMaxReplayFrames = 300'000'000;

struct ReplayInput {
    enum class Kind { Down, Move, Up, Event, Dt, Key };
    uint64_t frame = 0;
    Kind kind = Kind::Down;
    eng::Vec2 screen{};
    eng::AppEvent event = eng::AppEvent::FocusGained;
    float dt = 0;
    eng::Key key = eng::Key::Space;  // Key: which, and whether it went down or up
    bool keyDown = true;
};

struct ReplayHeader {
    uint64_t seed = 1;
    int fps = 30;
    StartRequest start;
    std::vector<PrefSetting> prefs;
    std::string lang;
    std::string dataDir;
    bool autoplay = false;                // the built-in player made the input
    std::string adNetwork;                // --ads: "", "on" or "off"
    std::vector<std::string> adSettings;  // --ad, in order
    std::optional<std::string> store;     // raw bytes of the store file
    std::optional<std::string> storeWal;  // raw bytes of its "-wal" file
};

struct ReplayData {
    ReplayHeader header;
    std::vector<ReplayInput> inputs;  // in frame order
    std::optional<uint64_t> endFrame;
};

// Writes a replay while the run goes.
class ReplayWriter {
public:
    bool Open(const std::string& path, const ReplayHeader& header, std::string& error);
    bool isOpen() const { return out_.is_open(); }
    void Add(const ReplayInput& in);
    // Writes the end record and closes the file.
    void Finish(uint64_t frames);

private:
    std::ofstream out_;
    uint64_t sinceFlush_ = 0;
};

bool ReadReplay(const std::string& path, ReplayData& out, std::string& error);

// The bytes of a file, if it exists and can be read.
std::optional<std::string> ReadFileBytes(const std::string& path);

std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& bytes);

}  // namespace app
