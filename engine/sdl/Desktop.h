#pragma once
// What a windowed run hands to the engine: the window backend, and the desktop platform
// whose vibration rumbles the window's haptic device (or is logged without one).
//
//   auto desktop = eng::sdl::OpenDesktop({}, eng::DefaultDataDir());
//   if (!desktop) ...                       // no display: say so, or fall back to headless
//   eng::sdl::SdlBackend* window = desktop->backend.get();
//   eng::EngineConfig config;
//   config.platform = std::move(desktop->platform);
//   eng::Engine engine(std::move(desktop->backend), std::move(config));
//
// The platform calls into the backend, so both must go to the same engine (which frees the
// platform before the backend).
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Platform.h"
#include "engine/sdl/SdlBackend.h"

namespace eng::sdl {

struct Desktop {
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Platform> platform;
};

// nullopt (logged) when no window can be opened.
std::optional<Desktop> OpenDesktop(const WindowOptions& window, std::filesystem::path writableDir);

// Seconds since this process was started, as the kernel counts it (so the time spent
// loading libraries before main is included); -1 when it cannot be told. The kernel keeps
// the start in clock ticks, so this reads up to one tick (10 ms) long.
double SecondsSinceExec();

// Start-up timing, for finding out where the time before the first frame goes: with
// PLINKORO_TIMING set in the environment, each mark is a line on stderr telling how long
// after exec it came (and the wall clock, for a measuring script that noted when it
// started the program). The window marks its first frame on screen; a program may add its
// own marks. Without the variable a mark costs one test of a flag.
void StartupMark(std::string_view what);

}  // namespace eng::sdl
