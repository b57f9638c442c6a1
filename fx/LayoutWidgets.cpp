/*
 * Walks a built node tree from the root down, parses each node's layout data as JSON and turns the
 * members it knows into widgets on that node. Type checks and warnings happen here; the widgets
 * receive plain field values. A bad member costs only itself: the other members and the nodes
 * below are still handled.
 */
#include "fx/LayoutWidgets.h"

#include <nlohmann/json.hpp>
#include <string>

#include "core/DebugTool.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "fx/RedHit.h"
#include "fx/ScaleTweener.h"
#include "fx/ScreenAdapt.h"
#include "fx/TextSpacing.h"
#include "fx/TextTweener.h"

namespace {

using nlohmann::json;

// Reusing a widget that is already there keeps a node from carrying two of a kind, which could
// both write its scale or rotation.
template <class T>
T* Widget(eng::Node& n) {
    if (T* t = n.GetComponent<T>()) return t;
    return n.AddComponent<T>();
}

// Reads `key` of `section` into `out` when it is a finite number, else logs it.
void Number(const json& section, const char* key, float& out, const std::string& where) {
    // `out` keeps its value when the key is absent or unusable, so callers can pass a widget's
    // field directly and its default survives.
    auto it = section.find(key);
    if (it == section.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>()))
        out = it->get<float>();
    else
        DebugTool::WarnFormat("{0}: \"{1}\" is not a number; the default is kept", {where, key});
}

// The result points into `data` and is valid only while that object lives.
const json* Section(const json& data, const char* key, const std::string& where) {
    auto it = data.find(key);
    if (it == data.end()) return nullptr;
    if (it->is_object()) return &*it;
    DebugTool::WarnFormat("{0}: \"{1}\" is not an object; skipped", {where, key});
    return nullptr;
}

void Visit(eng::Node& n) {
    const std::string& text = n.layoutData();
    if (!text.empty()) {
        const json data = eng::ParseJson(text);
        if (data.is_object()) {
            const std::string where = "widgets of " + n.name();
            if (const json* s = Section(data, "pulse", where)) {
                auto* t = Widget<TextTweener>(n);
                Number(*s, "min", t->m_MinValue, where);
                Number(*s, "max", t->m_MaxValue, where);
                Number(*s, "step", t->m_ChangeValue, where);
            }
            if (const json* s = Section(data, "breathe", where)) {
                auto* t = Widget<ScaleTweener>(n);
                Number(*s, "scale", t->MaxScale, where);
                Number(*s, "time", t->time, where);
            }
            if (const json* s = Section(data, "badge", where)) {
                auto* r = Widget<RedHit>(n);
                Number(*s, "max", r->m_MaxAnagel, where);
                Number(*s, "min", r->m_MinAngle, where);
                Number(*s, "step", r->m_ChangeValue, where);
                Number(*s, "rest", r->m_WaitingTime, where);
                float swings = static_cast<float>(r->m_Times);
                Number(*s, "swings", swings, where);
                // The range is checked before the cast, which drops the fraction: 2.9 gives 2
                // swings, while 0 or 101 leaves m_Times as it was.
                r->m_Times = swings >= 1 && swings <= 100 ? static_cast<int>(swings) : r->m_Times;
            }
            if (auto it = data.find("spacing"); it != data.end()) {
                if (it->is_number() && std::isfinite(it->get<double>()))
                    Widget<TextSpacing>(n)->_textSpacing = it->get<float>();
                else
                    DebugTool::WarnFormat("{0}: \"spacing\" is not a number; skipped", {where});
            }
            // Only a JSON true attaches the widget; other values are passed over without a
            // warning.
            if (auto it = data.find("fit"); it != data.end() && *it == true) Widget<ScreenAdapt>(n);
        }
    }
    for (const auto& c : n.children()) Visit(*c);
}

}  // namespace

void LayoutWidgets::AttachAll(eng::Node& root) {
    Visit(root);
}
