#pragma once
// SDL's X11 video asks the X server for some forty atoms as it starts and opens a window,
// one round trip each (3 ms at a load of 10, against 0.2 ms for the lot at once). libX11
// keeps every atom it has learnt in a cache of the display's, which SDL's requests then
// meet: the display SDL opens while this is armed has them all asked for in one go.
//
//   PrefetchAtomsOnNextDisplay(true);
//   SDL_InitSubSystem(SDL_INIT_VIDEO);   // opens the display: the atoms come with it
//   PrefetchAtomsOnNextDisplay(false);
//
// The display is seen being opened by taking over libX11's XOpenDisplay in this module
// (SDL finds it before libX11's), which hands every call on unchanged. An atom SDL does not
// ask for costs nothing but its name in the server; one it asks for that is not in the list
// takes its round trip as before.
namespace eng::sdl {

void PrefetchAtomsOnNextDisplay(bool armed);

}  // namespace eng::sdl
