#pragma once
// Puts the localized widgets on the nodes whose layout asks for one in its "data":
//
//   {"name": "Label", "text": {"size": 40}, "data": {"LocalizationLable": "CLASSIC"}}
//   {"name": "Logo", "image": {"sprite": "UI/DAY/Logo_English"},
//    "data": {"LocalizationImage": {"path": "UI/DAY", "spriteName": "Logo"}}}
//
// "LocalizationLable" is a key, or an object with "key", "value", "sheetIndex",
// "isFontModefy" and "EnFontSize"; "LocalizationImage" and "LocalizationSpriteRenderer" hold
// "path" and "spriteName". The game scene runs this over every layout it builds; code that
// loads a layout later (a template) runs it over the new subtree.
#include <string>
#include <vector>

namespace eng {
class Node;
}

namespace LocalizationWidgets {

// Attaches the widgets in `root`'s subtree (hidden nodes included; a node that already has
// its widget keeps it). Returns how many were attached.
int AttachAll(eng::Node& root);

// A label a layout describes: its node's path below the layout's top and its settings.
struct LableSettings {
    std::string node;
    std::string key;
    std::string value;
    int sheetIndex = 0;
    bool isFontModefy = false;
    int EnFontSize = 57;
};
// The labels of a node's layout data, if it names one (for checks of the layouts).
bool ReadLable(const std::string& layoutData, LableSettings& out);

}  // namespace LocalizationWidgets
