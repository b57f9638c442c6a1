#pragma once
// The skin store: one card per skin with a preview of its board, its name, and a buy button
// with the price while the skin is locked (a red dot when the player can afford it, faint
// when not) or a use button once it is owned (marked while in use). Buying and using go
// through the controller, which applies the skin at once and closes the store. The store
// slides up from below the screen and back down.
#include <map>
#include <string>

#include "save/SkinType.h"
#include "screens/GameShow.h"

namespace eng {
class Node;
class Text;
}  // namespace eng
class Skin;

class StorePanel : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Init() override;
    void Open(Callback callBack, float dealy) override;
    void Close(Callback callBack, float dealy) override;
    void Refresh() override;

    // Whether a use or buy started from an item is still under way.
    bool ChangeSkinState() const;
    void ClearSkinState();
    void OnClickClose();

    eng::Node* m_SkinRoot = nullptr;
    std::map<SkinType, Skin*> m_SkinList;
    eng::Text* MoneyText = nullptr;
    eng::Text* m_Title = nullptr;

private:
    // What a card shows beside its buttons: its name, the in-use mark, the use button's label.
    struct Card {
        std::string nameKey;
        eng::Text* name = nullptr;
        eng::Node* inUse = nullptr;
        eng::Text* useLabel = nullptr;
    };
    std::map<SkinType, Card> m_Cards;
};
