/*
 * Keeps the scene tree: parents own their children and components, and world values are worked out
 * from the local transforms up the parent chain when asked for. Setters ignore an unchanged value
 * and otherwise mark the scene changed; edits that touch components wanting frame calls also mark
 * its structure changed. Each node's frameCount_ has to match its subtree, so moves, attaches and
 * removals adjust the whole ancestor chain. Destruction is deferred: Destroy flags and queues the
 * subtree, and components taken off a node go to the scene's removed_ list rather than being freed
 * on the spot.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/Compat.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace eng {

// The scene must not be null, as the id comes from it. The node starts unlinked; whoever creates
// it sets parent_ and puts it into a child list.
Node::Node(std::string name, Scene* scene)
    : name_(std::move(name)), scene_(scene), id_(scene->NextNodeId()) {
    ++scene_->nodeCount_;
}

Node::~Node() {
    // Normally the scene has already delivered OnDestroy; this catches components attached
    // while the subtree was being torn down.
    for (size_t i = 0; i < components_.size(); ++i) {
        // Read by index on every pass: OnDestroy may attach another component and reallocate the
        // vector, and the newcomer is then handled too.
        Component* c = components_[i].get();
        if (c->dead_) continue;
        c->dead_ = true;
        Uncount(c);
        c->OnDestroy();
    }
    // Children first, while this node and its components are still whole.
    children_.clear();
    components_.clear();
    if (!isRoot_) --scene_->nodeCount_;
}

void Node::MarkChanged() const {
    scene_->MarkChanged();
}

// frameCount_ is unsigned while d may be negative. The addition wraps, so adding -1 to 3 gives 2.
void Node::AddFrameCount(int d) {
    for (Node* n = this; n; n = n->parent_) n->frameCount_ += d;
}

// counted_ makes this safe to repeat: a component that gave up frame calls earlier is not
// subtracted a second time when it dies.
void Node::Uncount(Component* c, bool changed) {
    if (!c->counted_) return;
    c->counted_ = false;
    if (!c->node_) return;
    c->node_->AddFrameCount(-1);
    if (changed) c->node_->scene_->MarkStructureChanged();
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_ || n->destroyed_) return false;
    return true;
}

void Node::SetActive(bool on) {
    if (active_ == on) return;
    if (on && destroyed_) return;  // a destroyed node stays inactive
    // Under a hidden parent the flag changes but nothing becomes visible or hidden, so the
    // components are not told.
    const bool parentShown = !parent_ || parent_->activeInHierarchy();
    active_ = on;
    MarkChanged();
    if (frameCount_ > 0) scene_->MarkStructureChanged();
    if (parentShown) TellShown(on);
}

void Node::TellShown(bool shown) {
    // Gathered first: a component's answer may show or hide other nodes.
    std::vector<Component*> heard;
    Scene::Visit(*this, [&](Node& n) {
        // The starting node is exempt from the check because SetActive has already changed its
        // flag: when hiding, it is false by now.
        if (&n != this && !n.active_) return false;  // stays hidden either way
        for (auto& c : n.components_) heard.push_back(c.get());
        return true;
    });
    for (Component* c : heard) {
        // An earlier answer in this loop may have removed this component; RemoveComponent sets
        // dead_ and parks it in removed_.
        if (c->dead_) continue;
        if (shown)
            c->OnShown();
        else
            c->OnHidden();
    }
}

void Node::SetLocalPosition(Vec3 p) {
    if (p == pos_) return;
    pos_ = p;
    MarkChanged();
}

void Node::SetLocalScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    MarkChanged();
}

void Node::SetRotation(float degrees) {
    if (degrees == rot_) return;
    rot_ = degrees;
    MarkChanged();
}

void Node::SetSize(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    MarkChanged();
}

void Node::SetPivot(Vec2 p) {
    if (p == pivot_) return;
    pivot_ = p;
    MarkChanged();
}

// Recurses to the root and multiplies parent by local; each local step scales, then rotates, then
// translates. With rotation 90 and scale 2 the local matrix is a=0, b=2, c=-2, d=0, so the point
// (1, 0) lands at (0, 2) plus the position.
Node::Affine Node::WorldMatrix() const {
    float c, s;
    CosSinDegrees(rot_, c, s);
    const Affine local{c * scale_.x, s * scale_.x, -s * scale_.y, c * scale_.y, pos_.x, pos_.y};
    if (!parent_) return local;
    const Affine p = parent_->WorldMatrix();
    return {p.a * local.a + p.c * local.b,          p.b * local.a + p.d * local.b,
            p.a * local.c + p.c * local.d,          p.b * local.c + p.d * local.d,
            p.a * local.tx + p.c * local.ty + p.tx, p.b * local.tx + p.d * local.ty + p.ty};
}

namespace {

// Undoes the translation, then applies the inverse of the 2x2 part. For a=0, b=2, c=-2, d=0 and no
// translation, det is 4 and (0, 2) maps back to (1, 0). On failure out is left untouched, so
// callers fill it with their fallback first.
bool Invert(float a, float b, float c, float d, float tx, float ty, Vec2 p, Vec2& out) {
    const float det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return false;
    const float x = p.x - tx, y = p.y - ty;
    out = {(d * x - c * y) / det, (-b * x + a * y) / det};
    return true;
}

}  // namespace

Vec2 Node::LocalToWorld(Vec2 p) const {
    const Affine m = WorldMatrix();
    return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

Vec2 Node::WorldToLocal(Vec2 p) const {
    const Affine m = WorldMatrix();
    Vec2 out{};
    // A node scaled to zero has no local space; its origin is the best answer.
    Invert(m.a, m.b, m.c, m.d, m.tx, m.ty, p, out);
    return out;
}

// pos_ is in the parent's space, hence the parent's matrix and not this node's own. Depth is a
// plain sum along the chain, unaffected by scale.
Vec3 Node::worldPosition() const {
    if (!parent_) return pos_;
    const Vec2 xy = parent_->LocalToWorld(pos_.xy());
    float z = pos_.z;
    for (const Node* n = parent_; n; n = n->parent_) z += n->pos_.z;
    return {xy.x, xy.y, z};
}

namespace {

// The parents' world matrix of the last world position set, with the transforms it was made
// from, nearest parent first. A node moved in world space (a score rising over the board)
// mostly has parents that stand still from one frame to the next: the matrix is the same
// whenever every node of the chain holds the same transform, bit for bit, whichever nodes
// they are, and is then not worked out again.
struct ParentChainMemo {
    // Longer chains are not remembered; their matrix is worked out on every call.
    static constexpr int kMostDepth = 24;
    static constexpr int kFields = 5;  // rotation, scale x and y, position x and y
    // Matches no real chain, whose depth is at least 1, so the arrays are not compared before they
    // have been filled.
    int depth = -1;
    uint32_t fields[kMostDepth][kFields];
    float matrix[6];
};

}  // namespace

void Node::SetWorldPosition(Vec3 p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    // One memo per thread, so no lock is needed.
    thread_local ParentChainMemo memo;
    uint32_t fields[ParentChainMemo::kMostDepth][ParentChainMemo::kFields];
    int depth = 0;
    float parentZ = 0;
    for (const Node* n = parent_; n; n = n->parent_) {
        // Summed on every call, also when the matrix is reused: z is not among the remembered
        // fields, so a parent that moved in depth alone would otherwise go unnoticed.
        parentZ += n->pos_.z;
        if (depth < ParentChainMemo::kMostDepth) {
            uint32_t* f = fields[depth];
            // Bits are compared rather than floats. 0 and -0 then count as different, which costs
            // no more than working the matrix out again.
            f[0] = compat::bit_cast<uint32_t>(n->rot_);
            f[1] = compat::bit_cast<uint32_t>(n->scale_.x);
            f[2] = compat::bit_cast<uint32_t>(n->scale_.y);
            f[3] = compat::bit_cast<uint32_t>(n->pos_.x);
            f[4] = compat::bit_cast<uint32_t>(n->pos_.y);
        }
        // Goes on counting past the array's end, so that a chain too deep to store is recognised
        // below.
        ++depth;
    }
    Affine m;
    const bool kept = depth <= ParentChainMemo::kMostDepth;
    // Compares just the rows in use, as the rest of the local array is uninitialised: at depth 3
    // that is 3 rows of 5 fields, 60 bytes.
    if (kept && depth == memo.depth &&
        std::memcmp(fields, memo.fields, sizeof fields[0] * static_cast<size_t>(depth)) == 0) {
        m = {memo.matrix[0], memo.matrix[1], memo.matrix[2],
             memo.matrix[3], memo.matrix[4], memo.matrix[5]};
    } else {
        m = parent_->WorldMatrix();
        if (kept) {
            memo.depth = depth;
            std::memcpy(memo.fields, fields, sizeof fields[0] * static_cast<size_t>(depth));
            const float out[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
            std::memcpy(memo.matrix, out, sizeof out);
        }
    }
    // Preset to the current local x and y, which is what remains when Invert fails.
    Vec2 xy = pos_.xy();
    if (!Invert(m.a, m.b, m.c, m.d, m.tx, m.ty, p.xy(), xy))
        log::Warn("SetWorldPosition: parent of '" + name_ + "' is scaled to zero; x/y kept");
    SetLocalPosition({xy.x, xy.y, p.z - parentZ});
}

// Multiplies axis by axis and leaves rotation out of account.
Vec2 Node::worldScale() const {
    Vec2 s{1, 1};
    for (const Node* n = this; n; n = n->parent_) s = {s.x * n->scale_.x, s.y * n->scale_.y};
    return s;
}

// Not folded to one turn: 300 on the parent and 100 here give 400.
float Node::worldRotation() const {
    float r = 0;
    for (const Node* n = this; n; n = n->parent_) r += n->rot_;
    return r;
}

// The pivot sits at the local origin: size 100 by 100 with pivot (0.5, 0.5) gives the corner (-50,
// -50).
Rect Node::LocalRect() const {
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

bool Node::ContainsWorldPoint(Vec2 p) const {
    const Affine m = WorldMatrix();
    Vec2 local;
    // A node scaled to zero covers no area, so it is never hit; WorldToLocal's fallback to the
    // origin would report a hit here.
    if (!Invert(m.a, m.b, m.c, m.d, m.tx, m.ty, p, local)) return false;
    return LocalRect().Contains(local);
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    const auto& v = parent_->children_;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return int(i);
    return 0;
}

// index is the position the node has after the move. Values out of range are clamped to the first
// or last place.
void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    const int last = int(v.size()) - 1;
    index = std::clamp(index, 0, last);
    const int cur = siblingIndex();
    if (cur == index) return;
    // Rotating shifts the nodes in between by one and keeps their order. In A B C D, moving A to 2
    // gives B C A D; moving D to 1 gives A D B C.
    if (cur < index)
        std::rotate(v.begin() + cur, v.begin() + cur + 1, v.begin() + index + 1);
    else
        std::rotate(v.begin() + index, v.begin() + cur, v.begin() + cur + 1);
    MarkChanged();
    // The frame calls go in scene order.
    if (frameCount_ > 0) scene_->MarkStructureChanged();
}

void Node::SetAsLastSibling() {
    if (parent_) SetSiblingIndex(int(parent_->children_.size()) - 1);
}

Node* Node::AddChild(std::string name) {
    auto child = std::make_unique<Node>(std::move(name), scene_);
    child->parent_ = this;
    // A child made under a node that is going goes with it.
    child->destroyed_ = destroyed_;
    Node* raw = child.get();
    children_.push_back(std::move(child));
    // Nothing on it wants frame calls yet: the frame list stays.
    MarkChanged();
    return raw;
}

void Node::SetParent(Node* newParent, bool keepWorld) {
    if (isRoot_) {
        log::Error("SetParent: the scene root has no parent");
        return;
    }
    Node* target = newParent ? newParent : scene_->root_.get();
    if (target == parent_) return;
    if (target->scene_ != scene_) {
        log::Error("SetParent: '" + name_ + "' cannot move to another scene");
        return;
    }
    // The walk starts at the target itself, so a node cannot become its own parent either. A cycle
    // would make every loop up the parents endless.
    for (const Node* a = target; a; a = a->parent_) {
        if (a == this) {
            log::Error("SetParent: '" + name_ + "' cannot move under its own subtree");
            return;
        }
    }
    if (destroyed_) {
        log::Warn("SetParent: '" + name_ + "' is destroyed; not moved");
        return;
    }
    // Must be read before the node is relinked, since these are worked out through parent_.
    const Vec3 wp = keepWorld ? worldPosition() : Vec3{};
    const float wr = keepWorld ? worldRotation() : 0.f;
    const Vec2 ws = keepWorld ? worldScale() : Vec2{};

    auto& from = parent_->children_;
    auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
    // Takes ownership before the slot is erased; erasing it while it still held the node would
    // delete the node.
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    const int counted = static_cast<int>(frameCount_);
    // Taken from the old ancestors here and added to the new ones after linking. An ancestor
    // common to both ends up unchanged: with 3 moved, 5 goes to 2 and back to 5.
    if (counted > 0) parent_->AddFrameCount(-counted);
    parent_ = target;
    target->children_.push_back(std::move(self));
    if (counted > 0) target->AddFrameCount(counted);

    // Moving under a destroyed node condemns the subtree as Destroy would, except that it is not
    // queued by itself.
    if (target->destroyed_) {
        Engine* e = scene_->engine_;
        Scene::Visit(*this, [&](Node& n) {
            n.destroyed_ = true;
            if (e) e->tweens().KillOwnedBy(&n);
            return true;
        });
    }
    if (keepWorld) {
        // The fields are written directly, as one MarkChanged below covers them all.
        const Affine m = target->WorldMatrix();
        Vec2 xy = pos_.xy();
        Invert(m.a, m.b, m.c, m.d, m.tx, m.ty, wp.xy(), xy);
        const Vec3 tp = target->worldPosition();
        pos_ = {xy.x, xy.y, wp.z - tp.z};
        rot_ = wr - target->worldRotation();
        const Vec2 ts = target->worldScale();
        // Guards the division when the new parent is scaled to zero; the local scale is then kept.
        // Normally a world scale of 2 under a parent of 4 becomes 0.5.
        if (ts.x != 0) scale_.x = ws.x / ts.x;
        if (ts.y != 0) scale_.y = ws.y / ts.y;
    }
    MarkChanged();
    if (frameCount_ > 0) scene_->MarkStructureChanged();
}

Node* Node::Find(std::string_view path) const {
    const Node* cur = this;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string_view::npos) j = path.size();
        const std::string_view part = path.substr(i, j - i);
        i = j + 1;
        // Empty parts are skipped, so "/a//b/" finds the same node as "a/b".
        if (part.empty()) continue;
        const Node* next = nullptr;
        // The first live child with the name is taken for good: if the rest of the path fails
        // below it, a later sibling of the same name is not tried.
        for (auto& ch : cur->children_) {
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch.get();
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Node*>(cur);
}

// A child's subtree is searched before the next sibling, so a deep match under the first child
// wins over a direct second child.
Node* Node::FindDeep(std::string_view name) const {
    for (auto& ch : children_) {
        if (ch->destroyed_) continue;
        if (ch->name_ == name) return ch.get();
        if (Node* n = ch->FindDeep(name)) return n;
    }
    return nullptr;
}

Node* Node::Clone(Node* newParent, bool active) const {
    Node* target = newParent ? newParent : scene_->root_.get();
    if (target->scene_ != scene_) {
        log::Error("Clone: '" + name_ + "' cannot be copied into another scene");
        return nullptr;
    }
    std::vector<Component*> toWake;
    // Built detached, so a copy made inside its own template cannot be copied again.
    struct Copier {
        std::vector<Component*>& wake;
        std::unique_ptr<Node> Copy(const Node& src, Scene* scene) {
            auto n = std::make_unique<Node>(src.name_, scene);
            n->active_ = src.active_;
            n->pos_ = src.pos_;
            n->scale_ = src.scale_;
            n->rot_ = src.rot_;
            n->size_ = src.size_;
            n->pivot_ = src.pivot_;
            for (auto& c : src.components_) {
                if (c->dead_) continue;
                std::unique_ptr<Component> cc = c->Clone();
                if (!cc) continue;  // game components are attached by whoever clones
                // The copy starts its own life, whatever state the component's Clone carried over
                // from the source.
                cc->node_ = n.get();
                cc->started_ = false;
                cc->dead_ = false;
                cc->counted_ = true;
                // Counts are summed upward by hand, because the copy has no parent_ links yet for
                // AddFrameCount to follow.
                ++n->frameCount_;
                wake.push_back(cc.get());
                n->components_.push_back(std::move(cc));
            }
            for (auto& ch : src.children_) {
                if (ch->destroyed_) continue;
                auto copy = Copy(*ch, scene);
                copy->parent_ = n.get();
                n->frameCount_ += copy->frameCount_;
                n->children_.push_back(std::move(copy));
            }
            return n;
        }
    } copier{toWake};
    std::unique_ptr<Node> copy = copier.Copy(*this, scene_);
    copy->active_ = active;
    copy->parent_ = target;
    Node* raw = copy.get();
    target->children_.push_back(std::move(copy));
    // The finished total goes to the target and its ancestors in one step.
    if (raw->frameCount_ > 0) target->AddFrameCount(static_cast<int>(raw->frameCount_));
    // The assignment doubles as the return value: true lets the visit go on into the children.
    if (target->destroyed_) Scene::Visit(*raw, [](Node& n) { return n.destroyed_ = true; });
    MarkChanged();
    if (raw->frameCount_ > 0) scene_->MarkStructureChanged();
    // Comes last, since Awake may look around the tree or change it. One Awake may also remove a
    // component still waiting in the list.
    for (Component* c : toWake)
        if (!c->dead_) c->Awake();
    return raw;
}

void Node::Destroy() {
    if (destroyed_) return;
    if (isRoot_) {
        log::Error("Destroy: the scene root cannot be destroyed");
        return;
    }
    Engine* e = scene_->engine_;
    // The whole subtree is flagged, but just this node is queued below. Descendants keep their own
    // active flag and count as inactive through destroyed_.
    Scene::Visit(*this, [&](Node& n) {
        n.destroyed_ = true;
        if (e) e->tweens().KillOwnedBy(&n);
        return true;
    });
    active_ = false;
    queued_ = true;
    scene_->pending_.push_back(this);
    MarkChanged();
    if (frameCount_ > 0) scene_->MarkStructureChanged();
}

void Node::Attach(std::unique_ptr<Component> c) {
    if (!c) return;
    Component* raw = c.get();
    raw->node_ = this;
    raw->started_ = false;
    raw->dead_ = false;
    // Each new component is assumed to want frame calls until Uncount takes it out.
    raw->counted_ = true;
    components_.push_back(std::move(c));
    AddFrameCount(1);
    MarkChanged();
    scene_->MarkStructureChanged();
    // Called once the component is linked and counted, so it can use its node. It may also remove
    // itself, hence the dead_ check before OnShown.
    raw->Awake();
    if (!raw->dead_ && activeInHierarchy()) raw->OnShown();
}

void Node::RemoveComponent(Component* c) {
    if (!c || c->node_ != this || c->dead_) return;
    auto owns = [&] {
        return std::find_if(components_.begin(), components_.end(),
                            [&](auto& p) { return p.get() == c; });
    };
    if (owns() == components_.end()) return;
    // Set before OnDestroy, so that a RemoveComponent call from inside it returns early instead of
    // running it twice.
    c->dead_ = true;
    Uncount(c);
    c->OnDestroy();
    if (Engine* e = scene_->engine_) {
        // Stopped after OnDestroy, which catches routines and tweens it has started itself.
        e->routines().StopAll(c);
        e->tweens().Kill(c);
    }
    // OnDestroy may have attached others; look again.
    auto it = owns();
    if (it == components_.end()) return;
    // Parked instead of freed, because the component may be removing itself and its method is
    // still running.
    scene_->removed_.push_back(std::move(*it));
    components_.erase(it);
    MarkChanged();
}

void Node::DetachAndDestroyComponents() {
    Engine* e = scene_->engine_;
    // The size is read anew each pass, so components attached by an OnDestroy get theirs as well.
    // None leaves the node before all have been told, so they can still find each other.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->dead_) continue;
        c->dead_ = true;
        Uncount(c);
        c->OnDestroy();
        if (e) e->routines().StopAll(c);
    }
    // Runs after the loop so that tweens created on this node during OnDestroy are killed too.
    if (e) e->tweens().KillOwnedBy(this);
    for (auto& c : components_) scene_->removed_.push_back(std::move(c));
    components_.clear();
    MarkChanged();
}

}  // namespace eng
