// Panels are built when the game first needs them. One built late must be the panel one built
// with the screen would be by then: hidden and at rest, in its place in the drawing order,
// in the theme colours and the pictures of the skin in use; and asking about a panel that
// was never needed does not build it.
#include <string>
#include <vector>

#include "core/tool.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "save/ConfigeManager.h"
#include "save/SkinType.h"
#include "screens/GameShow.h"
#include "screens/PanelTable.h"
#include "tests/support/GameFixture.h"

namespace {

class PanelBuild : public GameFixture {
protected:
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    // A skin other than the layouts' own, with pictures and a colour row of its own.
    void Arrange(eng::PrefStore& p) override {
        p.SetInt("COURSE", 1);
        p.SetString("UNLOCKSKIN", ":1:2:3:4:5");
        p.SetString("USESKIN", std::string(skin_type::Name(kSkin)));
        StillBoard(p);
    }
    static bool Under(const eng::Node* n, const eng::Node* top) {
        for (; n; n = n->parent())
            if (n == top) return true;
        return false;
    }
    static constexpr SkinType kSkin = SkinType::NIGHT;
};

TEST_F(PanelBuild, QuestionsAboutAPanelNeverNeededDoNotBuildIt) {
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Home));
    for (EUIWindow w : {EUIWindow::Pause, EUIWindow::Continue, EUIWindow::GameOver,
                        EUIWindow::Grade, EUIWindow::Achievement, EUIWindow::MessageBox}) {
        EXPECT_EQ(ui().Built(w), nullptr) << kEUIWindowNames.Name(w);
        EXPECT_FALSE(ui().IsUIState(w));
    }
    int closed = 0;
    ui().CloseCurrentPanel([&] { ++closed; }, 0);
    ui().RefreshCurrentPanel();
    ui().ClearSkinState();
    EXPECT_FALSE(ui().ChangeSkinState());
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_EQ(closed, 1);  // home, the one shown
    EXPECT_FALSE(ui().UIState());
    EXPECT_FALSE(AnyPanelMoving());
    for (EUIWindow w : {EUIWindow::Pause, EUIWindow::Continue, EUIWindow::GameOver})
        EXPECT_EQ(ui().Built(w), nullptr) << kEUIWindowNames.Name(w);
}

TEST_F(PanelBuild, APanelBuiltLateIsHiddenInItsPlaceAndWearsTheSkin) {
    // The skin's bundle is read on a worker in real time; once it is in, the skin is applied
    // (which closes the store) and those panels come to rest.
    ASSERT_TRUE(UntilBundlesIn());
    for (int i = 0; i < 60 && AnyPanelMoving(); ++i) Frames(1);
    ASSERT_EQ(data().UseSkinType(), kSkin);
    // Backwards: each one's place is found among panels built after it.
    for (size_t w = PanelTable().size(); w-- > 0;) {
        GameShow* p = ui().Panel(static_cast<EUIWindow>(w));
        ASSERT_NE(p, nullptr) << kEUIWindowNames.Name(static_cast<EUIWindow>(w));
    }
    Frames(1);

    // Under the interface in the table's order, the screen-wide widgets over them all.
    const eng::Node* uiRoot = ui().Built(EUIWindow::Home)->node()->parent();
    ASSERT_NE(uiRoot, nullptr);
    std::vector<const eng::Node*> order;
    for (size_t i = 0; i < uiRoot->childCount(); ++i) order.push_back(uiRoot->child(i));
    ASSERT_EQ(order.size(), PanelTable().size() + 1);
    for (const PanelRow& row : PanelTable())
        EXPECT_EQ(order[static_cast<size_t>(row.window)], ui().Built(row.window)->node())
            << kEUIWindowNames.Name(row.window);
    EXPECT_EQ(order.back()->name(), "Screen");

    for (const PanelRow& row : PanelTable()) {
        const GameShow* p = ui().Built(row.window);
        const bool shownNow = row.window == EUIWindow::Home;
        EXPECT_EQ(p->UIState(), shownNow) << kEUIWindowNames.Name(row.window);
        EXPECT_EQ(p->node()->activeSelf(), shownNow) << kEUIWindowNames.Name(row.window);
        EXPECT_FALSE(p->Tweener()) << kEUIWindowNames.Name(row.window);
    }
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));

    // The skin's theme colours on every themed text of every panel.
    const auto& row = ui().colorMap.at(std::string(skin_type::Name(kSkin)));
    int themed = 0;
    for (const auto& t : ui().m_textList) {
        const std::string& hex = row.colors.at(t.member);
        const eng::Color want = tool::HexcolorTofloat(hex);
        const eng::Color got = t.text->color();
        EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b)
            << t.text->node()->name() << " (" << t.member << ") is not " << hex;
        ++themed;
    }
    EXPECT_GT(themed, 40);

    // The skin's pictures wherever the skin has one of the name.
    auto* config = ConfigeManager::Instance();
    int pictures = 0;
    for (const PanelRow& r : PanelTable()) {
        if (r.atStart) continue;
        eng::Scene::Visit(*ui().Built(r.window)->node(), [&](eng::Node& n) {
            const auto* img = n.GetComponent<eng::Image>();
            if (!img || !img->sprite()) return true;
            std::string name(img->sprite()->name());
            name = name.substr(name.rfind('/') + 1);
            if (eng::SpritePtr want = config->GetSpriteByName(name)) {
                EXPECT_EQ(img->sprite()->name(), want->name())
                    << kEUIWindowNames.Name(r.window) << "/" << n.name();
                ++pictures;
            }
            return true;
        });
    }
    EXPECT_GT(pictures, 20);
}

}  // namespace
