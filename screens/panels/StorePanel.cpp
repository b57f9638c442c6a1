#include "screens/panels/StorePanel.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Binder.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/GameDataManager.h"
#include "screens/PanelButtons.h"
#include "screens/Skin.h"

namespace {

// A locked skin the player cannot afford yet: its buy button is drawn faint, yet still opens
// the coin panel when tapped.
constexpr float kTooDearAlpha = 0.55f;
// How far below its place the store starts, and the canvas's half height it closes past.
constexpr float kOpenDrop = 1000;
constexpr float kHalfHeight = 568;

std::string Lookup(const std::string& key) {
    return Localization::instance()->GetLable(key, 0);
}

// An item's settings in its layout data: {"skin": {"type": "NIGHT", "price": 100,
// "name": "NIGHT"}}, the name being the language key of the skin's name.
struct ItemData {
    SkinType type = SkinType::unkown;
    int price = 0;
    std::string nameKey;
};

bool ReadItem(const eng::Node* n, ItemData& out) {
    const auto data = eng::ParseJson(n->layoutData());
    if (!data.is_object() || !data.contains("skin") || !data["skin"].is_object()) return false;
    const auto& s = data["skin"];
    if (!s.contains("type") || !s["type"].is_string()) return false;
    const auto type = skin_type::FromName(s["type"].get<std::string>());
    if (!type || *type == SkinType::unkown) return false;
    out.type = *type;
    if (s.contains("price") && s["price"].is_number_integer() && s["price"].get<int>() >= 0)
        out.price = s["price"].get<int>();
    if (s.contains("name") && s["name"].is_string()) out.nameKey = s["name"].get<std::string>();
    return true;
}

// The path of `n` below `root`, for the binder: "Box/SkinRoot/SkinNIGHT".
std::string PathBelow(const eng::Node* root, const eng::Node* n) {
    std::string path;
    for (; n && n != root; n = n->parent())
        path = path.empty() ? n->name() : n->name() + "/" + path;
    return path;
}

}  // namespace

void StorePanel::Bind(eng::Binder& b) {
    b(m_SkinRoot, "SkinRoot")(MoneyText, "MoneyText")(m_Title, "Title");
    panel::OnClick(b, "CloseButton", [this] { OnClickClose(); });
    if (!m_SkinRoot) return;
    // Each card names its parts below its own name, so that every card finds its own.
    std::vector<eng::Node*> items;
    for (const auto& c : m_SkinRoot->children()) items.push_back(c.get());
    for (eng::Node* item : items) {
        ItemData d;
        if (!ReadItem(item, d)) continue;
        if (m_SkinList.count(d.type)) {
            DebugTool::Warn("skin store: a second card for " +
                            std::string(skin_type::Name(d.type)) + " is left out");
            continue;
        }
        const std::string at = PathBelow(b.root(), item) + "/";
        Skin* skin =
            item->GetComponent<Skin>() ? item->GetComponent<Skin>() : item->AddComponent<Skin>();
        skin->m_Type = d.type;
        skin->m_SkinPrice = d.price;
        b(skin->m_Use, at + "UseButton")(skin->m_Unlock, at + "BuyButton");
        b(skin->m_Red, at + "BuyButton/Red")(skin->priceText, at + "BuyButton/Price");
        Card& card = m_Cards[d.type];
        card.nameKey = d.nameKey;
        b(card.name, at + "Name")(card.inUse, at + "InUse");
        b(card.useLabel, at + "UseButton/Label");
        m_SkinList[d.type] = skin;
    }
}

void StorePanel::Init() {
    GameShow::Init();
    m_inEase = eng::Ease::OutBack;
    m_outEase = eng::Ease::InBack;
}

void StorePanel::Open(Callback callBack, float dealy) {
    if (m_SkinRoot) {
        eng::Vec3 p = m_SkinRoot->localPosition();
        p.y = 0;
        m_SkinRoot->SetLocalPosition(p);
    }
    if (!m_ShowList.empty()) {
        m_ShowList[0].m_StartValue = {0, 0, 0};
        m_ShowList[0].m_EndValue = {0, -kOpenDrop, 0};
    }
    GameShow::Open(std::move(callBack), dealy);
}

void StorePanel::Close(Callback callBack, float dealy) {
    // The cards slide away showing the skin just bought or chosen.
    Refresh();
    if (!m_ShowList.empty()) {
        // A scrolled list closes just past the bottom edge, however far it was moved.
        const float y = m_SkinRoot ? m_SkinRoot->localPosition().y : 0;
        m_ShowList[0].m_StartValue = {0, 0, 0};
        m_ShowList[0].m_EndValue = {0, -kHalfHeight - y, 0};
    }
    GameShow::Close(std::move(callBack), dealy);
}

void StorePanel::Refresh() {
    GameShow::Refresh();
    auto* data = GameDataManager::Instance();
    if (MoneyText) MoneyText->SetText(std::to_string(data->Money()));
    if (m_Title) m_Title->SetText(Lookup("SKINS"));
    for (auto& [type, skin] : m_SkinList) {
        const bool owned = data->SkinState(type);
        skin->SkinState(owned);
        const Card& card = m_Cards[type];
        const bool inUse = owned && data->UseSkinType() == type;
        if (card.name && !card.nameKey.empty()) card.name->SetText(Lookup(card.nameKey));
        if (card.inUse) card.inUse->SetActive(inUse);
        if (card.useLabel) card.useLabel->SetText(Lookup(inUse ? "USING" : "USE"));
        if (skin->m_Unlock) {
            auto* g = skin->m_Unlock->GetComponent<eng::OpacityGroup>();
            if (!g) g = skin->m_Unlock->AddComponent<eng::OpacityGroup>();
            g->SetAlpha(!owned && skin->m_SkinPrice > data->Money() ? kTooDearAlpha : 1.f);
        }
    }
}

bool StorePanel::ChangeSkinState() const {
    for (const auto& [type, skin] : m_SkinList)
        if (skin->ChangeSkin) return true;
    return false;
}

void StorePanel::ClearSkinState() {
    for (auto& [type, skin] : m_SkinList) skin->ChangeSkin = false;
}

void StorePanel::OnClickClose() {
    if (!ChangeSkinState()) Close(nullptr, 0);
}
