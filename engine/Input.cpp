#include "engine/Input.h"

namespace eng {

Vec2 Input::viewportPosition() const {
    return {design_.x != 0 ? pos_.x / design_.x : 0.f, design_.y != 0 ? pos_.y / design_.y : 0.f};
}

void Input::BeginFrame() {
    prevPos_ = pos_;
    pressed_ = released_ = false;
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
    if (!multiTouch_) fingers_ &= 1u;
    held_ = fingers_ != 0 || pressed_;
}

}  // namespace eng
