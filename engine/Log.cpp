/*
 * Turns each message into one tagged line on stderr, unless a sink is installed: the sink then
 * gets the bare message and its level, before the minimum level is looked at.
 */
#include "engine/Log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace eng::log {

namespace {

// Built on first use, so a message logged while other statics are still being constructed finds a
// valid, empty sink.
Sink& CustomSink() {
    static Sink sink;
    return sink;
}

Level& MinLevel() {
    static Level level = Level::Info;
    return level;
}

const char* Tag(Level level) {
    switch (level) {
        case Level::Info:
            return "[info] ";
        case Level::Warning:
            return "[warn] ";
        case Level::Error:
            return "[error] ";
    }
    return "[info] ";
}

}  // namespace

void Write(Level level, std::string_view message) {
    if (Sink& sink = CustomSink()) {
        sink(level, message);
        return;
    }
    if (static_cast<int>(level) < static_cast<int>(MinLevel())) return;
    // One fwrite per line so lines from several sources do not interleave mid-line.
    std::string line = Tag(level);
    line.append(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void SetSink(Sink sink) {
    CustomSink() = std::move(sink);
}

void SetMinLevel(Level level) {
    MinLevel() = level;
}

}  // namespace eng::log
