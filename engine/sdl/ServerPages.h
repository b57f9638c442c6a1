#pragma once
// The X server's first read of a window's shared-memory pixels takes a page fault for every
// 4 KiB of them (SysV shared memory is mapped into the server a page at a time): at
// 1080 × 1920 that made a new window's first present 6–9 ms, a later whole frame 0.7 ms.
// The server is asked to read a pixel of every page as soon as the window's surface exists,
// into a pixmap of one column that nobody sees, so it takes those faults while the program
// builds and draws its first frame, and the first present meets pages it already has.
//
//   SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);  // makes the window's surface
//   WarmWindowPixelsInServer(window, SDL_GetWindowSurface(window));  // requests, no wait
//
// It knows the surface's shared memory by seeing SDL make its image of it (the function that
// does is taken over in this module and handed on unchanged); with no such image, or one
// that is no longer the window's surface, it does nothing.
struct SDL_Window;
struct SDL_Surface;

namespace eng::sdl {

// True when the requests were sent.
bool WarmWindowPixelsInServer(SDL_Window* window, const SDL_Surface* surface);

}  // namespace eng::sdl
