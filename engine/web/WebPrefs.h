#pragma once
// The preference store in a browser page, over localStorage. Every value is kept in memory;
// a commit writes the whole store as one item, so a frame's writes land together or not at
// all, and a save outlives the tab. A browser that refuses to keep it (storage full,
// private mode, storage switched off) is reported once; the game plays on from memory and
// each later commit tries again.
#include <memory>
#include <string>

#include "engine/Prefs.h"

namespace eng::web {

// `item` is the localStorage key; empty gives a store that lives in memory only.
std::unique_ptr<PrefStore> OpenWebPrefs(const std::string& item);

}  // namespace eng::web
