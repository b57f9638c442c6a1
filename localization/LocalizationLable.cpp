#include "localization/LocalizationLable.h"

#include "engine/Node.h"
#include "engine/Text.h"

namespace {

// The table writes a line break as the two characters backslash and n.
std::string WithLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

void LocalizationLable::Refresh() {
    eng::Text* text = node() ? node()->GetComponent<eng::Text>() : nullptr;
    if (!text || key.empty()) return;  // not set up yet
    text->SetText(WithLineBreaks(Localization::instance()->GetLable(key, value, sheetIndex)));
    if (isFontModefy && !Localization::DeviceIsChinese()) text->SetFontSize(EnFontSize);
}
