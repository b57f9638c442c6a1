#pragma once
// A horizontal scroll view. Its node's rectangle is the viewport; the content node (a
// child, found by name) is moved along x by drags. The normalised position is 0 with the
// content's left edge at the viewport's left edge and 1 with its right edge at the right.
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
    void SetOnBeginDrag(std::function<void()> f) { onBegin_ = std::move(f); }
    void SetOnEndDrag(std::function<void()> f) { onEnd_ = std::move(f); }
    void SetOnValueChanged(std::function<void(float)> f) { onValue_ = std::move(f); }

    // Called by the engine's pointer dispatch. Drags move the content by the pointer's
    // horizontal movement in root space, kept inside the scroll range.
    void BeginDrag();
    void Drag(float dxWorld);
    void EndDrag();

    // A copy made from a template is not being dragged.
    std::unique_ptr<Component> Clone() const override {
        auto c = std::make_unique<ScrollView>(*this);
        c->dragging_ = false;
        return c;
    }

private:
    struct Geometry;
    bool Measure(Geometry& g) const;
    void MoveContentLeftTo(const Geometry& g, float left);
    float ScrollRange() const;
    std::string contentName_ = "Content";
    bool dragging_ = false;
    std::function<void()> onBegin_, onEnd_;
    std::function<void(float)> onValue_;
};

}  // namespace eng
