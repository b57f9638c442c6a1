// The skin store played through its buttons, on the shipped skin list (DAY and Crop free,
// NIGHT 100, Crystal 200, Flat 300) with Crop in use.
#include <algorithm>
#include <string>

#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "screens/Skin.h"
#include "screens/panels/HomePanel.h"
#include "screens/panels/StorePanel.h"
#include "tests/support/GameFixture.h"

namespace {

class StoreTest : public GameFixture {
protected:
    StoreTest() : GameFixture(Store::File) {}
    // The first run only: a reopened run reads what the first one saved.
    void Arrange(eng::PrefStore& p) override {
        if (arranged_) return;
        arranged_ = true;
        p.SetInt("COURSE", 1);
        p.SetInt("MONEY", money);
    }
    StorePanel& store() { return *ui().m_Store; }
    void Settle() {
        for (int i = 0; i < 60; ++i) Frames(1);
    }
    void OpenStore() {
        // The bundles' arrival applies the skin again, which closes the store.
        ASSERT_TRUE(UntilBundlesIn());
        ASSERT_TRUE(Click("StoreButton"));
        Settle();
        ASSERT_TRUE(ui().IsUIState(EUIWindow::Store));
    }
    Skin& Item(SkinType t) { return *store().m_SkinList.at(t); }
    bool Shown(const char* path) {
        eng::Node* n = store().node()->Find(path);
        return n && n->activeInHierarchy();
    }
    std::string Sprite(const char* path) {
        eng::Node* n = store().node()->Find(path);
        const auto* img = n ? n->GetComponent<eng::Image>() : nullptr;
        return img && img->sprite() ? img->sprite()->name() : std::string("none");
    }
    float BuyAlpha(SkinType t) {
        return Item(t).m_Unlock->GetComponent<eng::OpacityGroup>()->alpha();
    }

    int money = 100;

private:
    bool arranged_ = false;
};

TEST_F(StoreTest, EverySkinShowsItsPriceAndItsState) {
    OpenStore();
    ASSERT_EQ(store().m_SkinList.size(), 5u);
    // The price a card charges is the price the red dots are reckoned with.
    for (const auto& [type, skin] : store().m_SkinList) {
        const SkinInfo* info = ConfigeManager::Instance()->Find(type);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(skin->m_SkinPrice, info->Price()) << skin_type::Name(type);
        EXPECT_EQ(skin->priceText->text(), std::to_string(info->Price()));
    }
    // Owned (DAY), in use (Crop), affordable (NIGHT: 100 of 100), too dear (Crystal, Flat).
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinDAY/UseButton"));
    EXPECT_FALSE(Shown("Box/SkinRoot/SkinDAY/InUse"));
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinCrop/UseButton"));
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinCrop/InUse"));
    EXPECT_EQ(store()
                  .node()
                  ->Find("Box/SkinRoot/SkinCrop/UseButton/Label")
                  ->GetComponent<eng::Text>()
                  ->text(),
              Localization::instance()->GetLable("USING", 0));
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinNIGHT/BuyButton"));
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinNIGHT/BuyButton/Red"));
    EXPECT_FLOAT_EQ(BuyAlpha(SkinType::NIGHT), 1);
    for (SkinType dear : {SkinType::Crystal, SkinType::Flat}) {
        EXPECT_FALSE(Item(dear).m_Red->activeSelf()) << skin_type::Name(dear);
        EXPECT_LT(BuyAlpha(dear), 1) << skin_type::Name(dear);
    }
    // Each card shows its own skin's board, whichever skin is in use.
    EXPECT_EQ(Sprite("Box/SkinRoot/SkinNIGHT/Preview"), "UI/Crop/SkinPreview_NIGHT");
    EXPECT_EQ(Sprite("Box/SkinRoot/SkinFlat/Preview"), "UI/Crop/SkinPreview_Flat");
}

TEST_F(StoreTest, BuyingWithExactlyThePriceAppliesTheSkinAndKeepsIt) {
    OpenStore();
    ASSERT_TRUE(Click("SkinNIGHT/BuyButton"));
    Settle();
    EXPECT_EQ(data().Money(), 0);
    EXPECT_TRUE(data().SkinState(SkinType::NIGHT));
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Store));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
    EXPECT_FALSE(store().ChangeSkinState());
    // Every picture takes the new skin, the store's own included.
    EXPECT_EQ(Sprite("Box/CloseButton/Icon"), "UI/NIGHT/Close");
    EXPECT_EQ(Sprite("Box/SkinRoot/SkinNIGHT/Preview"), "UI/NIGHT/SkinPreview_NIGHT");
    // Nothing is left to buy with no coins: the home badge goes, and the card's dot.
    EXPECT_FALSE(ui().m_Home->node()->FindDeep("RedBadge")->activeSelf());
    OpenStore();
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinNIGHT/UseButton"));
    EXPECT_TRUE(Shown("Box/SkinRoot/SkinNIGHT/InUse"));
    EXPECT_FALSE(Shown("Box/SkinRoot/SkinNIGHT/BuyButton"));
    EXPECT_FALSE(Shown("Box/SkinRoot/SkinCrop/InUse"));

    // A new run on the same store file has it bought, paid for and in use.
    Reopen();
    EXPECT_EQ(data().Money(), 0);
    EXPECT_TRUE(data().SkinState(SkinType::NIGHT));
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);
}

