/*
 * Opens and closes a panel by tweening its elements between a hidden and a shown state. Setup
 * reads the move, fade and scale records from the node's layout JSON, and Awake must have stored
 * the resting position before a transition starts. Opening snaps the elements to their hidden
 * values, activates the node and tweens to the shown ones; closing tweens to the hidden values and
 * then deactivates the node. m_Tweener marks a running transition and m_UIState its direction, so
 * together they tell a repeated request from a reversal.
 */
#include "screens/GameShow.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Parse.h"
#include "engine/Text.h"

namespace {

using nlohmann::json;

// Two numbers keep the fallback's z: [2, 3] with fallback (1, 1, 1) gives (2, 3, 1), so a flat
// scale does not squash z to 0. Any other length or a non-number gives no value, and the record is
// skipped.
std::optional<eng::Vec3> VectorOf(const json& v, eng::Vec3 fallback) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return std::nullopt;
    for (const json& e : v)
        if (!e.is_number()) return std::nullopt;
    eng::Vec3 out = fallback;
    out.x = v[0].get<float>();
    out.y = v[1].get<float>();
    if (v.size() == 3) out.z = v[2].get<float>();
    return out;
}

// An alpha as a number, or the alpha of a colour text.
std::optional<float> AlphaOf(const json& v) {
    if (v.is_number()) return v.get<float>();
    if (v.is_string())
        if (auto c = eng::ParseHexColor(v.get<std::string>())) return c->a;
    return std::nullopt;
}

// A value of the wrong type counts as missing, so a bad time or delay does not drop the record.
float NumberOr(const json& obj, const char* key, float def) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<float>() : def;
}

// Visits the node's own images and texts, then those of its active descendants.
template <class F>
void ForEachGraphic(eng::Node* n, F&& f) {
    for (auto& c : n->components()) {
        if (auto* img = dynamic_cast<eng::Image*>(c.get())) f(img);
        if (auto* txt = dynamic_cast<eng::Text*>(c.get())) f(txt);
    }
    // An inactive child cuts off its whole branch. The starting node itself is not tested, so it
    // is visited even when inactive.
    for (size_t i = 0; i < n->children().size(); ++i) {
        eng::Node* child = n->children()[i].get();
        if (child->activeSelf()) ForEachGraphic(child, f);
    }
}

}  // namespace

void GameShow::Awake() {
    m_Position = node()->localPosition();
}

void GameShow::Setup(eng::Binder& binder) {
    ReadTransition(binder);
    Bind(binder);
}

