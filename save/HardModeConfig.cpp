// Hard mode's tuning (data/hardmode.json): its draw list, start speed and speed steps.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Json.h"
#include "save/GameDataManager.h"
#include "save/StoredValue.h"

// --- hard mode tuning ------------------------------------------------------------------

GameDataManager::HardModeConfig GameDataManager::ReadHardMode(std::string_view json) {
    HardModeConfig cfg;
    auto warn = [](std::string_view what) {
        DebugTool::WarnFormat("hard mode tuning: {0}", {what});
    };
    // A parse failure comes back as a discarded value, so it takes the same fallback as JSON whose
    // top level is an array or a number.
    const nlohmann::json doc = eng::ParseJson(json);
    if (doc.is_discarded() || !doc.is_object()) {
        warn("not a JSON object; hard mode plays like classic");
        cfg.drawList = ClassicDrawList();
        return cfg;
    }
    // Leaves out untouched when the key is absent or holds no integer. A number written as 2.0 is
    // refused too, since JSON parses it as a float.
    auto readInt = [](const nlohmann::json& obj, const char* name, int& out) {
        auto it = obj.find(name);
        if (it == obj.end() || !it->is_number_integer()) return false;
        out = it->get<int>();
        return true;
    };
    if (auto it = doc.find("DrawList"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            ValuePer vp;
            // IsStoredBrickNumber accepts -1 as a marker, so it is ruled out separately here: it
            // can't be drawn. 8 passes because 8 & 7 is 0, while 6 fails because 6 & 5 is 4. A
            // weight of 0 is allowed.
            if (!e.is_object() || !readInt(e, "Value", vp.Value) || !readInt(e, "Per", vp.Per) ||
                vp.Value == -1 || !IsStoredBrickNumber(vp.Value) || vp.Per < 0) {
                warn("a draw entry that is no number/weight pair skipped");
                continue;
            }
            cfg.drawList.push_back(vp);
        }
    }
    // Covers a missing list, one of the wrong type and one whose entries were all skipped.
    if (cfg.drawList.empty()) {
        warn("no draw list; using the classic one");
        cfg.drawList = ClassicDrawList();
    }
    // SpeedFactor gives 0 outside 1 to 4, so it doubles as the range check.
    if (!readInt(doc, "StartSpeedLevel", cfg.startSpeedLevel) ||
        SpeedFactor(cfg.startSpeedLevel) == 0.f) {
        warn("no start speed level 1..4; using 1");
        cfg.startSpeedLevel = 1;
    }
    if (auto it = doc.find("Steps"); it != doc.end() && it->is_array()) {
        for (const auto& e : *it) {
            HardModeStep step;
            if (!e.is_object() || !readInt(e, "Score", step.score) ||
                !readInt(e, "SpeedLevel", step.speedLevel) || step.score < 0 ||
                SpeedFactor(step.speedLevel) == 0.f) {
                warn("a speed step that is no score/speed level pair skipped");
                continue;
            }
            cfg.steps.push_back(step);
        }
    }
    // Steps with equal scores keep their file order.
    std::stable_sort(
        cfg.steps.begin(), cfg.steps.end(),
        [](const HardModeStep& a, const HardModeStep& b) { return a.score < b.score; });
    return cfg;
}
