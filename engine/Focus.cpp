#include "engine/Focus.h"

#include <algorithm>
#include <limits>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Scene.h"

namespace eng {
namespace {

constexpr float kRingWidth = 6;   // design pixels
constexpr float kRingMargin = 4;  // between the button's edge and the ring
constexpr Color kRingColor{1.0f, 0.82f, 0.2f, 1};
// A dark rim on both sides of the ring keeps it visible on light and dark panels alike.
constexpr float kRimWidth = 2;
constexpr Color kRimColor{0.08f, 0.06f, 0.04f, 0.85f};

const OpacityGroup* GroupOf(const Node& n) {
    for (auto& c : n.components())
        if (const OpacityGroup* g = c->AsOpacityGroup(); g && g->enabled()) return g;
    return nullptr;
}

Button* FocusableButton(const Node& n) {
    auto* b = n.GetComponent<Button>();
    return b && b->enabled() && b->interactable() && b->focusOrder() >= 0 ? b : nullptr;
}

struct Found {
    Node* node;
    int order;
};

// Collects, in draw order, the focusable buttons under `n`; `panels` gets each outermost
// pointer-taking group with the buttons under it, `loose` those under no such group.
struct Walk {
    std::vector<std::pair<Node*, std::vector<Found>>> panels;
    std::vector<Found> loose;
    const Node* ring;

    void Visit(Node& n, std::vector<Found>* into) {
        if (!n.activeSelf() || n.destroyed() || &n == ring) return;
        if (const OpacityGroup* g = GroupOf(n)) {
            // The pointer cannot reach anything under these, so neither can the focus.
            if (!g->blocksRaycasts() || !g->interactable() || !(g->alpha() > 0)) return;
            if (!into) {
                panels.push_back({&n, {}});
                const size_t mine = panels.size() - 1;
                std::vector<Found> found;
                VisitInside(n, &found);
                panels[mine].second = std::move(found);
                return;
            }
        }
        VisitInside(n, into);
    }
    void VisitInside(Node& n, std::vector<Found>* into) {
        if (Button* b = FocusableButton(n)) (into ? *into : loose).push_back({&n, b->focusOrder()});
        for (size_t i = 0; i < n.childCount(); ++i) Visit(*n.child(i), into);
    }
};

std::vector<Node*> Ordered(std::vector<Found> found) {
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const int ka = a.order > 0 ? a.order : std::numeric_limits<int>::max();
        const int kb = b.order > 0 ? b.order : std::numeric_limits<int>::max();
        return ka < kb;
    });
    std::vector<Node*> out;
    out.reserve(found.size());
    for (const Found& f : found) out.push_back(f.node);
    return out;
}

}  // namespace

std::vector<Node*> FocusNavigator::Order() {
    Walk w;
    w.ring = ring_;
    Node& root = scene_.root();
    for (size_t i = 0; i < root.childCount(); ++i) w.Visit(*root.child(i), nullptr);
    for (size_t i = w.panels.size(); i-- > 0;) {
        if (w.panels[i].second.empty()) continue;
        panel_ = w.panels[i].first;
        return Ordered(std::move(w.panels[i].second));
    }
    panel_ = nullptr;
    // No panel: every button on screen, those in groups included.
    std::vector<Found> all = std::move(w.loose);
    for (auto& [group, found] : w.panels) all.insert(all.end(), found.begin(), found.end());
    return Ordered(std::move(all));
}

bool FocusNavigator::StillFocusable(Node* n) const {
    if (!n || n->destroyed() || !n->activeInHierarchy() || !FocusableButton(*n)) return false;
    for (const Node* p = n; p; p = p->parent()) {
        if (const OpacityGroup* g = GroupOf(*p);
            g && (!g->blocksRaycasts() || !g->interactable() || !(g->alpha() > 0)))
            return false;
    }
    return true;
}

void FocusNavigator::Move(const std::vector<Node*>& order, int step) {
    if (order.empty()) {
        focused_ = nullptr;
        return;
    }
    const auto at = std::find(order.begin(), order.end(), focused_);
    if (at == order.end()) {
        focused_ = step > 0 ? order.front() : order.back();
        return;
    }
    const int n = static_cast<int>(order.size());
    const int i = static_cast<int>(at - order.begin());
    focused_ = order[static_cast<size_t>(((i + step) % n + n) % n)];
}

void FocusNavigator::Press() {
    Node* target = focused_;
    if (!StillFocusable(target)) return;
    // The click the pointer would make; the handler may hide or destroy the button.
    target->GetComponent<Button>()->Click();
}

