#include "engine/Scene.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng {

namespace {

// OnDestroy may destroy further nodes (or create ones that are destroyed again); past this
// many rounds in one flush the rest waits for the next frame.
constexpr int kMaxFlushRounds = 64;

}  // namespace

Scene::Scene(Vec2 designSize) : design_(designSize) {
    root_ = std::make_unique<Node>("", this);
    root_->isRoot_ = true;
    nodeCount_ = 0;
}

Scene::~Scene() {
    DestroyAll();
    root_.reset();
}

Node* Scene::CreateNode(std::string name, Node* parent) {
    if (parent && parent->scene() != this) {
        log::Error("CreateNode: parent of '" + name + "' belongs to another scene; using the root");
        parent = nullptr;
    }
    return (parent ? parent : root_.get())->AddChild(std::move(name));
}

void Scene::QueueDestroy(Node* n) {
    if (!n || n->scene_ != this || n->queued_ || n->isRoot_) return;
    if (!n->destroyed_) {
        n->Destroy();
        return;
    }
    // Already going with an ancestor; queuing it as well changes nothing but is harmless.
    n->queued_ = true;
    pending_.push_back(n);
}

void Scene::FlushRound(std::vector<Node*>& batch) {
    // Only the topmost queued nodes are removed; their queued descendants go with them.
    std::vector<Node*> tops;
    tops.reserve(batch.size());
    for (Node* n : batch) {
        bool covered = false;
        for (Node* a = n->parent_; a; a = a->parent_) {
            if (a->queued_) {
                covered = true;
                break;
            }
        }
        if (!covered) tops.push_back(n);
    }
    Engine* e = engine_;
    // Every OnDestroy of the whole batch runs before anything is freed, so a component can
    // still reach its parents and children while it unregisters.
    for (Node* top : tops) {
        Visit(*top, [&](Node& n) {
            for (size_t i = 0; i < n.components_.size(); ++i) {
                Component* c = n.components_[i].get();
                if (c->dead_) continue;
                c->dead_ = true;
                Node::Uncount(c);
                c->OnDestroy();
                if (e) e->routines().StopAll(c);
            }
            // Tweens made since Destroy (by OnDestroy, say) die too.
            if (e) e->tweens().KillOwnedBy(&n);
            return true;
        });
    }
    for (Node* top : tops) {
        Node* parent = top->parent_;
        auto& v = parent->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == top; });
        if (it == v.end()) continue;
        std::unique_ptr<Node> doomed = std::move(*it);
        v.erase(it);
        doomed.reset();
    }
    // Components that wanted frame calls told the engine as they died.
    if (!tops.empty()) MarkChanged();
}

void Scene::FlushDestroyed() {
    std::vector<Node*> batch;
    for (int round = 0; !pending_.empty(); ++round) {
        if (round == kMaxFlushRounds) {
            log::Error("FlushDestroyed: destroys keep queuing more destroys; " +
                       std::to_string(pending_.size()) + " left for the next frame");
            break;
        }
        batch.clear();
        batch.swap(pending_);
        FlushRound(batch);
    }
    if (!removed_.empty()) {
        // Destructors may remove more components; free in a loop on a local list.
        std::vector<std::unique_ptr<Component>> gone;
        while (!removed_.empty()) {
            gone.swap(removed_);
            gone.clear();
        }
    }
}

void Scene::DestroyAll() {
    // OnDestroy may build new nodes (a service recreating its host, say): a few rounds.
    for (int round = 0; round < 8; ++round) {
        if (root_->children_.empty() && root_->components_.empty() && pending_.empty()) break;
        const size_t n = root_->children_.size();
        for (size_t i = 0; i < n && i < root_->children_.size(); ++i)
            root_->children_[i]->Destroy();
        FlushDestroyed();
        if (!root_->components_.empty()) root_->DetachAndDestroyComponents();
    }
    if (!root_->children_.empty()) {
        log::Error("DestroyAll: nodes were still being created while the scene was cleared");
        pending_.clear();
        root_->children_.clear();
    }
    pending_.clear();
    FlushDestroyed();
}

}  // namespace eng
