#pragma once
// The device's services in a browser page: the browser's language, the local clock,
// navigator.vibrate, navigator.share (logged where the browser has none) and links opened
// in a new tab (web and mail links only). Files (the screenshot) go to the page's own file
// system, under `writableDir`.
#include <filesystem>
#include <memory>

#include "engine/Platform.h"

namespace eng::web {

std::unique_ptr<Platform> MakeWebPlatform(std::filesystem::path writableDir);

}  // namespace eng::web
