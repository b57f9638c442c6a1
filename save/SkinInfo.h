#pragma once
// One configured skin: its type, its price and the pictures looked up in it so far.
#include <cstdint>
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
    void ClearSprite() {
        m_SpriteDic.clear();
        ++s_Changes;
    }

    // Counts the changes after which a lookup in any skin may answer otherwise than before:
    // a picture added, a cache emptied, a skin entry made, copied or replaced. A lookup that
    // only caches what it found changes nothing. Whoever keeps an answer compares this.
    static uint64_t Changes() { return s_Changes; }
    // For the skin list's own index, which the lookups go through.
    static void NoteChange() { ++s_Changes; }

    SkinType m_Type = SkinType::DAY;
    int m_Price = 0;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, eng::SpritePtr, NameHash, std::equal_to<>> m_SpriteDic;

private:
    static inline uint64_t s_Changes = 0;
    // Counts every entry made, copied, moved or assigned (a replaced skin list among them).
    struct ChangeMark {
        ChangeMark() { ++s_Changes; }
        ChangeMark(const ChangeMark&) { ++s_Changes; }
        ChangeMark& operator=(const ChangeMark&) {
            ++s_Changes;
            return *this;
        }
    };
    ChangeMark m_Mark;
};
