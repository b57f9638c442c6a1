#pragma once
// Pointer input as the game reads it: the primary button pressed, held and released in this
// frame, and the pointer position. Backends feed raw events; the engine folds them into the
// frame state at the start of each frame.
#include <cstdint>
#include <vector>

#include "engine/Math.h"

namespace eng {

struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind;
    Vec2 screen;     // design pixels, origin bottom-left, y up
    int finger = 0;  // 0 for the mouse and the first touch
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
    // With multi-touch off (the game's choice), only finger 0 is seen.
    bool multiTouch() const { return multiTouch_; }
    void SetMultiTouch(bool on) { multiTouch_ = on; }

    void SetDesignSize(Vec2 s) { design_ = s; }
    // Backends queue events; BeginFrame applies them: pressed = a Down among them, released
    // = an Up among them, held = down after them or pressed; the position is the last event's.
    // With multi-touch on, every finger drives the one pointer.
    void Queue(const PointerEvent& e) { queue_.push_back(e); }
    void QueueWheel(Vec2 notches) {
        wheelQueue_.x += notches.x;
        wheelQueue_.y += notches.y;
    }
    void BeginFrame();

private:
    friend class Engine;  // reads whether the pointer is still down after the frame's events
    Vec2 design_{640, 1136};
    bool pressed_ = false, held_ = false, released_ = false;
    uint32_t fingers_ = 0;  // bit per finger that is down (fingers past 31 share the last bit)
    Vec2 pos_{}, prevPos_{};
    Vec2 wheel_{}, wheelQueue_{};
    bool multiTouch_ = true;
    std::vector<PointerEvent> queue_;
};

}  // namespace eng
