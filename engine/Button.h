#pragma once
// A clickable element: a press and release over the node's rectangle (found through an
// image or text that takes the pointer, on this node or a child) runs the click handler.
#include <functional>

#include "engine/Component.h"

namespace eng {

class Button : public CloneableComponent<Button> {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    void SetOnClick(std::function<void()> f) { onClick_ = std::move(f); }
    // Adds a handler after the existing ones.
    void AddOnClick(std::function<void()> f);
    // Runs the handlers, as a click would (nothing when not interactable).
    void Click();
    // Place in the keyboard and gamepad focus order of its panel: buttons with an order go
    // first, lowest first; those without (0) follow in scene order; a negative order is
    // never focused.
    int focusOrder() const { return focusOrder_; }
    void SetFocusOrder(int order) { focusOrder_ = order; }
    // The panel's way back: Escape and the pad's B press it while its panel is the top one
    // (a dialog's close, a list's back).
    bool back() const { return back_; }
    void SetBack(bool on) { back_ = on; }

private:
    bool interactable_ = true;
    int focusOrder_ = 0;
    bool back_ = false;
    std::function<void()> onClick_;
};

}  // namespace eng
