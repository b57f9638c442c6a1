/*
 * Turns queued raw events into one frame's state and answers queries on it. BeginFrame clears the
 * per-frame fields, replays the pointer and key queues in arrival order and empties them, while
 * the masks of fingers and keys held down carry over. The action queries leave out consumed keys,
 * so they depend on what was consumed earlier in the frame.
 */
#include "engine/Input.h"

#include <algorithm>
#include <iterator>

namespace eng {
namespace {

// Must stay in the order of Key, as both lookups use the enum value as the index.
constexpr const char* kKeyNames[kKeyCount] = {
    "Left", "Right", "Up",       "Down",    "1",        "2",     "3",       "4",   "5",
    "6",    "7",     "8",        "9",       "Space",    "Enter", "Escape",  "Tab", "ShiftTab",
    "PadA", "PadB",  "PadStart", "PadLeft", "PadRight", "PadUp", "PadDown",
};

}  // namespace

const char* KeyName(Key k) {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : "?";
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (name == kKeyNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

// With 1 then 3 pressed in a frame the slot is 2; once 3 is consumed the result is -1, with no
// fallback to 1.
int Input::aimSlot() const {
    return lastSlot_ >= 0 && !consumed(static_cast<Key>(Index(Key::Digit1) + lastSlot_)) ? lastSlot_
                                                                                         : -1;
}

int Input::aimStep() const {
    return Fresh(Key::Right) + Fresh(Key::PadRight) - Fresh(Key::Left) - Fresh(Key::PadLeft);
}

bool Input::shootPressed() const {
    return Fresh(Key::Space) + Fresh(Key::Enter) + Fresh(Key::PadA) > 0;
}

bool Input::backPressed() const {
    return Fresh(Key::Escape) + Fresh(Key::PadB) > 0;
}

bool Input::pausePressed() const {
    return Fresh(Key::PadStart) > 0;
}

Vec2 Input::viewportPosition() const {
    return {design_.x != 0 ? pos_.x / design_.x : 0.f, design_.y != 0 ? pos_.y / design_.y : 0.f};
}

void Input::BeginFrame() {
    prevPos_ = pos_;
    pressed_ = released_ = false;
    pointerConsumed_ = false;
    wheel_ = wheelQueue_;
    wheelQueue_ = {};
    for (const PointerEvent& e : queue_) {
        if (!multiTouch_ && e.finger != 0) continue;
        const int finger = e.finger < 0 ? 0 : (e.finger > 31 ? 31 : e.finger);
        const uint32_t bit = 1u << finger;
        pos_ = e.screen;
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                pressed_ = true;
                fingers_ |= bit;
                break;
            case PointerEvent::Kind::Up:
                // An Up without its Down (a press that began outside the window) is no
                // release: nothing was pressed.
                if (fingers_ & bit) released_ = true;
                fingers_ &= ~bit;
                break;
            case PointerEvent::Kind::Move:
                break;
        }
    }
    queue_.clear();
    // If multi-touch goes off while another finger is down, its Up is skipped above, so its bit is
    // dropped here.
    if (!multiTouch_) fingers_ &= 1u;
    // A tap down and up within one frame leaves no finger bit, yet still counts as held.
    held_ = fingers_ != 0 || pressed_;

    std::fill(std::begin(presses_), std::end(presses_), uint8_t{0});
    consumed_ = 0;
    lastSlot_ = -1;
    anyKey_ = false;
    for (const KeyEvent& e : keyQueue_) {
        const int i = Index(e.key);
        if (i < 0 || i >= kKeyCount) continue;
        if (!e.down) {
            heldKeys_ &= ~(1u << i);
            continue;
        }
        heldKeys_ |= 1u << i;
        anyKey_ = true;
        // Stops at 255: wrapping to 0 would read as not pressed.
        if (presses_[i] < 255) ++presses_[i];
        if (e.key >= Key::Digit1 && e.key <= Key::Digit9) lastSlot_ = i - Index(Key::Digit1);
    }
    keyQueue_.clear();
}

}  // namespace eng
