#pragma once
// The platform log. Everything the engine or game wants to tell a developer goes here;
// nothing here is ever shown to the player.
#include <functional>
#include <string>
#include <string_view>

namespace eng::log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view message);
inline void Info(std::string_view m) {
    Write(Level::Info, m);
}
inline void Warn(std::string_view m) {
    Write(Level::Warning, m);
}
inline void Error(std::string_view m) {
    Write(Level::Error, m);
}

// Replaces where lines go (stderr by default). Tests install a sink to read the log;
// pass an empty function to restore the default.
using Sink = std::function<void(Level, std::string_view)>;
void SetSink(Sink sink);

// Lines below this level are dropped by the default sink (the sink set by SetSink sees all).
void SetMinLevel(Level level);

}  // namespace eng::log
