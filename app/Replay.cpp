/*
 * Writes and reads replay files, a line-based text format with a header section, an "input" line
 * and then input records by frame. ReplayWriter goes through Open, any number of Add calls and
 * Finish, while ReadReplay parses the whole file into a ReplayData and stops at the first bad
 * line. The two sides share the magic line, the event names and the Base64 helpers, so a change to
 * a record has to be made in both the writer and the reader.
 */
#include "app/Replay.h"
#include "engine/Parse.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/Compat.h"

namespace app {
namespace {

// ReadReplay compares the whole first line with this text, so changing it makes existing replays
// unreadable.
constexpr const char* kMagic = "plinkoro-replay 1";
// A character's position is its six-bit value. Base64Decode spells out the same mapping as ranges,
// so the two must agree.
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A stream's default six significant digits could change a float on the way through the file,
// hence to_chars. It writes no terminating zero, so the string is built from the range up to the
// returned end.
std::string FloatText(float f) {
    char buf[64];
    auto [p, ec] = eng::compat::to_chars(buf, buf + sizeof buf, f);
    (void)ec;
    return std::string(buf, p);
}

// These words are part of the file format. EventFromName compares against them, so a new event
// needs a case here and an entry in that function's list.
const char* EventName(eng::AppEvent e) {
    switch (e) {
        case eng::AppEvent::FocusGained:
            return "focus";
        case eng::AppEvent::FocusLost:
            return "blur";
        case eng::AppEvent::Paused:
            return "pause";
        case eng::AppEvent::Resumed:
            return "resume";
        case eng::AppEvent::Quit:
            return "quit";
    }
    return "focus";
}

// Inverts EventName by trying each event in turn; `e` is left alone when nothing matches.
bool EventFromName(const std::string& s, eng::AppEvent& e) {
    for (auto ev : {eng::AppEvent::FocusGained, eng::AppEvent::FocusLost, eng::AppEvent::Paused,
                    eng::AppEvent::Resumed, eng::AppEvent::Quit}) {
        if (s == EventName(ev)) {
            e = ev;
            return true;
        }
    }
    return false;
}

template <class T>
bool Number(const std::string& s, T& v) {
    return eng::ParseNumber(s, v);
}

}  // namespace

// Turns each three bytes into four characters and pads the last group with '='. The reserve is
// exact: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The uint8_t casts keep bytes of 128 and
// above from being sign-extended into their neighbours' bits.
std::string Base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v =
            (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    // One or two bytes are left over. The single byte 65 gives the six-bit values 16 and 16, so
    // "QQ" followed by "==".
    if (i < bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Strict inverse of Base64Encode: no spaces or line breaks are accepted, and the length must be a
// multiple of four. Empty text is valid and gives no bytes. On failure `bytes` may hold the groups
// decoded so far, so use it only when the result is true.
bool Base64Decode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 4 != 0) return false;
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group. Anywhere else '='
            // falls through to val, which gives -1 and fails.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return false;  // data after padding
            v[k] = val(c);
            if (v[k] < 0) return false;
        }
        // Padding adds zero bits and cuts the output: "QQ==" gives 16, 16, 0, 0, whose top byte is
        // 65, and with pad at 2 only that byte is kept.
        const uint32_t w = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        bytes += char((w >> 16) & 0xff);
        if (pad < 2) bytes += char((w >> 8) & 0xff);
        if (pad < 1) bytes += char(w & 0xff);
    }
    return true;
}

// Binary mode keeps the bytes exact on platforms that translate line ends. An existing but empty
// file gives an empty string, which is different from nullopt.
std::optional<std::string> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return ss.str();
}

