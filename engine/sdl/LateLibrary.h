#pragma once
// Shared libraries that nothing before the first frame calls into are loaded when they are
// first needed, with dlopen, instead of by the dynamic loader at exec: every library mapped
// and relocated before main delays the first frame. SDL_ttf (the first text) and fontconfig
// (asked on a thread) come so.
//
//   struct Api { decltype(&TTF_Init) Init = nullptr; } api;
//   std::string error;
//   if (LoadLate("libSDL2_ttf-2.0.so.0", {Late("TTF_Init", api.Init)}, error)) api.Init();
//
// Header only, and without the engine's log, so that tools which borrow a file of this
// folder (the art generator takes the font locator) need nothing else.
#include <dlfcn.h>

#include <initializer_list>
#include <string>

namespace eng::sdl {

struct LateFunction {
    const char* name;
    void** slot;
};

// A function pointer to fill from the library.
template <class F>
LateFunction Late(const char* name, F*& function) {
    // POSIX guarantees that a function's address survives the trip through void*.
    return {name, reinterpret_cast<void**>(&function)};
}

// Loads `soname` (a library already loaded is only looked up) and fills every function;
// false, with `error` naming what was missing, when it cannot. Libraries stay loaded until
// the process ends: their codecs and caches keep state that outlives any one user. Safe on
// any thread.
inline bool LoadLate(const char* soname, std::initializer_list<LateFunction> functions,
                     std::string& error) {
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        error = std::string("cannot load ") + soname + ": " + (why ? why : "?");
        return false;
    }
    for (const LateFunction& f : functions) {
        *f.slot = dlsym(lib, f.name);
        if (!*f.slot) {
            error = std::string(soname) + " has no " + f.name;
            return false;
        }
    }
    return true;
}

}  // namespace eng::sdl