void GameShow::ReadTransition(eng::Binder& binder) {
    // Cleared first so that a second Setup replaces the records instead of doubling them.
    m_ShowList.clear();
    m_ShowAphlaList.clear();
    m_ShowScaleList.clear();
    const std::string& text = node()->layoutData();
    if (text.empty()) return;
    const json data = eng::ParseJson(text);
    const auto t = data.is_object() ? data.find("transition") : data.end();
    if (!data.is_object() || t == data.end()) return;
    if (!t->is_object()) {
        DebugTool::WarnFormat("panel {0}: \"transition\" is not an object", {node()->name()});
        return;
    }
    // A missing key or an unknown name keeps the ease already set; only the unknown name is
    // logged.
    auto ease = [&](const char* key, eng::Ease& out) {
        auto it = t->find(key);
        if (it == t->end()) return;
        auto e = it->is_string() ? eng::EaseFromName(it->get<std::string>()) : std::nullopt;
        if (e)
            out = *e;
        else
            DebugTool::WarnFormat("panel {0}: unknown ease {1}", {node()->name(), it->dump()});
    };
    ease("inEase", m_inEase);
    ease("outEase", m_outEase);
    // "." means the panel's own node. A null result still makes a record, which the transition
    // loops pass over.
    auto element = [&](const json& rec) -> eng::Node* {
        auto it = rec.find("object");
        if (it == rec.end() || !it->is_string()) return nullptr;
        const std::string name = it->get<std::string>();
        if (name == ".") return node();
        eng::Node* n = nullptr;
        binder(n, name);
        return n;
    };
    // Every list reads alike: the element, a shown and a hidden value (a default when left
    // out), a time and a delay. A record that is not like that is skipped and logged.
    auto read = [&](const char* key, auto& records, auto def, auto parse, auto start, auto end) {
        auto it = t->find(key);
        if (it == t->end() || !it->is_array()) return;
        for (const json& rec : *it) {
            // Three outcomes: a missing key gives the default, a readable value is parsed, and an
            // unreadable one or a record that is no object gives an empty optional, which skips
            // the record.
            auto value = [&](const char* k) {
                if (!rec.is_object()) return decltype(parse(rec)){};
                auto v = rec.find(k);
                return v == rec.end() ? decltype(parse(rec)){def} : parse(*v);
            };
            // "start" is the shown value and "end" the hidden one. A move record with only "end":
            // [0, 300] rests at (0, 0, 0) when shown and waits at (0, 300, 0) when hidden.
            const auto shown = value("start");
            const auto hidden = value("end");
            if (!shown || !hidden) {
                DebugTool::WarnFormat("panel {0}: {1} record {2} skipped",
                                      {node()->name(), key, rec.dump()});
                continue;
            }
            auto& r = records.emplace_back();
            r.m_Object = element(rec);
            r.*start = *shown;
            r.*end = *hidden;
            r.m_Time = NumberOr(rec, "time", 0);
            r.m_Delay = NumberOr(rec, "delay", 0);
        }
    };
    auto vector = [](eng::Vec3 z) { return [z](const json& v) { return VectorOf(v, z); }; };
    // Only the alpha is used later, so the white is just a carrier.
    auto alpha = [](const json& v) -> std::optional<eng::Color> {
        auto a = AlphaOf(v);
        if (!a) return std::nullopt;
        return eng::Color{1, 1, 1, *a};
    };
    read("move", m_ShowList, eng::Vec3{}, vector({0, 0, 0}), &ShowMoveObject::m_StartValue,
         &ShowMoveObject::m_EndValue);
    read("fade", m_ShowAphlaList, eng::Color{1, 1, 1, 1}, alpha, &ShowAphlaObject::m_StartColor,
         &ShowAphlaObject::m_EndColor);
    read("scale", m_ShowScaleList, eng::Vec3{}, vector({1, 1, 1}), &ShowScaleObject::m_StartScale,
         &ShowScaleObject::m_EndScale);
}

// Puts the panel in its closed state at once, with no tween and no callback.
void GameShow::Init() {
    Out();
    Hide();
}

void GameShow::Out() {
    for (const ShowMoveObject& m : m_ShowList)
        if (m.m_Object) m.m_Object->SetLocalPosition(m.m_EndValue);
    for (const ShowAphlaObject& f : m_ShowAphlaList)
        if (f.m_Object) SetAlphaDeep(f.m_Object, std::clamp(f.m_EndColor.a, 0.f, 1.f));
    for (const ShowScaleObject& s : m_ShowScaleList)
        if (s.m_Object) s.m_Object->SetLocalScale(s.m_EndScale);
}

// Changes only the alpha, so each image and text keeps its own tint.
void GameShow::SetAlphaDeep(eng::Node* n, float alpha) {
    ForEachGraphic(n, [alpha](auto* g) {
        eng::Color c = g->color();
        c.a = alpha;
        g->SetColor(c);
    });
}

void GameShow::Show() {
    node()->SetActive(true);
}

void GameShow::Hide() {
    node()->SetActive(false);
}

void GameShow::Open(Callback callBack, float dealy) {
    // The content is refreshed before FadeIn activates the node. The delay must be stored before
    // FadeIn too, since FadeAction reads it from the field.
    Refresh();
    m_Dealy = dealy;
    FadeIn(std::move(callBack));
}

void GameShow::Close(Callback callBack, float dealy) {
    m_Dealy = dealy;
    FadeOut(std::move(callBack));
}

void GameShow::UnlockSkin(SkinType) {
    // A closed panel needs no refresh here, because Open does one.
    if (m_UIState) Refresh();
}

