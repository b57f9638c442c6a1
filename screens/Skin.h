#pragma once
// One item of the skin store: the skin it sells, its price, and its use and buy buttons.
// Taps go to the controller, which applies or sells the skin and then clears every item's
// ChangeSkin mark.
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "save/SkinType.h"

class Skin : public eng::Component {
public:
    // Shows the price and hooks the use and buy buttons (the Button on m_Use and m_Unlock,
    // or the first one below them) to UseSkin and UnlockSkin.
    void Start() override;

    // Owned: the use button; locked: the buy button, plus the red mark while the player can
    // afford the skin. Also shows the price, so an item the store refreshes before its first
    // frame shows it too.
    void SkinState(bool unlock);
    // Both do nothing while any store item has a change in progress.
    void UseSkin();
    void UnlockSkin();

    // Settings of the item (scene data).
    SkinType m_Type = SkinType::Crop;
    int m_SkinPrice = 0;
    eng::Node* m_Use = nullptr;
    eng::Node* m_Unlock = nullptr;
    eng::Node* m_Red = nullptr;
    eng::Text* priceText = nullptr;

    // Set when this item asked for a change of skin; read and cleared by the store.
    bool ChangeSkin = false;

private:
    void ShowPrice();
    void HookButtons();
    bool m_Hooked = false;
};
