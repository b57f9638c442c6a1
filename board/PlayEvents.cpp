/*
 * Hands out the installed events, or a do-nothing default, so callers need no null check.
 */
#include "board/PlayEvents.h"

namespace {

PlayEvents g_silent;
PlayEvents* g_installed = nullptr;

}  // namespace

PlayEvents& PlayEvents::Get() {
    return g_installed ? *g_installed : g_silent;
}

PlayEvents* PlayEvents::Install(PlayEvents* events) {
    PlayEvents* before = g_installed;
    g_installed = events;
    return before;
}