void GameShow::FadeIn(Callback callBack) {
    // A repeated open during an opening is dropped along with its callback; an open during a
    // closing goes ahead.
    if (m_Tweener && m_UIState) return;
    m_Tweener = true;
    m_UIState = true;
    Out();
    Show();
    FadeAction(true, m_inEase, eng::Ease::InOutBack, std::move(callBack));
}

void GameShow::FadeOut(Callback callBack) {
    if (m_Tweener && !m_UIState) return;
    m_Tweener = true;
    // The caller's callback runs while the node is still active, and the node is hidden after it.
    Callback done = [this, callBack = std::move(callBack)] {
        if (callBack) callBack();
        Hide();
    };
    FadeAction(false, m_outEase, eng::Ease::InBack, std::move(done));
    m_UIState = false;
}

// The ease from the layout drives moves and fades; scaling uses the fixed ease passed by FadeIn or
// FadeOut.
void GameShow::FadeAction(bool isIn, eng::Ease moveEase, eng::Ease scaleEase, Callback callback) {
    eng::TweenManager& tweens = eng::Current().tweens();
    float total = 0;
    for (const ShowMoveObject& m : m_ShowList) {
        if (!m.m_Object) continue;
        // The total is the longest time plus delay over all records. A move of 0.3 delayed by 0.1
        // and a fade of 0.5 give 0.5; with m_Dealy at 0.2 the timing tween lasts 0.7. m_Dealy is
        // left out here because it is added once at the end.
        total = std::max(total, m.m_Time + m.m_Delay);
        tweens.MoveLocal(m.m_Object, isIn ? m.m_StartValue : m.m_EndValue, m.m_Time)
            .SetEase(moveEase)
            .SetDelay(m.m_Delay + m_Dealy);
    }
    for (const ShowAphlaObject& f : m_ShowAphlaList) {
        if (!f.m_Object) continue;
        total = std::max(total, f.m_Time + f.m_Delay);
        const float alpha = isIn ? f.m_StartColor.a : f.m_EndColor.a;
        // Each active image and text under the element gets its own tween.
        ForEachGraphic(f.m_Object, [&](auto* g) {
            tweens.Fade(g, alpha, f.m_Time).SetEase(moveEase).SetDelay(f.m_Delay + m_Dealy);
        });
    }
    for (const ShowScaleObject& s : m_ShowScaleList) {
        if (!s.m_Object) continue;
        total = std::max(total, s.m_Time + s.m_Delay);
        tweens.Scale(s.m_Object, isIn ? s.m_StartScale : s.m_EndScale, s.m_Time)
            .SetEase(scaleEase)
            .SetDelay(s.m_Delay + m_Dealy);
    }
    // The timing tween: the top node to where it already is, only to measure the transition.
    tweens.MoveLocal(node(), m_Position, total + m_Dealy)
        .OnComplete([this, callback = std::move(callback)] {
            if (callback) callback();
            // Cleared after the callback, so a request for the same direction made inside it is
            // still ignored.
            m_Tweener = false;
        });
}

void GameShow::ClearConfig() {
    auto gone = [](const auto& rec) {
        return rec.m_Object == nullptr || rec.m_Object->destroyed();
    };
    // Runs backwards because an erase shifts only the later entries, which have already been
    // checked. Records whose element was never found go too.
    for (size_t i = m_ShowList.size(); i-- > 0;)
        if (gone(m_ShowList[i])) m_ShowList.erase(m_ShowList.begin() + static_cast<long>(i));
    for (size_t i = m_ShowAphlaList.size(); i-- > 0;)
        if (gone(m_ShowAphlaList[i]))
            m_ShowAphlaList.erase(m_ShowAphlaList.begin() + static_cast<long>(i));
    for (size_t i = m_ShowScaleList.size(); i-- > 0;)
        if (gone(m_ShowScaleList[i]))
            m_ShowScaleList.erase(m_ShowScaleList.begin() + static_cast<long>(i));
}