// Writes the header, leaving out options that are unset; ReadReplay then keeps the defaults for
// them. Prefs and ad settings are repeated records, so their order in the file is the order they
// are read back in.
bool ReplayWriter::Open(const std::string& path, const ReplayHeader& h, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write replay '" + path + "'";
        return false;
    }
    out_ << kMagic << '\n';
    out_ << "seed " << h.seed << '\n';
    out_ << "fps " << h.fps << '\n';
    if (h.start.mode != StartRequest::Mode::None)
        out_ << "start " << FormatStartRequest(h.start) << '\n';
    for (const auto& p : h.prefs) out_ << "pref " << FormatPrefSetting(p) << '\n';
    if (!h.lang.empty()) out_ << "lang " << h.lang << '\n';
    if (!h.dataDir.empty()) out_ << "data " << h.dataDir << '\n';
    if (h.autoplay) out_ << "autoplay 1\n";
    if (!h.adNetwork.empty()) out_ << "ads " << h.adNetwork << '\n';
    for (const auto& a : h.adSettings) out_ << "ad " << a << '\n';
    // Base64 because the store's raw bytes may contain line breaks, which would split the record.
    // A store that is present but empty still gets its line and reads back as present.
    if (h.store) out_ << "store " << Base64Encode(*h.store) << '\n';
    if (h.storeWal) out_ << "store-wal " << Base64Encode(*h.storeWal) << '\n';
    out_ << "input\n";
    // Puts the header on its way to the file before the first frame, and lets the stream test
    // below catch a write that failed, not just a failed open.
    out_.flush();
    return static_cast<bool>(out_);
}

// Does nothing when no replay is being recorded, so callers need not ask first. Frames must start
// from 1 and never go down between calls: this is not checked here, but ReadReplay refuses such a
// file.
void ReplayWriter::Add(const ReplayInput& in) {
    if (!out_.is_open()) return;
    out_ << in.frame << ' ';
    switch (in.kind) {
        case ReplayInput::Kind::Down:
            out_ << "down " << FloatText(in.screen.x) << ' ' << FloatText(in.screen.y);
            break;
        case ReplayInput::Kind::Move:
            out_ << "move " << FloatText(in.screen.x) << ' ' << FloatText(in.screen.y);
            break;
        case ReplayInput::Kind::Up:
            out_ << "up " << FloatText(in.screen.x) << ' ' << FloatText(in.screen.y);
            break;
        case ReplayInput::Kind::Event:
            out_ << "event " << EventName(in.event);
            break;
        case ReplayInput::Kind::Dt:
            out_ << "dt " << FloatText(in.dt);
            break;
        case ReplayInput::Kind::Key:
            out_ << "key " << eng::KeyName(in.key) << (in.keyDown ? " down" : " up");
            break;
    }
    out_ << '\n';
    // Pointer and app input is rare; flush it so that a crash keeps it. Frame
    // times come every frame in a window and are flushed about once a second.
    if (in.kind != ReplayInput::Kind::Dt || ++sinceFlush_ >= 30) {
        // A flush also carries out the frame times buffered before it, so the count starts again
        // whichever kind of input caused it.
        out_.flush();
        sinceFlush_ = 0;
    }
}

// Closing makes later Add and Finish calls do nothing. Without this call the file has no end
// record and reads back with endFrame empty.
void ReplayWriter::Finish(uint64_t frames) {
    if (!out_.is_open()) return;
    out_ << "end " << frames << '\n';
    out_.close();
}