void FocusNavigator::Step(Input& input) {
    if (focused_ && !StillFocusable(focused_)) focused_ = nullptr;
    if (focused_) {
        // A panel (or an ad) that opened over the focused button takes the focus to itself;
        // the ring must not stay on a button the player can no longer reach.
        const std::vector<Node*> order = Order();
        if (std::find(order.begin(), order.end(), focused_) == order.end()) focused_ = nullptr;
    }
    if (input.anyKeyPressed()) keys_ = true;
    if (input.pressed()) {
        focused_ = nullptr;
        keys_ = false;
    }
    if (input.anyKeyPressed()) {
        const std::vector<Node*> order = Order();
        if (focused_ && std::find(order.begin(), order.end(), focused_) == order.end())
            focused_ = nullptr;
        auto take = [&](std::initializer_list<Key> keys) {
            int n = 0;
            for (Key k : keys) {
                if (!input.keyPressed(k)) continue;
                input.ConsumeKey(k);
                ++n;
            }
            return n;
        };
        if (panel_ && input.backPressed()) {
            // The top panel's back button, if it has one that could be clicked; otherwise
            // back is left to the game (pausing, or a panel's own answer).
            for (Node* n : order) {
                auto* b = n->GetComponent<Button>();
                if (!b->back()) continue;
                take({Key::Escape, Key::PadB});
                b->Click();
                if (focused_ && !StillFocusable(focused_)) focused_ = nullptr;
                UpdateRing();
                return;
            }
        }
        int step = take({Key::Tab}) - take({Key::BackTab});
        if (panel_) {
            step += take({Key::Down, Key::Right, Key::PadDown, Key::PadRight});
            step -= take({Key::Up, Key::Left, Key::PadUp, Key::PadLeft});
            const bool press = take({Key::Enter, Key::Space, Key::PadA}) > 0;
            if (press && !focused_ && !order.empty()) {
                focused_ = order.front();  // shown first, pressed by the next press
            } else if (press) {
                Press();
            }
        } else if (focused_) {
            if (input.aimSlot() >= 0 || input.aimStep() != 0) {
                focused_ = nullptr;  // aiming: the keys are the game's again
            } else if (take({Key::Enter, Key::PadA}) > 0) {
                Press();
            }
        }
        if (step != 0) Move(order, step);
        if (focused_ && !StillFocusable(focused_)) focused_ = nullptr;
    }
    // A player on the keys finds the focus waiting on a panel that opens.
    if (keys_ && !focused_) {
        const std::vector<Node*> order = Order();
        if (panel_ && !order.empty()) focused_ = order.front();
    }
    UpdateRing();
}

void FocusNavigator::ForgetDestroyed() {
    if (focused_ && focused_->destroyed()) focused_ = nullptr;
    if (panel_ && panel_->destroyed()) panel_ = nullptr;
    if (ring_ && ring_->destroyed()) ring_ = nullptr;
}

void FocusNavigator::HideRing() {
    if (ring_ && ring_->activeSelf()) ring_->SetActive(false);
}

void FocusNavigator::UpdateRing() {
    if (!focused_) {
        HideRing();
        return;
    }
    if (!ring_) {
        ring_ = scene_.CreateNode("FocusRing");
        for (const char* side :
             {"TopRim", "BottomRim", "LeftRim", "RightRim", "Top", "Bottom", "Left", "Right"}) {
            auto* img = ring_->AddChild(side)->AddComponent<Image>();
            img->SetColor(ring_->childCount() > 4 ? kRingColor : kRimColor);
            img->SetRaycastTarget(false);
        }
    }
    if (!ring_->activeSelf()) ring_->SetActive(true);
    if (ring_->parent() != &scene_.root()) ring_->SetParent(&scene_.root());
    if (ring_->siblingIndex() != static_cast<int>(scene_.root().childCount()) - 1)
        ring_->SetAsLastSibling();
    // The button's rectangle in root space (the ring is a top-level node).
    const Rect r = focused_->LocalRect();
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (Vec2 c :
         {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        const Vec2 w = focused_->LocalToWorld(c);
        x0 = std::min(x0, w.x);
        y0 = std::min(y0, w.y);
        x1 = std::max(x1, w.x);
        y1 = std::max(y1, w.y);
    }
    x0 -= kRingMargin + kRingWidth;
    y0 -= kRingMargin + kRingWidth;
    x1 += kRingMargin + kRingWidth;
    y1 += kRingMargin + kRingWidth;
    const float w = x1 - x0, h = y1 - y0;
    ring_->SetLocalPosition({(x0 + x1) / 2, (y0 + y1) / 2, 0});
    // The four sides, rims first (under the ring), each a band along one edge.
    for (size_t i = 0; i < 8 && i < ring_->childCount(); ++i) {
        const float t = i < 4 ? kRingWidth + 2 * kRimWidth : kRingWidth;
        const float grow = i < 4 ? 2 * kRimWidth : 0;
        const bool across = i % 4 < 2;  // top or bottom
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        Node* side = ring_->child(i);
        if (across) {
            side->SetLocalPosition({0, sign * (h - kRingWidth) / 2, 0});
            side->SetSize({w + grow, t});
        } else {
            side->SetLocalPosition({-sign * (w - kRingWidth) / 2, 0, 0});
            side->SetSize({t, h + grow});
        }
    }
}

}  // namespace eng
