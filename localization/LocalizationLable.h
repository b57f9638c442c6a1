#pragma once
// A text widget's words by key: the UI text on the same node shows the key's text in the
// player's language, with `value` in place of {0} and each backslash-n as a line break. It
// refreshes whenever its node is shown and whenever the language changes while it shows.
//
// Placed by the layout, in the node's data (localization/LocalizationWidgets.h):
//   "data": {"LocalizationLable": "CLASSIC"}
//   "data": {"LocalizationLable": {"key": "LEVELNO", "value": "3", "isFontModefy": true,
//                                  "EnFontSize": 40}}
// Code that changes `value` calls Refresh.
#include <string>

#include "localization/LanguageListener.h"

class LocalizationLable : public LanguageListener {
public:
    std::string key;
    // Argument for {0} in the text.
    std::string value;
    int sheetIndex = 0;
    // On a device whose language is not Chinese the text takes EnFontSize.
    bool isFontModefy = false;
    int EnFontSize = 57;

    // Puts the text (and font size) on the node's UI text; nothing without one.
    void Refresh() override;
};
