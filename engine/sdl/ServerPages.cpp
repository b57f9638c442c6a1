#include "engine/sdl/ServerPages.h"

#include <SDL2/SDL.h>

#include <algorithm>

// Last: Xlib's macros (None, Bool, Success, ...) must not reach the headers above.
#include <SDL2/SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "engine/sdl/NextDefinition.h"
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
namespace {

// The last shared-memory image SDL made: the window's surface as the server sees it.
// SDL makes it on the thread that opens the window, which is the one that warms it.
struct SeenImage {
    Display* display = nullptr;
    XImage* image = nullptr;
    const char* data = nullptr;
    unsigned width = 0, height = 0, depth = 0;
};
SeenImage g_seen;

using CreateImageFn = XImage* (*)(Display*, Visual*, unsigned int, int, char*, XShmSegmentInfo*,
                                  unsigned int, unsigned int);

CreateImageFn RealCreateImage() {
    static const CreateImageFn real = reinterpret_cast<CreateImageFn>(
        eng::sdl::NextDefinition("XShmCreateImage", "libXext.so.6"));
    return real;
}

}  // namespace

// Takes the place of libXext's for SDL (this module comes before libXext in SDL's lookup
// order), hands every call on unchanged and notes the image.
extern "C" __attribute__((visibility("default"))) XImage* XShmCreateImage(
    Display* display, Visual* visual, unsigned int depth, int format, char* data,
    XShmSegmentInfo* shminfo, unsigned int width, unsigned int height) {
    const CreateImageFn real = RealCreateImage();
    // Without the real one SDL falls back to sending its pixels over the connection.
    XImage* image =
        real ? real(display, visual, depth, format, data, shminfo, width, height) : nullptr;
    g_seen = {};
    if (image && format == ZPixmap && image->bits_per_pixel >= 8)
        g_seen = {display, image, data, width, height, depth};
    return image;
}
#endif

namespace eng::sdl {

bool WarmWindowPixelsInServer(SDL_Window* window, const SDL_Surface* surface) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLINKORO_XLIB)
    const SeenImage seen = g_seen;
    if (!window || !surface || !seen.image || surface->pixels != seen.data ||
        surface->w != static_cast<int>(seen.width) || surface->h != static_cast<int>(seen.height))
        return false;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 ||
        wm.info.x11.display != seen.display)
        return false;
    Display* d = seen.display;
    const int height = static_cast<int>(seen.height), width = static_cast<int>(seen.width);
    const Pixmap column = XCreatePixmap(d, wm.info.x11.window, 1, seen.height, seen.depth);
    GC gc = XCreateGC(d, column, 0, nullptr);
    // A pixel every 2 KiB along each row, and the row's last: no 4 KiB page goes unread.
    const int step = std::max(1, 2048 / (seen.image->bits_per_pixel / 8));
    for (int x = 0;; x = std::min(x + step, width - 1)) {
        XShmPutImage(d, column, gc, seen.image, x, 0, 0, 0, 1, height, False);
        if (x == width - 1) break;
    }
    XFreeGC(d, gc);
    XFreePixmap(d, column);
    XFlush(d);
    return true;
#else
    (void)window;
    (void)surface;
    return false;
#endif
}

}  // namespace eng::sdl
