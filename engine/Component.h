#pragma once
// Behaviour attached to a scene node. Engine widgets (images, texts, buttons, ...) and every
// game service or panel are components.
#include <cstdint>
#include <memory>

namespace eng {

class Node;
class OpacityGroup;

class Component {
public:
    virtual ~Component() = default;

    Node* node() const { return node_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // Runs once, right when the component is added to its node (the creation hook).
    virtual void Awake() {}
    // Runs once before the first Update the component receives.
    virtual void Start() {}
    // Per-frame step while the node is active in the hierarchy and the component enabled.
    // Most widgets have none: this one notes so, and the engine stops calling it.
    virtual void Update(float /*dt*/) { noUpdate_ = true; }
    // Runs when the node (or the component) is destroyed, before memory is released.
    virtual void OnDestroy() {}
    // The node became shown (active in the hierarchy: its own flag and every ancestor's)
    // or stopped being shown, by a SetActive on it or on an ancestor; also right after Awake
    // when the component is added to a shown node. Parents hear it before their children. A
    // destroyed node gets OnDestroy instead of OnHidden.
    virtual void OnShown() {}
    virtual void OnHidden() {}

    // App lifecycle, delivered to the enabled components of nodes active in the hierarchy
    // (like the per-frame step).
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Template cloning copies engine widgets; game components return nullptr and are attached
    // by the code that clones the template.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

    // Asked by the pointer walk for every component of every shown node on each press, so
    // answered by a virtual call rather than by casts: whether this component makes its node
    // a target of pointer presses, and the opacity group it is, if it is one.
    virtual bool TakesPointer() const { return false; }
    virtual const OpacityGroup* AsOpacityGroup() const { return nullptr; }
    // What a drawing walk lays for it, asked for every component of every drawn node on
    // every frame a window draws, hence a virtual call too.
    enum class Drawn : uint8_t { Nothing, Picture, Text, Clip };
    virtual Drawn drawn() const { return Drawn::Nothing; }

private:
    friend class Node;
    friend class Scene;
    friend class Engine;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    // Its Update is the one above, which does nothing: left out of the frame's list.
    bool noUpdate_ = false;
    // Counted in its node's and every ancestor's frameCount_: it still wants a Start or
    // an Update (alive, and not known to have no Update).
    bool counted_ = false;
    // OnDestroy has run (the node is going or the component was removed): no more calls.
    bool dead_ = false;
};

// Copyable widgets derive from this to be cloned with their template.
template <class T>
class CloneableComponent : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace eng
