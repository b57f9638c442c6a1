/*
 * Turns pointer drags, and the glide after them, into x moves of the content node. Each query or
 * move measures view and content afresh, so layout changes between calls are picked up. Drag moves
 * the content at once and also adds the distance to frameMove_; Update turns that sum into a speed
 * and, with inertia on, spends it once the drag has ended.
 */
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Node.h"

namespace eng {

// Everything in the content's parent space, where the content's position lives.
struct ScrollView::Geometry {
    Node* content = nullptr;
    float viewLeft = 0, viewWidth = 0;
    float contentLeft = 0, contentWidth = 0;
    float range() const { return contentWidth - viewWidth; }
};

Node* ScrollView::content() const {
    if (!node()) return nullptr;
    if (Node* n = node()->Find(contentName_)) return n;
    return node()->FindDeep(contentName_);
}

bool ScrollView::Measure(Geometry& g) const {
    Node* view = node();
    Node* c = content();
    if (!view || !c || !c->parent()) return false;
    Node* space = c->parent();
    const Rect vr = view->LocalRect();
    float left = vr.x, right = vr.x + vr.w;
    if (space != view) {
        left = space->WorldToLocal(view->LocalToWorld({vr.x, 0})).x;
        right = space->WorldToLocal(view->LocalToWorld({vr.x + vr.w, 0})).x;
        // A mirrored scale reverses the edges; swapping them keeps the width positive.
        if (left > right) std::swap(left, right);
    }
    const Rect cr = c->LocalRect();
    const float sx = std::fabs(c->localScale().x);
    g.content = c;
    g.viewLeft = left;
    g.viewWidth = right - left;
    // With position 100, rectangle x -200 and scale 0.5 the left edge is at 0. MoveContentLeftTo
    // solves the same equation for the position, so the two must change together.
    g.contentLeft = c->localPosition().x + cr.x * sx;
    g.contentWidth = cr.w * sx;
    return true;
}

void ScrollView::MoveContentLeftTo(const Geometry& g, float left) {
    const Rect cr = g.content->LocalRect();
    const float sx = std::fabs(g.content->localScale().x);
    Vec3 p = g.content->localPosition();
    p.x = left - cr.x * sx;
    g.content->SetLocalPosition(p);
}

float ScrollView::ScrollRange() const {
    Geometry g;
    return Measure(g) ? g.range() : 0.f;
}

float ScrollView::normalizedPosition() const {
    Geometry g;
    if (!Measure(g) || !(g.range() > 0)) return 0;
    // View left -200, content left -350 and range 600 give 150 / 600 = 0.25.
    return std::clamp((g.viewLeft - g.contentLeft) / g.range(), 0.f, 1.f);
}

void ScrollView::SetNormalizedPosition(float v) {
    velocity_ = 0;
    if (std::isnan(v)) v = 0;
    v = std::clamp(v, 0.f, 1.f);
    Geometry g;
    if (!Measure(g) || !(g.range() > 0)) return;  // nothing to scroll: the position stays 0
    const float before = normalizedPosition();
    MoveContentLeftTo(g, g.viewLeft - v * g.range());
    const float after = normalizedPosition();
    if (after != before && onValue_) {
        // Calls a copy, so a handler that replaces itself through the setter does not destroy the
        // function being run.
        auto f = onValue_;
        f(after);
    }
}

void ScrollView::BeginDrag() {
    dragging_ = true;
    velocity_ = frameMove_ = 0;
    if (onBegin_) {
        auto f = onBegin_;
        f();
    }
}

void ScrollView::Drag(float dxWorld) {
    if (!std::isfinite(dxWorld) || dxWorld == 0) return;
    Geometry g;
    if (!Measure(g) || !(g.range() > 0)) return;
    const float scale = g.content->parent()->worldScale().x;
    if (scale == 0) return;
    // Root-space distance becomes content units: 30 under a parent scale of 0.5 is 60.
    frameMove_ += dxWorld / scale;
    MoveBy(dxWorld / scale);
}

bool ScrollView::MoveBy(float dx) {
    Geometry g;
    if (!Measure(g) || !(g.range() > 0)) return false;
    const float before = normalizedPosition();
    const float wanted = g.contentLeft + dx;
    const float left = std::clamp(wanted, g.viewLeft - g.range(), g.viewLeft);
    MoveContentLeftTo(g, left);
    const float after = normalizedPosition();
    if (after != before && onValue_) {
        auto f = onValue_;
        f(after);
    }
    // The clamp returns an in-range value unchanged, so exact comparison is enough.
    return left == wanted;
}

void ScrollView::Update(float dt) {
    if (!(dt > 0)) return;
    // Pointer movement reaches the view before its step, so this frame's drag is known here,
    // also for a drag that ended in this frame.
    if (dragging_ || frameMove_ != 0) {
        const float now = frameMove_ / dt;
        // Blends towards this frame's speed: 20 units in 0.02 s is 1000, and a fifth of that is
        // taken, so 0 becomes 200. Holding still before letting go lowers the speed the same way.
        velocity_ += (now - velocity_) * std::min(1.f, dt * 10);
        frameMove_ = 0;
        if (dragging_ || !inertia_) return;
    }
    if (!inertia_ || velocity_ == 0) return;
    // The glide stops at an end and once it is too slow to see.
    if (!MoveBy(velocity_ * dt) || std::fabs(velocity_) < 1) {
        velocity_ = 0;
        return;
    }
    // The power makes slowing independent of frame rate: at rate 0.25, two half-second steps each
    // halve the speed.
    velocity_ *= std::pow(decelerationRate_, dt);
}

void ScrollView::EndDrag() {
    if (!dragging_) return;
    dragging_ = false;
    if (onEnd_) {
        auto f = onEnd_;
        f();
    }
}

}  // namespace eng
