#pragma once
// What a script, a test or the built-in player can ask of the scene on screen: where a
// button is, and which texts show.
#include <string>

#include "engine/Math.h"

namespace eng {

class Scene;

// The shown, interactable button whose node is named `name`, or whose path ("Home/Box/X",
// from the top of the scene) ends with `name` when it has a '/'. Of several, the one drawn
// last (on top). Its centre in screen coordinates; false when there is none.
bool FindShownButton(const Scene& scene, const std::string& name, Vec2& screen);

// {"texts": {"UI/Home/Box/ClassicButton/PlayLabel": "CLASSIC", ...}}: every shown, non-empty
// text by its node path, in scene order.
std::string TextsLine(const Scene& scene);

}  // namespace eng
