#pragma once
// Keyboard and gamepad focus over the buttons on screen.
//
// The buttons that can have the focus are those the pointer could click: shown, enabled
// and interactable, under no group that ignores the pointer or is not interactable. They are
// taken from the top-most panel, that is the last (in draw order) outermost opacity group
// that takes the pointer and holds such a button; with no panel on screen, from the whole
// scene. Their order is the buttons' focus order (the layout's "focus"), then scene order.
//
// Inside a panel, Tab, Shift+Tab, the arrow keys and the pad's d-pad move the focus, and
// Enter, Space and the pad's A press the focused button; the first of these keys shows the
// focus on the panel's first button. Without a panel the arrows and Space are the game's
// (aiming, shooting): only Tab and Shift+Tab move the focus there, and Enter or A press the
// focused button while the focus shows. A press of the pointer, or aiming with a key, hides
// the focus. While the player uses the keys (a key came after the last pointer press), a
// panel that opens gets the focus on its first button at once. Keys used here are consumed: the
// game does not see them as aiming or shooting. Escape and the pad's B press the top
// panel's back button (one marked "back" in its layout) when it has one.
//
// The focus shows as a ring drawn around the button: a node of plain rectangles kept on top
// of the scene, so every backend draws it. It is made the first time it shows.
#include <vector>

namespace eng {

class Input;
class Node;
class Scene;

class FocusNavigator {
public:
    explicit FocusNavigator(Scene& scene) : scene_(scene) {}

    // Once a frame, after the pointer's clicks and before the components' updates.
    void Step(Input& input);

    // The focused button's node (shown with its ring), or null.
    Node* focused() const { return focused_; }
    // Whether the focus is inside a panel rather than on the whole scene.
    bool inPanel() const { return panel_ != nullptr; }
    // The buttons the focus walks right now, in order (the panel's, or the scene's).
    std::vector<Node*> Order();
    // Before the frame's destroyed nodes are freed.
    void ForgetDestroyed();

private:
    void Move(const std::vector<Node*>& order, int step);
    void Press();
    bool StillFocusable(Node* n) const;
    void UpdateRing();
    void HideRing();

    Scene& scene_;
    Node* focused_ = nullptr;
    Node* panel_ = nullptr;  // the group node the focus order came from, or null
    Node* ring_ = nullptr;
    bool keys_ = false;  // the last input was a key, not the pointer
};

}  // namespace eng
