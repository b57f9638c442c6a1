/*
 * Warms up X11 atoms for the next display that is opened. PrefetchAtomsOnNextDisplay sets a flag,
 * and the XOpenDisplay defined here opens the display through the real function, then, if the flag
 * was set, interns a fixed list of names in one batch. Xlib remembers a display's atoms, so later
 * lookups of those names need no round trip to the server. Arming must come before the display is
 * opened, and serves one display only. Without X11 support in the build, arming just stores the
 * flag.
 */
#include "engine/sdl/AtomPrefetch.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <iterator>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
#include <X11/Xlib.h>

#include "engine/sdl/NextDefinition.h"
#endif

namespace {

// Atomic because the thread that arms it need not be the one that opens the display.
std::atomic<bool> g_armed{false};

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
namespace {

// What SDL 2.26 interns while its video starts and its first window opens, in its order,
// and as the window asks for the screens' usable areas.
const char* const kAtoms[] = {"WM_PROTOCOLS",
                              "WM_DELETE_WINDOW",
                              "WM_TAKE_FOCUS",
                              "WM_NAME",
                              "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FOCUSED",
                              "_NET_WM_STATE_MAXIMIZED_VERT",
                              "_NET_WM_STATE_MAXIMIZED_HORZ",
                              "_NET_WM_STATE_FULLSCREEN",
                              "_NET_WM_STATE_ABOVE",
                              "_NET_WM_STATE_SKIP_TASKBAR",
                              "_NET_WM_STATE_SKIP_PAGER",
                              "_NET_WM_ALLOWED_ACTIONS",
                              "_NET_WM_ACTION_FULLSCREEN",
                              "_NET_WM_NAME",
                              "_NET_WM_ICON_NAME",
                              "_NET_WM_ICON",
                              "_NET_WM_PING",
                              "_NET_WM_WINDOW_OPACITY",
                              "_NET_WM_USER_TIME",
                              "_NET_ACTIVE_WINDOW",
                              "_NET_FRAME_EXTENTS",
                              "_SDL_WAKEUP",
                              "UTF8_STRING",
                              "PRIMARY",
                              "XdndEnter",
                              "XdndPosition",
                              "XdndStatus",
                              "XdndTypeList",
                              "XdndActionCopy",
                              "XdndDrop",
                              "XdndFinished",
                              "XdndSelection",
                              "XKLAVIER_STATE",
                              "_NET_SUPPORTING_WM_CHECK",
                              "EDID",
                              "WM_LOCALE_NAME",
                              "_NET_WM_PID",
                              "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_WINDOW_TYPE_NORMAL",
                              "_NET_WM_BYPASS_COMPOSITOR",
                              "STRING",
                              "XdndAware"};

using OpenDisplayFn = Display* (*)(const char*);

OpenDisplayFn RealOpenDisplay() {
    // Looked up on the first call and kept; a null result makes XOpenDisplay report failure.
    static const OpenDisplayFn real =
        reinterpret_cast<OpenDisplayFn>(eng::sdl::NextDefinition("XOpenDisplay", "libX11.so.6"));
    return real;
}

}  // namespace

// C linkage and default visibility export this under the name libX11 uses, so calls can bind to it
// first.
extern "C" __attribute__((visibility("default"))) Display* XOpenDisplay(const char* name) {
    const OpenDisplayFn real = RealOpenDisplay();
    Display* display = real ? real(name) : nullptr;
    // The display is tested first, so a failed open leaves the flag set for the next try. The
    // exchange lets only one of two threads do the prefetch.
    if (display && g_armed.exchange(false)) {
        // XInternAtoms sends every request before it reads the first reply.
        char* names[std::size(kAtoms)];
        for (size_t i = 0; i < std::size(kAtoms); ++i) names[i] = const_cast<char*>(kAtoms[i]);
        Atom atoms[std::size(kAtoms)];
        // False creates the atoms that do not exist yet. The returned values are dropped, as only
        // Xlib's cache matters.
        XInternAtoms(display, names, static_cast<int>(std::size(kAtoms)), False, atoms);
    }
    return display;
}
#endif

namespace eng::sdl {

// Passing false calls off a prefetch that has not happened yet.
void PrefetchAtomsOnNextDisplay(bool armed) {
    g_armed = armed;
}

}  // namespace eng::sdl