// Clears `out` first and fills it as it goes, so after a failure it may hold part of the replay
// and should not be used.
bool ReadReplay(const std::string& path, ReplayData& out, std::string& error) {
    out = {};
    std::ifstream in(path);
    if (!in) {
        error = "cannot read replay '" + path + "'";
        return false;
    }
    std::string line;
    int lineNo = 0;
    // Sets the message and returns false, so that each check can be a single return. It sees
    // lineNo by reference and so names the line being parsed at the time.
    auto fail = [&](const std::string& why) {
        error = path + " line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    if (!std::getline(in, line) || (++lineNo, line != kMagic))
        return fail("not a plinkoro replay (version 1)");
    bool inInput = false;
    uint64_t lastFrame = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::istringstream ls(line);
        std::string word;
        ls >> word;
        // Tested before the section check because "end" has no frame number in front of it.
        // Anything after this record is ignored.
        if (word == "end") {
            uint64_t f = 0;
            std::string n;
            ls >> n;
            if (!Number(n, f) || f > kMaxReplayFrames) return fail("bad end record");
            out.endFrame = f;
            break;
        }
        if (!inInput) {
            std::string rest;
            std::getline(ls, rest);
            // Only the one separating space is removed, so values may contain spaces themselves:
            // "data /my games" gives "/my games".
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            auto& h = out.header;
            if (word == "seed") {
                if (!Number(rest, h.seed)) return fail("bad seed");
            } else if (word == "fps") {
                if (!Number(rest, h.fps) || h.fps <= 0) return fail("bad fps");
            } else if (word == "start") {
                if (!ParseStartRequest(rest, h.start)) return fail("bad start '" + rest + "'");
            } else if (word == "pref") {
                PrefSetting p;
                std::string why;
                if (!ParsePrefSetting(rest, p, why)) return fail(why);
                h.prefs.push_back(std::move(p));
            } else if (word == "lang") {
                h.lang = rest;
            } else if (word == "data") {
                h.dataDir = rest;
            } else if (word == "ads") {
                if (rest != "on" && rest != "off") return fail("bad ads record");
                h.adNetwork = rest;
            } else if (word == "ad") {
                h.adSettings.push_back(rest);
            } else if (word == "autoplay") {
                if (rest != "0" && rest != "1") return fail("bad autoplay record");
                h.autoplay = rest == "1";
            } else if (word == "store" || word == "store-wal") {
                std::string bytes;
                if (!Base64Decode(rest, bytes)) return fail("bad " + word + " data");
                (word == "store" ? h.store : h.storeWal) = std::move(bytes);
            } else if (word == "input") {
                inInput = true;
            } else {
                return fail("unknown record '" + word + "'");
            }
            continue;
        }
        ReplayInput r;
        if (!Number(word, r.frame) || r.frame == 0 || r.frame > kMaxReplayFrames)
            return fail("bad frame number");
        // Equal frames are allowed, since one frame can take several inputs: 120 after 120 passes,
        // 119 after 120 does not.
        if (r.frame < lastFrame) return fail("input out of frame order");
        lastFrame = r.frame;
        // Missing words stay empty and are left to the checks for each kind; words beyond these
        // three are not read.
        std::string kind, a, b;
        ls >> kind >> a >> b;
        if (kind == "down" || kind == "move" || kind == "up") {
            r.kind = kind == "down"   ? ReplayInput::Kind::Down
                     : kind == "move" ? ReplayInput::Kind::Move
                                      : ReplayInput::Kind::Up;
            // The finite checks keep NaN and infinity out of the pointer positions handed to the
            // game.
            if (!Number(a, r.screen.x) || !Number(b, r.screen.y) || !std::isfinite(r.screen.x) ||
                !std::isfinite(r.screen.y))
                return fail("bad pointer position");
        } else if (kind == "event") {
            r.kind = ReplayInput::Kind::Event;
            if (!EventFromName(a, r.event)) return fail("bad event '" + a + "'");
        } else if (kind == "key") {
            r.kind = ReplayInput::Kind::Key;
            const auto key = eng::KeyFromName(a);
            if (!key || (b != "down" && b != "up")) return fail("bad key '" + a + " " + b + "'");
            r.key = *key;
            r.keyDown = b == "down";
        } else if (kind == "dt") {
            r.kind = ReplayInput::Kind::Dt;
            // Written as !(dt >= 0) because comparisons with NaN are false: dt < 0 would let NaN
            // through. Both 0 and 1 second are accepted.
            if (!Number(a, r.dt) || !(r.dt >= 0) || r.dt > 1) return fail("bad frame time");
        } else {
            return fail("unknown input '" + kind + "'");
        }
        out.inputs.push_back(r);
    }
    // Reached at the end record or the end of the file. A replay with no end record is still good,
    // but one cut off inside its header is refused, as its options or store may be incomplete.
    if (!inInput) return fail("no input section");
    return true;
}

}  // namespace app
