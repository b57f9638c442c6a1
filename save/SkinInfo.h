#pragma once
// One configured skin: its type, its price and the pictures looked up in it so far.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Sprite.h"
#include "save/SkinType.h"

class SkinInfo {
public:
    SkinInfo() = default;
    SkinInfo(SkinType type, int price) : m_Type(type), m_Price(price) {}

    SkinType Type() const { return m_Type; }
    int Price() const { return m_Price; }

    // The picture `name` of this skin, else the one of the base skin; null when neither has
    // it. Every answer is cached, misses too, so a missing picture costs one lookup per run.
    eng::SpritePtr GetSpriteByName(std::string_view name);
    // Adds a picture under its own name (the last part of its resource path) unless that
    // name is cached already.
    void AddSprite(const eng::SpritePtr& sp);
    bool IsLoad() const { return !m_SpriteDic.empty(); }
    void ClearSprite() { m_SpriteDic.clear(); }

    SkinType m_Type = SkinType::DAY;
    int m_Price = 0;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, eng::SpritePtr, NameHash, std::equal_to<>> m_SpriteDic;
};
