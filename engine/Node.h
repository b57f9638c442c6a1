#pragma once
// A scene node: name, active state, a 2D transform (position with a depth value, scale,
// rotation about the viewer's axis), a rectangle for UI hit tests and layout, ordered
// children and components.
//
// Coordinates: the scene's root space is the design canvas with its origin at the centre
// of the screen, x to the right and y up, in design pixels. A node's local position is
// relative to its parent's position.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

class Scene;

class Node {
public:
    Node(std::string name, Scene* scene);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    // The "data" member of the node's layout description as JSON text (empty when it had
    // none): settings a component on the node reads when it sets itself up.
    const std::string& layoutData() const { return layoutData_; }
    void SetLayoutData(std::string data) { layoutData_ = std::move(data); }
    void SetName(std::string name) { name_ = std::move(name); }
    Scene* scene() const { return scene_; }
    // Unique for the life of the scene; never reused.
    uint64_t id() const { return id_; }

    // Own flag and effective state (own flag and every ancestor's).
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);

    // Transform, relative to the parent.
    Vec3 localPosition() const { return pos_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localScale() const { return scale_; }
    void SetLocalScale(Vec3 s);
    void SetLocalScale(float s) { SetLocalScale(Vec3{s, s, 1}); }
    // Degrees, counter-clockwise, about the axis pointing at the viewer. Any value is kept
    // as given (720 is not folded to 0), so tweens can spin beyond one turn.
    float rotation() const { return rot_; }
    void SetRotation(float degrees);

    // World (root canvas) space.
    Vec3 worldPosition() const;
    void SetWorldPosition(Vec3 p);
    Vec2 worldScale() const;
    float worldRotation() const;
    // Maps a point between this node's local space and root space.
    Vec2 LocalToWorld(Vec2 p) const;
    Vec2 WorldToLocal(Vec2 p) const;

    // UI rectangle: size and pivot (0..1 in each axis; 0.5, 0.5 is the centre).
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s);
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 p);
    // The rectangle in local space (pivot at the local origin).
    Rect LocalRect() const;
    // Whether a root-space point lies inside the rectangle, with rotation and scale applied.
    bool ContainsWorldPoint(Vec2 p) const;

    // Hierarchy.
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // Creates a child at the end of the child list.
    Node* AddChild(std::string name);
    // Moves this node under a new parent (nullptr = scene root). keepWorld keeps the world
    // position instead of the local one.
    void SetParent(Node* newParent, bool keepWorld = false);
    // Finds a direct or deeper child by "a/b/c" path; an empty path returns this node.
    // Nodes already destroyed this frame are not found (their replacements may share names).
    Node* Find(std::string_view path) const;
    // Depth-first search of the whole subtree (this node excluded) by name.
    Node* FindDeep(std::string_view name) const;

    // Copies this subtree (engine widgets included) under `newParent` (nullptr = the
    // scene root), keeping names and the local transform. The copy's active flag is set to
    // `active`; deeper nodes keep theirs. The whole copy exists before the copied widgets
    // get Awake (parent first).
    Node* Clone(Node* newParent, bool active = true) const;

    // Marks the node and its subtree for destruction at the end of the frame. From now on it
    // is inactive and its tweens are dead. When it is removed, every component of the subtree
    // receives OnDestroy, parent before children and components in attach order, before any
    // of them is freed; routines owned by those components stop.
    void Destroy();
    bool destroyed() const { return destroyed_; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = true) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_) {
            if (!includeInactive && !ch->activeSelf()) continue;
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void Attach(std::unique_ptr<Component> c);
    // Removes one component at once, after its OnDestroy.
    void RemoveComponent(Component* c);

private:
    friend class Scene;
    friend class Engine;
    void MarkChanged() const;
    // Adds to frameCount_ of this node and every ancestor.
    void AddFrameCount(int d);
    // The component no longer wants frame calls (it died, or it has no Update): out of the
    // counts. `changed` also tells the engine its frame list is out of date.
    static void Uncount(Component* c, bool changed = true);
    // OnShown or OnHidden to every component of this subtree whose node follows this one.
    void TellShown(bool shown);
    void DetachAndDestroyComponents();
    struct Affine {
        float a, b, c, d, tx, ty;  // x' = a*x + c*y + tx ; y' = b*x + d*y + ty
    };
    Affine WorldMatrix() const;

    std::string name_;
    std::string layoutData_;
    Scene* scene_;
    uint64_t id_;
    Node* parent_ = nullptr;
    bool active_ = true;
    bool destroyed_ = false;
    bool queued_ = false;  // this node itself is in the scene's destroy queue
    bool isRoot_ = false;
    // Components of this subtree that want frame calls (Component::counted_): the engine
    // walks only subtrees that have some, and a change to a subtree without any (particles'
    // pictures shown and hidden, say) leaves its frame list as it is.
    uint32_t frameCount_ = 0;
    Vec3 pos_{};
    Vec3 scale_{1, 1, 1};
    float rot_ = 0;
    Vec2 size_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace eng
