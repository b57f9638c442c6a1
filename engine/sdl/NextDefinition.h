#pragma once
// For the few library calls this module defines itself so as to see SDL make them: where
// the call would have gone had the module not defined it. RTLD_NEXT finds it when the
// library comes after the module in the lookup order; else the library already loaded
// under `library` is asked directly. Null when neither has it.
#include <dlfcn.h>

namespace eng::sdl {

inline void* NextDefinition(const char* name, const char* library) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        if (void* lib = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) f = dlsym(lib, name);
    }
    return f;
}

}  // namespace eng::sdl
