#pragma once
// The window backend as a module of its own (plinkoro-desktop.so, next to the program),
// loaded only when a window is opened: a headless run then maps no SDL, audio, display or
// codec library at all (SDL alone pulls in some fifty), and starts that much sooner.
//
//   auto desktop = eng::sdl::LoadDesktop(window, eng::DefaultDataDir(), error);
//
// The module takes the engine from the program that loads it (which exports its symbols),
// so both share one engine, one log and one main-thread queue.
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Backend.h"
#include "engine/Platform.h"
#include "engine/sdl/Desktop.h"

namespace eng::sdl {

// The module's entry: OpenDesktop, handed over in plain pointers. False when no window can
// be opened (logged).
using OpenDesktopEntry = bool (*)(const WindowOptions& window,
                                  const std::filesystem::path& writableDir, Backend** backend,
                                  Platform** platform);
inline constexpr const char* kDesktopModule = "plinkoro-desktop.so";
inline constexpr const char* kDesktopEntry = "plinkoro_open_desktop";

struct LoadedDesktop {
    std::unique_ptr<Backend> backend;
    std::unique_ptr<Platform> platform;
};

// Looks for the module next to the program, then where the build put it. nullopt with
// `error` set when it cannot be loaded or no window can be opened.
inline std::optional<LoadedDesktop> LoadDesktop(const WindowOptions& window,
                                                const std::filesystem::path& writableDir,
                                                std::string& error) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::vector<std::filesystem::path> places;
    if (!ec) places.push_back(self.parent_path() / kDesktopModule);
#ifdef PLINKORO_DESKTOP_MODULE
    places.emplace_back(PLINKORO_DESKTOP_MODULE);
#endif
    void* lib = nullptr;
    error.clear();
    for (const auto& p : places) {
        // Kept loaded to the end: the backend's code and SDL's threads live in it. Bound
        // lazily, as the libraries a program links are: only what the start-up calls.
        lib = dlopen(p.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (lib) break;
        const char* why = dlerror();
        error += std::string(error.empty() ? "" : "; ") + (why ? why : p.string());
    }
    if (!lib) {
        error = "cannot load the window module: " + error;
        return std::nullopt;
    }
    auto open = reinterpret_cast<OpenDesktopEntry>(dlsym(lib, kDesktopEntry));
    if (!open) {
        error = std::string(kDesktopModule) + " has no " + kDesktopEntry;
        return std::nullopt;
    }
    Backend* backend = nullptr;
    Platform* platform = nullptr;
    if (!open(window, writableDir, &backend, &platform)) {
        error = "no window can be opened here (see the log)";
        return std::nullopt;
    }
    LoadedDesktop d;
    d.backend.reset(backend);
    d.platform.reset(platform);
    return d;
}

}  // namespace eng::sdl
