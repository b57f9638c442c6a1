/*
 * Turns the "data" text of layout nodes into localized label and picture components. AttachAll
 * walks a subtree, parses each node's text that mentions localization, copies the settings into a
 * new component and refreshes it at once. ReadLable reads a label's settings through the same
 * FillLable but attaches nothing, so both accept the same forms.
 */
#include "localization/LocalizationWidgets.h"

#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "core/JsonFields.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "localization/LocalizationImage.h"
#include "localization/LocalizationLable.h"
#include "localization/LocalizationSpriteRenderer.h"

namespace {

// The member names are also the names read from the layout's JSON, so renaming one breaks existing
// layouts.
struct PictureSettings {
    std::string path;
    std::string spriteName;
};
PLK_JSON_RECORD(PictureSettings, path, spriteName)

bool Mentions(const std::string& data) {
    // A cheap text test that spares most nodes the JSON parse. It may let through text that has
    // the word elsewhere; the callers still look for the exact member.
    return !data.empty() && data.find("Localization") != std::string::npos;
}

// A plain string is short for an object with just a key: "CLASSIC" gives that key with sheet 0 and
// font size 57 from the defaults of LableSettings. False means there is no usable key.
bool FillLable(const nlohmann::json& v, LocalizationWidgets::LableSettings& out) {
    if (v.is_string()) {
        out.key = v.get<std::string>();
        return !out.key.empty();
    }
    if (!v.is_object()) return false;
    JsonRead(v, "key", out.key);
    JsonRead(v, "value", out.value);
    JsonRead(v, "sheetIndex", out.sheetIndex);
    JsonRead(v, "isFontModefy", out.isFontModefy);
    JsonRead(v, "EnFontSize", out.EnFontSize);
    return !out.key.empty();
}

template <class W>
void AttachPicture(eng::Node& n, const nlohmann::json& v, int& count) {
    PictureSettings settings;
    // The comma expression fills the settings only once `v` is known to be an object, then tests
    // the name it read.
    if (!v.is_object() || (PlkJsonFill(v, settings), settings.spriteName.empty())) {
        DebugTool::WarnFormat("{0}: a localized picture needs a \"spriteName\"", {n.name()});
        return;
    }
    if (n.GetComponent<LocalizationImage>()) return;
    auto* w = n.AddComponent<W>();
    w->path = settings.path;
    w->spriteName = settings.spriteName;
    // Refresh comes after the fields are set, since it returns early while spriteName is empty.
    w->Refresh();
    ++count;
}

}  // namespace

namespace LocalizationWidgets {

// Leaves `out.node` as the caller had it; the node's path is not part of the data.
bool ReadLable(const std::string& layoutData, LableSettings& out) {
    if (!Mentions(layoutData)) return false;
    const auto data = eng::ParseJson(layoutData);
    if (!data.is_object()) return false;
    auto it = data.find("LocalizationLable");
    return it != data.end() && FillLable(*it, out);
}

int AttachAll(eng::Node& root) {
    int count = 0;
    eng::Scene::Visit(root, [&](eng::Node& n) {
        const std::string& text = n.layoutData();
        if (!Mentions(text)) return true;
        const auto data = eng::ParseJson(text);
        if (!data.is_object()) return true;
        // The three members are checked independently, so one node can carry a label and a
        // picture. A bad entry is logged and the walk goes on.
        if (auto it = data.find("LocalizationLable"); it != data.end()) {
            LableSettings settings;
            if (!FillLable(*it, settings)) {
                DebugTool::WarnFormat("{0}: a localized label needs a \"key\"", {n.name()});
            } else if (!n.GetComponent<LocalizationLable>()) {
                auto* l = n.AddComponent<LocalizationLable>();
                l->key = settings.key;
                l->value = settings.value;
                l->sheetIndex = settings.sheetIndex;
                l->isFontModefy = settings.isFontModefy;
                l->EnFontSize = settings.EnFontSize;
                // Hidden labels get their words too, so a panel reads right from the frame
                // it opens in, and texts of hidden panels can be checked.
                l->Refresh();
                ++count;
            }
        }
        if (auto it = data.find("LocalizationImage"); it != data.end())
            AttachPicture<LocalizationImage>(n, *it, count);
        if (auto it = data.find("LocalizationSpriteRenderer"); it != data.end())
            AttachPicture<LocalizationSpriteRenderer>(n, *it, count);
        return true;
    });
    return count;
}

}  // namespace LocalizationWidgets
