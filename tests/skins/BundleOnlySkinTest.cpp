// A skin whose pictures come only from its bundle file: the game reads the bundles at
// start-up and shows their pictures on the board and in the interface.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board/Next.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "save/ConfigeManager.h"
#include "tests/support/GameFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

bool FromBundle(const eng::SpritePtr& sp) {
    return sp && sp->bytes() && sp->file().empty();
}

class BundleOnlySkin : public GameFixture {
protected:
    // The shipped tables, the picture files of Crop (which the layouts name), and NIGHT and
    // DAY only in their generated bundles.
    std::vector<fs::path> ResourceRoots() override {
        const fs::path bundles = fs::path("AssetsBundle") / "Android";
        fs::create_directories(res_ / bundles);
        fs::create_directories(res_ / "UI");
        fs::copy(fs::path(PLINKORO_ASSET_DIR) / "UI" / "Crop", res_ / "UI" / "Crop",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* file : {"night.assetbundle", "day.assetbundle"})
            fs::copy_file(fs::path(PLINKORO_ASSET_DIR) / bundles / file, res_ / bundles / file,
                          fs::copy_options::overwrite_existing);
        return {res_.path(), PLINKORO_DATA_DIR};
    }
    void Arrange(eng::PrefStore& p) override {
        p.SetString("UNLOCKSKIN", ":1:2:3");
        p.SetString("USESKIN", "NIGHT");
        p.SetInt("COURSE", 1);
        p.SetInt("BRICKCOUNT", 2);
        p.SetString("0", "64:8");
    }
    eng::Image* Picture(const char* name) {
        eng::Node* n = engine().scene().root().FindDeep(name);
        return n ? n->GetComponent<eng::Image>() : nullptr;
    }

    test_support::TempDir res_{"plinkoro-bundle-skin"};
};

TEST_F(BundleOnlySkin, BoardAndInterfaceShowTheBundlesPictures) {
    ASSERT_EQ(data().UseSkinType(), SkinType::NIGHT);
    ASSERT_TRUE(UntilBundlesIn());
    // The stored game comes back through the resume prompt.
    ResumeStoredGame();

    const eng::SpritePtr& next = play().NextDisplay()->m_Image->sprite();
    ASSERT_TRUE(next);
    EXPECT_TRUE(FromBundle(next));
    EXPECT_EQ(next->name(), "UI/NIGHT/" + std::to_string(play().NextDisplay()->Value()));
    ASSERT_EQ(Column(0), (std::vector<int>{64, 8}));
    for (const Brick* b : play().BricksDic().at(0)) {
        ASSERT_TRUE(b->m_Image && FromBundle(b->m_Image->sprite())) << b->m_Number;
        EXPECT_EQ(b->m_Image->sprite()->name(), "UI/NIGHT/" + std::to_string(b->m_Number));
    }
    for (const char* name : {"Background", "Lane0", "Lane4"}) {
        eng::Image* img = Picture(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_TRUE(FromBundle(img->sprite())) << name;
        EXPECT_EQ(img->sprite()->name().rfind("UI/NIGHT/", 0), 0u) << img->sprite()->name();
    }
    // A shot's new brick takes the bundle's picture too.
    Shoot(3, 2);
    ASSERT_EQ(Column(3), (std::vector<int>{2}));
    EXPECT_TRUE(FromBundle(play().BricksDic().at(3).front()->m_Image->sprite()));
}

}  // namespace
