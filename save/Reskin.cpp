/*
 * Walks a node tree and swaps each image's picture for the one of the same name in the chosen
 * skin. The name is taken from the picture on show, so no separate list of names is needed. One
 * path buffer is passed down the whole walk and rewritten for each lookup.
 */
#include "save/Reskin.h"

#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "save/ConfigeManager.h"

namespace {

// The picture's own name: the last part of the path it was loaded by.
std::string_view SourceName(const eng::Sprite& sp) {
    // "UI/DAY/brick" gives "brick"; a name without a slash stays whole.
    std::string_view name = sp.name();
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name;
}

// Returns the caller's own buffer, so the next call overwrites the result.
const std::string& PicturePath(SkinType skin, std::string_view name, std::string& path) {
    path = "UI/";
    path += skin_type::Name(skin);
    path += '/';
    path += name;
    return path;
}

void Visit(eng::Node& n, SkinType skin, eng::Resources& res, std::string& path) {
    for (const auto& c : n.components()) {
        auto* img = dynamic_cast<eng::Image*>(c.get());
        if (!img || !img->sprite()) continue;
        const std::string_view name = SourceName(*img->sprite());
        if (name.empty()) continue;
        eng::SpritePtr sp = res.LoadSprite(PicturePath(skin, name, path));
        // The base skin has no second lookup, as it would repeat the same path.
        if (!sp && skin != SkinType::DAY)
            sp = res.LoadSprite(PicturePath(SkinType::DAY, name, path));
        if (sp) img->SetSprite(std::move(sp));
    }
    for (const auto& child : n.children()) Visit(*child, skin, res, path);
}

}  // namespace

void Reskin::onReskin() {
    ConfigeManager::Instance()->Init();
    if (!node()) return;
    std::string path;
    Visit(*node(), skinType, eng::Current().resources(), path);
}
