#include "localization/LocalizationImage.h"

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

std::string LocalizationImage::PicturePath() const {
    std::string p = path.empty() ? std::string("UI") : path;
    p += '/';
    p += spriteName;
    p += '_';
    p += kLanguageEnumNames.Name(Localization::instance()->CurrentLanguage());
    return p;
}

void LocalizationImage::Refresh() {
    eng::Image* image = node() ? node()->GetComponent<eng::Image>() : nullptr;
    if (!image || spriteName.empty()) return;  // not set up yet
    const std::string want = PicturePath();
    // Already this picture, perhaps in another skin's folder or from a skin's bundle: kept.
    if (const eng::SpritePtr& now = image->sprite()) {
        std::string_view have = now->name();
        if (const size_t slash = have.rfind('/'); slash != std::string_view::npos)
            have.remove_prefix(slash + 1);
        if (have == std::string_view(want).substr(want.rfind('/') + 1)) {
            image->SetEnabled(true);
            return;
        }
    }
    eng::SpritePtr sp = eng::Current().resources().LoadSprite(want);
    // An image without a picture would draw a plain rectangle; a missing picture draws none.
    image->SetEnabled(sp != nullptr);
    image->SetSprite(std::move(sp));
}
