#pragma once
// Input as the game reads it: the primary pointer button pressed, held and released in this
// frame and the pointer position; and keys and gamepad buttons, read as what they ask for
// (aim, shoot, back, pause) rather than which key it was. Backends feed raw events; the
// engine folds them into the frame state at the start of each frame.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace eng {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    Vec2 screen;     // design pixels, origin bottom-left, y up
    int finger = 0;  // 0 for the mouse and the first touch
};

// Keys and gamepad buttons the game is played with. Backends map their own codes onto these
// (a gamepad's stick tilted far enough is its d-pad); scripts name them (KeyName).
enum class Key {
    Left,
    Right,
    Up,
    Down,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    Space,
    Enter,
    Escape,
    Tab,
    BackTab,  // Tab with Shift held
    PadA,
    PadB,
    PadStart,
    PadLeft,
    PadRight,
    PadUp,
    PadDown,
};
constexpr int kKeyCount = static_cast<int>(Key::PadDown) + 1;

// "Left", "1", "Space", "Enter", "Escape", "Tab", "ShiftTab", "PadA", "PadStart", ...
const char* KeyName(Key k);
std::optional<Key> KeyFromName(std::string_view name);

struct KeyEvent {
    Key key;
    bool down;  // a key held down repeats as further downs
};

class Input {
public:
    bool pressed() const { return pressed_; }    // went down this frame
    bool held() const { return held_; }          // is down (includes the press frame)
    bool released() const { return released_; }  // went up this frame
    Vec2 screenPosition() const { return pos_; }
    Vec2 previousScreenPosition() const { return prevPos_; }
    Vec2 viewportPosition() const;
    // Mouse wheel turned in this frame, in notches: y > 0 away from the player, x > 0 right.
    Vec2 wheel() const { return wheel_; }
    // A button took this frame's press and release as its click (a tap that went down and up
    // within one frame): the game leaves them alone, or the tap that closes a panel would
    // also be a shot.
    bool pointerConsumed() const { return pointerConsumed_; }
    void ConsumePointer() { pointerConsumed_ = true; }
    // With multi-touch off (the game's choice), only finger 0 is seen.
    bool multiTouch() const { return multiTouch_; }
    void SetMultiTouch(bool on) { multiTouch_ = on; }

    // --- keys and gamepad buttons ---
    // Went down this frame (a repeat counts), is down.
    bool keyPressed(Key k) const { return presses_[Index(k)] > 0; }
    bool keyHeld(Key k) const { return heldKeys_ >> Index(k) & 1u; }
    int keyPresses(Key k) const { return presses_[Index(k)]; }
    // What the keys ask for this frame, leaving out the keys focus navigation took:
    // a slot chosen directly (digit keys 1..9 give 0..8; the last one pressed), or -1;
    int aimSlot() const;
    // steps to the side: +1 for each Right (or pad right) press, -1 for each Left;
    int aimStep() const;
    // Space, Enter or the pad's A;
    bool shootPressed() const;
    // Escape or the pad's B: go back, close a dialog, pause a game;
    bool backPressed() const;
    // the pad's Start.
    bool pausePressed() const;
    // Marks a key of this frame as used (focus navigation): the actions above leave it out.
    void ConsumeKey(Key k) { consumed_ |= 1u << Index(k); }
    bool consumed(Key k) const { return consumed_ >> Index(k) & 1u; }
    // Any key or pad button went down this frame.
    bool anyKeyPressed() const { return anyKey_; }

    void SetDesignSize(Vec2 s) { design_ = s; }
    // Backends queue events; BeginFrame applies them: pressed = a Down among them, released
    // = an Up among them, held = down after them or pressed; the position is the last event's.
    // With multi-touch on, every finger drives the one pointer.
    void Queue(const PointerEvent& e) { queue_.push_back(e); }
    void QueueWheel(Vec2 notches) {
        wheelQueue_.x += notches.x;
        wheelQueue_.y += notches.y;
    }
    void QueueKey(const KeyEvent& e) { keyQueue_.push_back(e); }
    void BeginFrame();

private:
    friend class Engine;  // reads whether the pointer is still down after the frame's events
    Vec2 design_{640, 1136};
    bool pressed_ = false, held_ = false, released_ = false;
    uint32_t fingers_ = 0;  // bit per finger that is down (fingers past 31 share the last bit)
    Vec2 pos_{}, prevPos_{};
    Vec2 wheel_{}, wheelQueue_{};
    bool pointerConsumed_ = false;
    bool multiTouch_ = true;
    std::vector<PointerEvent> queue_;

    static int Index(Key k) { return static_cast<int>(k); }
    // Pressed this frame and not consumed.
    int Fresh(Key k) const { return consumed(k) ? 0 : presses_[Index(k)]; }
    uint8_t presses_[kKeyCount] = {};
    uint32_t heldKeys_ = 0, consumed_ = 0;
    int lastSlot_ = -1;  // the digit key pressed last this frame
    bool anyKey_ = false;
    std::vector<KeyEvent> keyQueue_;
};

}  // namespace eng
