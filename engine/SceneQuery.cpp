/*
 * Both queries walk the scene depth-first from the root and leave out a node that is destroyed or
 * inactive together with everything below it. The button query keeps the last node that matches by
 * name and can be pressed, then converts its position to screen space. The text query collects
 * texts into a JSON object keyed by node path.
 */
#include "engine/SceneQuery.h"

#include <nlohmann/json.hpp>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Scene.h"
#include "engine/Text.h"

namespace eng {
namespace {

// A node's path from the top of the scene, without the root.
std::string PathOf(const eng::Node& n) {
    std::string path = n.name();
    for (const eng::Node* p = n.parent(); p && p->parent(); p = p->parent())
        path = p->name() + "/" + path;
    return path;
}

bool Matches(const eng::Node& n, const std::string& name) {
    if (name.find('/') == std::string::npos) return n.name() == name;
    const std::string path = PathOf(n);
    // The character before the tail must be a slash: "Box/X" matches "Home/Box/X" but not
    // "Home/BigBox/X". The size check keeps that index from wrapping below zero.
    return path == name || (path.size() > name.size() &&
                            path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                            path[path.size() - name.size() - 1] == '/');
}

// Shown and taking presses: active, interactable, and in no group that turns presses off.
bool Pressable(const eng::Node& n) {
    auto* b = n.GetComponent<eng::Button>();
    if (!b || !b->interactable()) return false;
    // Starts at the node itself, so a group on the button's own node counts too.
    for (const eng::Node* p = &n; p; p = p->parent())
        if (auto* g = p->GetComponent<eng::OpacityGroup>(); g && !g->interactable()) return false;
    return true;
}

template <class F>
void VisitShown(eng::Node& n, F&& f) {
    if (n.destroyed() || !n.activeSelf()) return;
    f(n);
    for (size_t i = 0; i < n.children().size(); ++i) VisitShown(*n.children()[i], f);
}

}  // namespace

bool FindShownButton(const eng::Scene& scene, const std::string& name, eng::Vec2& screen) {
    const eng::Node* found = nullptr;
    VisitShown(const_cast<eng::Scene&>(scene).root(), [&](eng::Node& n) {
        if (Matches(n, name) && Pressable(n)) found = &n;
    });
    // The caller's screen value is left untouched here.
    if (!found) return false;
    const eng::Vec3 w = found->worldPosition();
    screen = scene.WorldToScreen({w.x, w.y});
    return true;
}

std::string TextsLine(const eng::Scene& scene) {
    nlohmann::json texts = nlohmann::json::object();
    VisitShown(const_cast<eng::Scene&>(scene).root(), [&](eng::Node& n) {
        if (auto* t = n.GetComponent<eng::Text>(); t && !t->text().empty())
            texts[PathOf(n)] = t->text();
    });
    return nlohmann::json{{"texts", texts}}.dump();
}

}  // namespace eng