TEST_F(StoreTest, TooFewCoinsOpenTheCoinPanelAndTakeNothing) {
    OpenStore();
    ASSERT_TRUE(Click("SkinCrystal/BuyButton"));
    Settle();
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Purchase));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Store));
    EXPECT_EQ(data().Money(), 100);
    EXPECT_FALSE(data().SkinState(SkinType::Crystal));
    EXPECT_EQ(data().UseSkinType(), SkinType::Crop);
    EXPECT_FALSE(store().ChangeSkinState());
    // Back closes the coin panel only, back onto the store, whose buttons work again.
    backend().SendKey(eng::Key::Escape, true);
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Purchase));
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Store));
    ASSERT_TRUE(Click("SkinCrystal/BuyButton"));
    Settle();
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Purchase));
    ASSERT_TRUE(Click("CloseButton"));
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Purchase));
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Store));
    ASSERT_TRUE(Click("SkinNIGHT/BuyButton"));
    Settle();
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);
    EXPECT_EQ(data().Money(), 0);
}

TEST_F(StoreTest, UsingAnOwnedSkinReskinsAndRecolours) {
    OpenStore();
    eng::Text* money = store().MoneyText;
    const eng::Color cropColour = money->color();
    ASSERT_TRUE(Click("SkinDAY/UseButton"));
    Settle();
    EXPECT_EQ(data().UseSkinType(), SkinType::DAY);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Store));
    EXPECT_EQ(Sprite("Box/CloseButton/Icon"), "UI/DAY/Close");
    EXPECT_EQ(data().Money(), 100);
    EXPECT_NE(money->color(), cropColour);
    // The skin already in use: nothing changes, and the store closes.
    OpenStore();
    ASSERT_TRUE(Click("SkinDAY/UseButton"));
    Settle();
    EXPECT_EQ(data().UseSkinType(), SkinType::DAY);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Store));
    Reopen();
    EXPECT_EQ(data().UseSkinType(), SkinType::DAY);
}

TEST_F(StoreTest, CloseSlidesTheStoreAwayWithItsEases) {
    OpenStore();
    EXPECT_EQ(store().m_inEase, eng::Ease::OutBack);
    EXPECT_EQ(store().m_outEase, eng::Ease::InBack);
    eng::Node* box = store().node()->Find("Box");
    EXPECT_EQ(box->localPosition(), (eng::Vec3{0, 0, 0}));
    // InBack: the store first lifts a little, then drops past the bottom edge.
    backend().Press(engine().scene().WorldToScreen({262, 500}));
    Frames(1);
    backend().Release(engine().scene().WorldToScreen({262, 500}));
    float highest = 0;
    for (int i = 0; i < 6; ++i) {
        Frames(1);
        highest = std::max(highest, box->localPosition().y);
    }
    EXPECT_GT(highest, 0);
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Store));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
    EXPECT_NEAR(box->localPosition().y, -568, 0.5);
    EXPECT_EQ(data().UseSkinType(), SkinType::Crop);
    // Back closes it too.
    OpenStore();
    backend().SendKey(eng::Key::Escape, true);
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Store));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
}

}  // namespace
