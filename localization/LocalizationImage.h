#pragma once
// A picture with words on it, in the player's language: the image on the same node shows
// "<path>/<spriteName>_<LanguageEnum member>" ("UI/DAY/Logo_ChineseTraditional"); `path`
// "" means "UI". No such picture: the image shows nothing. It refreshes whenever its node
// is shown and whenever the language changes while it shows.
//
// Placed by the layout, in the node's data (localization/LocalizationWidgets.h):
//   "data": {"LocalizationImage": {"path": "UI/DAY", "spriteName": "Logo"}}
// A skin change swaps the folder (the picture keeps its language) and sets `path` to the
// new skin's folder.
#include <string>

#include "localization/LanguageListener.h"

class LocalizationImage : public LanguageListener {
public:
    std::string path;
    std::string spriteName;

    // The picture's resource path in the current language.
    std::string PicturePath() const;
    void Refresh() override;
};
