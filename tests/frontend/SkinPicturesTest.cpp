// Every picture of the board screen comes from the skin in use, as the game applies it at
// start-up: the pictures each element shows, and the drawn background and launcher frames,
// which must look different in every skin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "save/SkinType.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using Rgb = render_test::Rgba;

constexpr int kWidth = 540, kHeight = 960;
constexpr SkinType kSkins[] = {SkinType::DAY, SkinType::NIGHT, SkinType::Crop, SkinType::Crystal,
                               SkinType::Flat};

class SkinPictures : public GameFixture {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        GameFixture::SetUp();
    }
    std::vector<fs::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    void Arrange(eng::PrefStore& p) override {
        p.SetString("UNLOCKSKIN", ":1:2:3:4:5");
        p.SetString("USESKIN", std::string(skin_type::Name(skin)));
        StillBoard(p);
    }

    // The skin whose picture `name` an element must show: the skin in use, or the base skin
    // where the skin in use has no such picture.
    static std::string Expected(SkinType s, const std::string& name) {
        const fs::path ui = fs::path(PLINKORO_ASSET_DIR) / "UI";
        const std::string own(skin_type::Name(s));
        return fs::exists(ui / own / (name + ".png")) ? own : "DAY";
    }

    void ExpectEveryPictureOfTheSkin(const eng::Node& n) {
        if (auto* img = n.GetComponent<eng::Image>(); img && img->sprite()) {
            const std::string full(img->sprite()->name());
            if (full.rfind("UI/", 0) == 0) {
                const std::string name = full.substr(full.rfind('/') + 1);
                EXPECT_EQ(full, "UI/" + Expected(skin, name) + "/" + name) << n.name();
            }
        }
        for (size_t i = 0; i < n.childCount(); ++i) ExpectEveryPictureOfTheSkin(*n.child(i));
    }

    // Mean drawn colour over the design rectangle centred at `centre` (root space).
    Rgb MeanOver(eng::sdl::SoftwareRenderer& r, eng::Vec2 centre, eng::Vec2 size) {
        const auto& box = r.drawer()->letterbox();
        const eng::Vec2 design = engine().scene().designSize();
        auto px = [&](float x) { return int(std::floor(box.x + (x + design.x / 2) * box.scale)); };
        auto py = [&](float y) { return int(std::floor(box.y + (design.y / 2 - y) * box.scale)); };
        long s[3] = {0, 0, 0}, n = 0;
        for (int y = py(centre.y + size.y / 2); y < py(centre.y - size.y / 2); ++y)
            for (int x = px(centre.x - size.x / 2); x < px(centre.x + size.x / 2); ++x) {
                const Rgb c = render_test::ToRgba(r.PixelAt(x, y));
                s[0] += c.r, s[1] += c.g, s[2] += c.b, ++n;
            }
        if (n == 0) return {};
        return {int(s[0] / n), int(s[1] / n), int(s[2] / n)};
    }

    SkinType skin = SkinType::Crop;
};

int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(SkinPictures, BackgroundAndFramesAreEachSkinsOwn) {
    struct Look {
        Rgb background, frame;
    };
    std::map<SkinType, Look> looks;
    for (SkinType s : kSkins) {
        SCOPED_TRACE(skin_type::Name(s));
        skin = s;
        Reopen();
        ASSERT_EQ(data().UseSkinType(), s);
        StartClassic();
        Frames(2);
        ExpectEveryPictureOfTheSkin(engine().scene().root());

        eng::sdl::SoftwareRenderer renderer(kWidth, kHeight);
        ASSERT_TRUE(renderer.ok());
        renderer.Draw(engine().scene());
        const fs::path dir = fs::path(PLINKORO_TEST_BIN_DIR) / "screenshots";
        fs::create_directories(dir);
        EXPECT_TRUE(
            renderer.SavePng(dir / ("skin-pictures-" + std::string(skin_type::Name(s)) + ".png")));
        // The background in the empty band between the columns' top and the launcher row,
        // and the frame of the leftmost launcher (no next brick stands in it).
        looks[s] = {MeanOver(renderer, {0, -300}, {500, 40}),
                    MeanOver(renderer, {-210, -470}, {114, 114})};
    }
    // A threshold of 24 (sum over the channels of the mean colours) is far above what
    // scaling noise gives and far below a different painting.
    for (SkinType a : kSkins)
        for (SkinType b : kSkins) {
            if (a >= b) continue;
            const std::string pair =
                std::string(skin_type::Name(a)) + " / " + std::string(skin_type::Name(b));
            EXPECT_GE(Distance(looks[a].background, looks[b].background), 24) << pair;
            EXPECT_GE(Distance(looks[a].frame, looks[b].frame), 24) << pair;
        }
}

}  // namespace
