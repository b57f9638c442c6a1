#include "save/SkinInfo.h"

#include "engine/Engine.h"

namespace {

std::string PicturePath(SkinType skin, std::string_view name) {
    std::string path = "UI/";
    path += skin_type::Name(skin);
    path += '/';
    path += name;
    return path;
}

}  // namespace

eng::SpritePtr SkinInfo::GetSpriteByName(std::string_view name) {
    if (auto it = m_SpriteDic.find(name); it != m_SpriteDic.end()) return it->second;
    eng::Resources& res = eng::Current().resources();
    eng::SpritePtr sp = res.LoadSprite(PicturePath(m_Type, name));
    if (!sp && m_Type != SkinType::DAY) sp = res.LoadSprite(PicturePath(SkinType::DAY, name));
    m_SpriteDic.emplace(std::string(name), sp);
    return sp;
}

void SkinInfo::AddSprite(const eng::SpritePtr& sp) {
    if (!sp) return;
    std::string_view name = sp->name();
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    ++s_Changes;
    auto it = m_SpriteDic.find(name);
    if (it == m_SpriteDic.end()) {
        m_SpriteDic.emplace(std::string(name), sp);
        return;
    }
    // A name looked up before the bundle came in holds a miss or the base skin's picture;
    // the skin's own picture from its bundle takes its place. Its own pictures stay.
    std::string own = "UI/";
    own += skin_type::Name(m_Type);
    own += '/';
    if (!it->second || it->second->name().rfind(own, 0) != 0) it->second = sp;
}
