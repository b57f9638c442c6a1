// The store item of a skin and the reskin component, driven through the scene.
#include "SkinFixture.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "flow/GameManager.h"
#include "save/Reskin.h"
#include "screens/GameUIManager.h"
#include "screens/Skin.h"

// Builds one store item by hand, a NIGHT skin priced at 100, and checks how it reacts to
// ownership, money and taps. SetUp wires the nodes into the Skin and runs a frame. The tests set
// the state through SkinState and the saved data, tap through the pointer backend, then read
// nodes, data and controller. The last test runs a Reskin on a separate tree of images.
class SkinItemTest : public SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        eng::Node* item = engine().scene().CreateNode("NightItem");
        use_ = Button(item, "Use", {-100, 0});
        unlock_ = Button(item, "Unlock", {100, 0});
        red_ = item->AddChild("Red");
        eng::Node* price = item->AddChild("Price");
        skin_ = item->AddComponent<Skin>();
        skin_->m_Type = SkinType::NIGHT;
        skin_->m_SkinPrice = 100;
        skin_->m_Use = use_;
        skin_->m_Unlock = unlock_;
        skin_->m_Red = red_;
        skin_->priceText = price->AddComponent<eng::Text>();
        // The price and its text node are set only after AddComponent, so this frame comes last;
        // the first test then expects to read 100.
        engine().Step();
    }
    eng::Node* Button(eng::Node* parent, const char* name, eng::Vec2 at) {
        eng::Node* n = parent->AddChild(name);
        n->SetLocalPosition({at.x, at.y, 0});
        n->SetSize({120, 60});
        n->AddComponent<eng::Image>();
        n->AddComponent<eng::Button>();
        return n;
    }
    // Sends press and release to the node's place on the screen before a single frame, so both
    // reach the engine in the same step.
    void Tap(eng::Node* n) {
        const eng::Vec3 w = n->worldPosition();
        const eng::Vec2 screen = engine().scene().WorldToScreen({w.x, w.y});
        backend().Press(screen);
        backend().Release(screen);
        engine().Step();
    }
    GameManager& controller() { return *GameManager::Instance(); }

    Skin* skin_ = nullptr;
    eng::Node *use_ = nullptr, *unlock_ = nullptr, *red_ = nullptr;
};

TEST_F(SkinItemTest, ShowsPriceAndTheButtonForItsState) {
    EXPECT_EQ(skin_->priceText->text(), "100");
    struct Case {
        bool unlocked;
        int money;
        bool use, unlock, red;
    };
    // Money equal to the price is enough for the red mark, while an owned skin shows none even
    // with 500.
    for (const Case c : {Case{false, 0, false, true, false}, Case{false, 100, false, true, true},
                         Case{true, 500, true, false, false}}) {
        // AddMoney takes a difference: going from the 100 of the second case to 500 adds 400.
        data().AddMoney(c.money - data().Money());
        skin_->SkinState(c.unlocked);
        EXPECT_EQ(use_->activeSelf(), c.use) << c.unlocked << " " << c.money;
        EXPECT_EQ(unlock_->activeSelf(), c.unlock) << c.unlocked << " " << c.money;
        EXPECT_EQ(red_->activeSelf(), c.red) << c.unlocked << " " << c.money;
    }
}

TEST_F(SkinItemTest, TapsAskTheControllerUnlessAChangeIsUnderWay) {
    // Buying with exactly the price: owned, paid for and in use at once.
    skin_->SkinState(false);
    data().AddMoney(100 - data().Money());
    Tap(unlock_);
    EXPECT_TRUE(skin_->ChangeSkin);
    EXPECT_TRUE(data().SkinState(SkinType::NIGHT));
    EXPECT_EQ(data().Money(), 0);
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);

    // While a change is under way a tap does nothing.
    ASSERT_TRUE(data().UseSkin(SkinType::Crop));
    // The purchase left NIGHT in use, so the saved skin and the controller both go back to Crop;
    // otherwise the final checks would pass without a tap.
    controller().m_Type = SkinType::Crop;
    skin_->ChangeSkin = false;
    skin_->SkinState(true);
    GameUIManager::Instance()->m_ChangeSkinState = true;
    Tap(use_);
    EXPECT_FALSE(skin_->ChangeSkin);
    EXPECT_EQ(data().UseSkinType(), SkinType::Crop);

    // Only this flag differs from the blocked tap, so the same tap now has to change the skin.
    GameUIManager::Instance()->m_ChangeSkinState = false;
    Tap(use_);
    EXPECT_TRUE(skin_->ChangeSkin);
    EXPECT_EQ(data().UseSkinType(), SkinType::NIGHT);
    EXPECT_EQ(controller().m_Type, SkinType::NIGHT);
}

TEST_F(SkinItemTest, ReskinTakesTheOtherSkinsPicturesFallingBackToTheBaseSkin) {
    // One picture for each outcome: 2 has a NIGHT version, Coin only a DAY one to fall back on,
    // Star neither.
    PaintPicture("Crop", "2");
    PaintPicture("Crop", "Coin");
    PaintPicture("Crop", "Star");
    PaintPicture("NIGHT", "2");
    PaintPicture("DAY", "Coin");
    eng::Node* root = engine().scene().CreateNode("Panel");
    auto picture = [&](eng::Node* parent, const char* name, const char* sprite) {
        eng::Node* n = parent->AddChild(name);
        n->AddComponent<eng::Image>()->SetSprite(engine().resources().LoadSprite(sprite));
        return n;
    };
    eng::Node* hidden = picture(root, "Hidden", "UI/Crop/2");
    // With an inactive parent and a child below it, the reskin must also reach nodes that are not
    // shown.
    hidden->SetActive(false);
    eng::Node* coin = picture(hidden, "Coin", "UI/Crop/Coin");
    eng::Node* star = picture(root, "Star", "UI/Crop/Star");
    eng::Node* plain = root->AddChild("Plain");
    plain->AddComponent<eng::Image>();

    auto* reskin = root->AddComponent<Reskin>();
    reskin->skinType = SkinType::NIGHT;
    reskin->onReskin();
    auto spriteOf = [](eng::Node* n) {
        const auto& sp = n->GetComponent<eng::Image>()->sprite();
        return sp ? sp->name() : std::string("none");
    };
    EXPECT_EQ(spriteOf(hidden), "UI/NIGHT/2");
    EXPECT_EQ(spriteOf(coin), "UI/DAY/Coin");
    EXPECT_EQ(spriteOf(star), "UI/Crop/Star");  // in neither skin: kept
    EXPECT_EQ(spriteOf(plain), "none");
}
