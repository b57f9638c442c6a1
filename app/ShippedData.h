#pragma once
// Where the game's shipped data (tables, layouts) and the assets the build generates
// (pictures, sounds, bundles) are.
#include <filesystem>
#include <vector>

namespace app {

// An installed program finds them beside itself, in <prefix>/share/plinkoro/data and
// .../assets (from the program's own path, so any install prefix works, moved or not); a
// program run from its build folder uses the source tree's data and the build's assets.
std::vector<std::filesystem::path> ShippedDataRoots();

}  // namespace app
