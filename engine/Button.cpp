#include "engine/Button.h"

namespace eng {

void Button::AddOnClick(std::function<void()> f) {
    if (!f) return;
    if (!onClick_) {
        onClick_ = std::move(f);
        return;
    }
    onClick_ = [first = std::move(onClick_), then = std::move(f)] {
        first();
        then();
    };
}

void Button::Click() {
    if (!interactable_ || !enabled() || !onClick_) return;
    // A copy: the handler may replace the button's handlers (or destroy the button) while it
    // runs.
    auto handler = onClick_;
    handler();
}

}  // namespace eng
