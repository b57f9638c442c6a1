#pragma once
// The desktop platform with the window's rumble: vibration goes to a haptic device when
// there is one, else to the platform underneath (which writes it to the log).
#include <functional>
#include <memory>

#include "engine/Platform.h"

namespace eng::sdl {

// `rumble` returns false when it could not vibrate (no device).
std::unique_ptr<Platform> WithRumble(std::unique_ptr<Platform> base, std::function<bool()> rumble);

}  // namespace eng::sdl
