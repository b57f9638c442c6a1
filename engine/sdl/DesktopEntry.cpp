// The entry of the window module (see DesktopModule.h).
#include "engine/sdl/Desktop.h"
#include "engine/sdl/DesktopModule.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool plinkoro_open_desktop(
    const eng::sdl::WindowOptions& window, const std::filesystem::path& writableDir,
    eng::Backend** backend, eng::Platform** platform) {
    auto desktop = eng::sdl::OpenDesktop(window, writableDir);
    if (!desktop) return false;
    *backend = desktop->backend.release();
    *platform = desktop->platform.release();
    return true;
}

// Checked where it is built: the entry has the type the loader calls it through.
static_assert(std::is_same_v<decltype(&plinkoro_open_desktop), eng::sdl::OpenDesktopEntry>);
