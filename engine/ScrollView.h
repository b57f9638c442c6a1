#pragma once
// A horizontal scroll view. Its node's rectangle is the viewport; the content node (a
// child, found by name) is moved along x by drags. The normalised position is 0 with the
// content's left edge at the viewport's left edge and 1 with its right edge at the right.
// With inertia on (off unless asked for), let go while moving, the content keeps gliding and slows
// down (inertia) until it stops or meets an end; setting the position from code stops the glide, so
// an owner that snaps the content takes over at once.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace eng {

class Node;

class ScrollView : public CloneableComponent<ScrollView> {
public:
    void SetContentName(std::string name) { contentName_ = std::move(name); }
    Node* content() const;

    float normalizedPosition() const;
    // Clamped to 0..1; fires the value-changed handler when it changes.
    void SetNormalizedPosition(float v);

    bool dragging() const { return dragging_; }
    // Content units per second along x, measured while dragging and spent after the drag.
    float velocity() const { return velocity_; }
    void SetInertia(bool on) {
        inertia_ = on;
        if (!on) velocity_ = 0;
    }
    // The share of the glide speed left after one second.
    void SetDecelerationRate(float r) { decelerationRate_ = r < 0 ? 0 : (r > 1 ? 1 : r); }

    void SetOnBeginDrag(std::function<void()> f) { onBegin_ = std::move(f); }
    void SetOnEndDrag(std::function<void()> f) { onEnd_ = std::move(f); }
    void SetOnValueChanged(std::function<void(float)> f) { onValue_ = std::move(f); }

    // Called by the engine's pointer dispatch. Drags move the content by the pointer's
    // horizontal movement in root space, kept inside the scroll range.
    void BeginDrag();
    void Drag(float dxWorld);
    void EndDrag();

    void Update(float dt) override;

    // A copy made from a template is not being dragged.
    Drawn drawn() const override { return Drawn::Clip; }
    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<ScrollView>(*this);
        c->dragging_ = false;
        c->velocity_ = c->frameMove_ = 0;
        return c;
    }

private:
    struct Geometry;
    bool Measure(Geometry& g) const;
    void MoveContentLeftTo(const Geometry& g, float left);
    float ScrollRange() const;
    // Moves the content by `dx` in its parent's space, held inside the range; false at an end.
    bool MoveBy(float dx);
    std::string contentName_ = "Content";
    bool dragging_ = false;
    bool inertia_ = false;
    float decelerationRate_ = 0.135f;
    float velocity_ = 0;
    float frameMove_ = 0;  // drag movement of this frame, in content units
    std::function<void()> onBegin_, onEnd_;
    std::function<void(float)> onValue_;
};

}  // namespace eng
