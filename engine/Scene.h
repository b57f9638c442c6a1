#pragma once
// The loaded scene: one invisible root node whose children are the top-level objects,
// the queue of deferred destroys, and the change counter that lets a backend skip drawing
// a frame in which nothing visible changed.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Engine;

class Scene {
public:
    explicit Scene(Vec2 designSize);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The invisible root; its children are the scene's top-level objects.
    Node& root() { return *root_; }
    const Node& root() const { return *root_; }
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Top-level object by name, or a path from the root ("Canvas/Board").
    Node* Find(std::string_view path) const { return root_->Find(path); }

    // The first live component of type T in scene order (depth-first), active or not.
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        Visit(*root_, [&](Node& n) {
            if (found || n.destroyed()) return false;
            found = n.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }

    // Depth-first walk; the visitor returns false to skip a node's children.
    template <class F>
    static void Visit(Node& n, F&& f) {
        if (!f(n)) return;
        // Index loop: children added during the walk are visited too.
        for (size_t i = 0; i < n.children().size(); ++i) Visit(*n.children()[i], f);
    }

    // Design canvas in pixels; root space has its origin at its centre.
    Vec2 designSize() const { return design_; }
    // Screen space: design pixels, origin bottom-left, y up. Viewport: 0..1, y up.
    Vec2 ScreenToWorld(Vec2 screen) const {
        return {screen.x - design_.x / 2, screen.y - design_.y / 2};
    }
    Vec2 WorldToScreen(Vec2 world) const {
        return {world.x + design_.x / 2, world.y + design_.y / 2};
    }
    Vec2 ScreenToViewport(Vec2 screen) const {
        return {screen.x / design_.x, screen.y / design_.y};
    }
    Vec2 ViewportToScreen(Vec2 vp) const { return {vp.x * design_.x, vp.y * design_.y}; }
    // A screen point in the local space of `node`'s rectangle (pivot at the origin).
    Vec2 ScreenToLocal(const Node& node, Vec2 screen) const {
        return node.WorldToLocal(ScreenToWorld(screen));
    }

    // Grows whenever anything that is drawn changes.
    uint64_t revision() const { return revision_; }
    void MarkChanged() { ++revision_; }
    // Grows whenever the set of components that get frame calls, or their order, may have
    // changed (one that wants Start or Update created, moved, activated, enabled,
    // destroyed); the engine rebuilds its per-frame list only then.
    uint64_t structureVersion() const { return structure_; }
    void MarkStructureChanged() { ++structure_; }

    // Deferred destruction, run by the engine at the very end of a frame. Removed components
    // are freed here too.
    void QueueDestroy(Node* n);
    void FlushDestroyed();
    // Destroys every node now (OnDestroy included); the scene stays usable.
    void DestroyAll();
    size_t pendingDestroyCount() const { return pending_.size(); }

    // Number of live nodes (root excluded); for tests and benchmarks.
    size_t nodeCount() const { return nodeCount_; }
    uint64_t NextNodeId() { return ++lastId_; }

private:
    friend class Node;
    friend class Engine;
    void FlushRound(std::vector<Node*>& batch);
    Vec2 design_;
    Engine* engine_ = nullptr;  // set by the engine that owns this scene
    std::unique_ptr<Node> root_;
    std::vector<Node*> pending_;
    // Components taken off their node this frame; kept alive until the end of the frame so
    // the frame's lists never point at freed memory.
    std::vector<std::unique_ptr<Component>> removed_;
    uint64_t revision_ = 1;
    uint64_t structure_ = 1;
    uint64_t lastId_ = 0;
    size_t nodeCount_ = 0;
};

}  // namespace eng
