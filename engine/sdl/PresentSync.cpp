#include "engine/sdl/PresentSync.h"

#include <SDL2/SDL.h>

// Last: Xlib's macros (None, Bool, Success, ...) must not reach the headers above.
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <thread>

#include "engine/sdl/NextDefinition.h"
#endif

namespace {

eng::sdl::PresentWaits g_counts;

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
// The thread sending the window's pixels while their update is deferred (no thread: none
// is): only its calls are changed, never those of one that happens to use Xlib meanwhile.
// Not thread_local: this module is loaded at run time, and its threads' dynamic TLS blocks
// crash LeakSanitizer's walk over the threads at exit.
std::atomic<std::thread::id> g_deferring{};
// The deferred update was a shared-memory one: its completion will come. Only the
// deferring thread touches it.
bool g_shared = false;

bool Deferring() {
    return g_deferring.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

// The update not waited for yet; only the thread that draws the window touches these.
Display* g_display = nullptr;
unsigned long g_last = 0;  // its last request
bool g_pending = false;

using SyncFn = int (*)(Display*, Bool);
using PutFn = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned int,
                       unsigned int, Bool);

SyncFn RealSync() {
    static const SyncFn real =
        reinterpret_cast<SyncFn>(eng::sdl::NextDefinition("XSync", "libX11.so.6"));
    return real;
}

PutFn RealPut() {
    static const PutFn real =
        reinterpret_cast<PutFn>(eng::sdl::NextDefinition("XShmPutImage", "libXext.so.6"));
    return real;
}

// Whether the server has handled every request up to the pending update's: the replies
// and events read from it carry the number of the last request it had handled.
bool PendingDone() {
    return static_cast<long>(LastKnownRequestProcessed(g_display) - g_last) >= 0;
}
#endif

}  // namespace

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
// Both take the place of the libraries' own for SDL (this module comes before them in SDL's
// lookup order) and hand every call on; only a deferred update's are changed.
extern "C" __attribute__((visibility("default"))) Bool XShmPutImage(
    Display* d, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
    unsigned int width, unsigned int height, Bool sendEvent) {
    const PutFn real = RealPut();
    if (!real) return False;
    if (Deferring()) {
        // The server's word that it has read the pixels: an event the next poll reads.
        sendEvent = True;
        g_shared = true;
    }
    return real(d, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, sendEvent);
}

extern "C" __attribute__((visibility("default"))) int XSync(Display* d, Bool discard) {
    const SyncFn real = RealSync();
    if (!real) return 0;
    if (!Deferring() || discard || !g_shared) {
        const int done = real(d, discard);
        // Every request is handled now, the pending update's too (SDL syncs before it lets
        // go of the shared memory, and before the display closes).
        if (g_pending && d == g_display) g_pending = false;
        return done;
    }
    // An update to a second display while one to the first is pending: that one first.
    if (g_pending && g_display != d) eng::sdl::FinishPresentWait();
    XFlush(d);
    g_display = d;
    g_last = NextRequest(d) - 1;
    g_pending = true;
    ++g_counts.deferred;
    return 1;
}
#endif

namespace eng::sdl {

void DeferPresentWait(bool on) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
    if (on) g_shared = false;
    g_deferring.store(on ? std::this_thread::get_id() : std::thread::id{},
                      std::memory_order_relaxed);
#else
    (void)on;
#endif
}

void FinishPresentWait() {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
    if (!g_pending) return;
    g_pending = false;
    if (PendingDone()) return;
    ++g_counts.waited;
    if (const SyncFn real = RealSync()) real(g_display, False);
#endif
}

PresentWaits PresentWaitCounts() {
    return g_counts;
}

}  // namespace eng::sdl
