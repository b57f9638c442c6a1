#pragma once
// Hooks a panel's buttons, found by name in its layout, to their handlers.
#include <functional>
#include <string_view>

#include "engine/Binder.h"
#include "engine/Button.h"

namespace panel {

// The button `name` runs `f` when clicked; a name the layout lacks is listed by the binder.
inline void OnClick(eng::Binder& b, std::string_view name, std::function<void()> f) {
    eng::Button* button = nullptr;
    b(button, name);
    if (button) button->SetOnClick(std::move(f));
}

}  // namespace panel
