#pragma once
// SDL's X11 video ends every update of the window's pixels with a round trip to the X
// server (XSync), so that nothing draws into the shared memory the server may still be
// reading: a wait for the server, and a sleep and a wake-up of the game, every frame.
//
// While an update is deferred, that round trip is left out: the update is sent at once and
// the server is asked to say when it has read the pixels (a shared-memory completion event,
// which the next poll of the window's events reads), and the round trip is made only when
// the window is about to be drawn into again before the server has said so.
//
//   DeferPresentWait(true);
//   SDL_UpdateWindowSurfaceRects(window, rects, n);  // sent, no wait
//   DeferPresentWait(false);
//   ...                                              // events polled, the frame stepped
//   FinishPresentWait();                             // before the next frame is drawn
//
// The functions of libX11 and libXext it needs to see SDL call are taken over in this module
// and handed on; without them (another video driver) it does nothing.

namespace eng::sdl {

// On around an update of the window's pixels, off after it.
void DeferPresentWait(bool on);
// Returns once the server has read the pixels of the last deferred update.
void FinishPresentWait();
// Round trips left out since the start, and those made after all (tests, measurements).
struct PresentWaits {
    unsigned long deferred = 0, waited = 0;
};
PresentWaits PresentWaitCounts();

}  // namespace eng::sdl
