// The browser has no SQLite: the page hands the engine its own store (EngineConfig::prefs).
// Anything that still asks for one by path gets a store in memory. Built into the web page
// only, in place of engine/Prefs.cpp.
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/web/WebPrefs.h"

namespace eng {

std::unique_ptr<PrefStore> OpenSqlitePrefs(const std::string& path) {
    if (path != ":memory:")
        log::Warn("prefs: no store files in a browser page; " + path + " lives in memory");
    return web::OpenWebPrefs("");
}

std::filesystem::path DefaultDataDir() {
    return "/plinkoro";
}

}  // namespace eng
