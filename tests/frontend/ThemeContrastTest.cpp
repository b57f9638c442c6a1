// Every text the colour table themes reads on what lies behind it, in every skin: each panel
// is opened alone and drawn, each themed text hidden in turn, and its colour weighed against
// the drawn pixels behind it. CONTRAST_SHOTS=DIR keeps the drawing behind each text that
// fails, for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Text.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "save/SkinType.h"
#include "screens/GameShow.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GameFixture.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr SkinType kSkins[] = {SkinType::DAY, SkinType::NIGHT, SkinType::Crop, SkinType::Crystal,
                               SkinType::Flat};
// The panels whose texts are themed, as a player meets them: one at a time over the board.
constexpr EUIWindow kPanels[] = {
    EUIWindow::Home,     EUIWindow::Pause,       EUIWindow::Pop,   EUIWindow::Continue,
    EUIWindow::GameOver, EUIWindow::Achievement, EUIWindow::Grade, EUIWindow::MessageBox,
    EUIWindow::Purchase, EUIWindow::LevelSelect, EUIWindow::Store};

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Channel(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(double r, double g, double b) {
    return 0.2126 * Channel(r) + 0.7152 * Channel(g) + 0.0722 * Channel(b);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}
bool Under(const eng::Node* n, const eng::Node* root) {
    for (; n; n = n->parent())
        if (n == root) return true;
    return false;
}

class ThemeContrast : public GameFixture {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        GameFixture::SetUp();
    }
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    void Arrange(eng::PrefStore& p) override {
        p.SetString("UNLOCKSKIN", ":1:2:3:4:5");
        p.SetString("USESKIN", std::string(skin_type::Name(skin)));
        StillBoard(p);
    }

    // The luminance of what is drawn behind the middle of `n`'s box: its lower and upper
    // quartile, so a text over a picture with light and dark parts is weighed against both,
    // and the edge of a neighbouring picture does not count.
    std::pair<double, double> Behind(eng::sdl::SoftwareRenderer& r, const eng::Node& n) {
        const auto& box = r.drawer()->letterbox();
        const eng::Vec2 design = engine().scene().designSize();
        const eng::Vec3 c = n.worldPosition();
        const eng::Vec2 s = n.worldScale();
        const float w = n.size().x * std::abs(s.x) * 0.6f, h = n.size().y * std::abs(s.y) * 0.5f;
        auto px = [&](float x) { return int(std::floor(box.x + (x + design.x / 2) * box.scale)); };
        auto py = [&](float y) { return int(std::floor(box.y + (design.y / 2 - y) * box.scale)); };
        std::vector<double> lum;
        for (int y = std::max(py(c.y + h / 2), 0); y < std::min(py(c.y - h / 2), kHeight); ++y)
            for (int x = std::max(px(c.x - w / 2), 0); x < std::min(px(c.x + w / 2), kWidth); ++x) {
                const eng::Color p = r.PixelAt(x, y);
                lum.push_back(Luminance(p.r, p.g, p.b));
            }
        if (lum.empty()) return {-1, -1};
        std::sort(lum.begin(), lum.end());
        return {lum[lum.size() / 4], lum[lum.size() - 1 - lum.size() / 4]};
    }

    SkinType skin = SkinType::Crop;
};

TEST_F(ThemeContrast, EveryThemedTextReadsOnItsBackgroundInEverySkin) {
    std::ostringstream failures;
    int weighed = 0;
    for (SkinType s : kSkins) {
        skin = s;
        Reopen();
        ASSERT_EQ(data().UseSkinType(), s);
        for (EUIWindow w : kPanels) {
            GameShow* panel = ui().Panel(w);
            if (!panel) continue;
            for (EUIWindow other : kPanels)
                if (ui().Panel(other) && other != w) ui().Panel(other)->Hide();
            panel->Open(nullptr, 0);
            for (int i = 0; i < 90 && AnyPanelMoving(); ++i) Frames(1);
            Frames(2);
            for (const auto& t : ui().m_textList) {
                eng::Node* n = t.text->node();
                if (!n->activeInHierarchy() || t.text->text().empty()) continue;
                if (!Under(n, panel->node())) continue;
                const eng::Color colour = t.text->color();
                if (colour.a < 0.99f) continue;  // still fading: not what a reader meets
                eng::sdl::SoftwareRenderer renderer(kWidth, kHeight);
                ASSERT_TRUE(renderer.ok());
                eng::Color hidden = colour;
                hidden.a = 0;
                t.text->SetColor(hidden);
                renderer.Draw(engine().scene());
                t.text->SetColor(colour);
                const auto [dark, light] = Behind(renderer, *n);
                if (dark < 0) continue;  // off screen
                ++weighed;
                const double text = Luminance(colour.r, colour.g, colour.b);
                const double worst = std::min(Contrast(text, dark), Contrast(text, light));
                // Large texts (titles, numbers) may read at 3:1, body text needs 4.5:1.
                const double need = t.text->fontSize() >= 40 ? 3.0 : 4.5;
                if (worst < need && getenv("CONTRAST_SHOTS"))
                    renderer.SavePng(std::string(getenv("CONTRAST_SHOTS")) + "/" +
                                     std::string(skin_type::Name(s)) + "-" +
                                     std::string(kEUIWindowNames.Name(w)) + "-" + n->name() +
                                     ".png");
                if (worst < need)
                    failures << skin_type::Name(s) << " " << kEUIWindowNames.Name(w) << "/"
                             << n->name() << " (" << t.member << ", size " << t.text->fontSize()
                             << "): " << worst << ":1, needs " << need << ":1\n";
            }
            panel->Hide();
        }
    }
    EXPECT_GT(weighed, 100) << "the panels' themed texts were not found";
    EXPECT_TRUE(failures.str().empty()) << failures.str();
}

}  // namespace
