// Skin pictures from bundle files: the start-up load, loading one skin, switching skins, and
// the lookups that must load nothing.
#include <chrono>
#include <thread>

#include "SkinFixture.h"
#include "flow/GameManager.h"

namespace {

bool FromBundle(const eng::SpritePtr& sp) {
    return sp && sp->bytes() && sp->file().empty();
}

}  // namespace

class SkinBundleTest : public SkinFixture {
protected:
    // Runs loadAndUnload as the game would; true once its callback has run.
    std::shared_ptr<int> Load(SkinType type) {
        auto calls = std::make_shared<int>(0);
        engine().routines().Start(config().loadAndUnload(type, [calls] { ++*calls; }), &config());
        return calls;
    }
    size_t Cached(SkinType t) { return skin(t).m_SpriteDic.size(); }
};

TEST_F(SkinBundleTest, StartupLoadFillsTheSkinInUseAndTheBaseSkinThenAppliesTheSkin) {
    PackBundle("neon", {"2", "4"});
    PackBundle("day", {"2", "8"});
    ASSERT_EQ(data().UseSkinType(), SkinType::Crop);
    std::vector<SkinType> applied;
    config().m_ApplySkin = [&](SkinType t) { applied.push_back(t); };
    config().Startload();
    EXPECT_EQ(config().success, 0);
    ASSERT_TRUE(StepUntil([&] { return config().success == 1; }));
    EXPECT_EQ(applied, (std::vector<SkinType>{SkinType::Crop}));
    EXPECT_EQ(Cached(SkinType::Crop), 2u);
    EXPECT_EQ(Cached(SkinType::DAY), 2u);
    const auto four = config().GetValueIcon(4);
    EXPECT_TRUE(FromBundle(four));
    EXPECT_EQ(four->name(), "UI/Crop/4");
    // "8" is in neither Crop's bundle nor its picture files: the base skin's bundle answers.
    const auto eight = config().GetSpriteByName("8");
    EXPECT_TRUE(FromBundle(eight));
    EXPECT_EQ(eight->name(), "UI/DAY/8");
}

TEST_F(SkinBundleTest, GameStartReadsTheBundlesOnceTheFirstFrameIsOut) {
    PackBundle("neon", {"2", "4"});
    PackBundle("day", {"2"});
    ASSERT_EQ(data().UseSkinType(), SkinType::Crop);
    config().StartloadAfterFirstFrame();
    // The first frame looks pictures up before any bundle is in: a miss, cached.
    EXPECT_FALSE(config().GetSpriteByName("4"));
    // Read from the second frame, done on the worker, then its pictures taken out there:
    // each step lands on a later frame, so nothing is in before the fourth, however long
    // the worker is given.
    for (int i = 0; i < 3; ++i) {
        engine().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(config().success, 0);
    EXPECT_FALSE(config().GetSpriteByName("4"));
    ASSERT_TRUE(StepUntil([&] { return config().success == 1; }));
    // The skin in use was settled as wanting its bundle before the lookup: its picture
    // takes the cached miss's place.
    const auto four = config().GetSpriteByName("4");
    EXPECT_TRUE(FromBundle(four));
    EXPECT_EQ(four->name(), "UI/Crop/4");
}

TEST_F(SkinBundleTest, SwitchingKeepsTheBaseSkinAndReleasesTheOldOne) {
    PackBundle("day", {"2"});
    PackBundle("night", {"2", "16"});
    auto day = Load(SkinType::DAY);
    ASSERT_TRUE(StepUntil([&] { return *day == 1; }));

    int called = 0;
    config().LoadNewSkinAB(SkinType::DAY, SkinType::NIGHT, [&] { ++called; });
    EXPECT_EQ(called, 0);  // the night bundle is read in the background first
    ASSERT_TRUE(StepUntil([&] { return called == 1; }));
    EXPECT_EQ(Cached(SkinType::DAY), 1u);
    EXPECT_EQ(Cached(SkinType::NIGHT), 2u);
    std::weak_ptr<eng::Sprite> night16 = skin(SkinType::NIGHT).GetSpriteByName("16");
    EXPECT_TRUE(FromBundle(night16.lock()));

    // The base skin holds its pictures already: the call runs at once.
    config().LoadNewSkinAB(SkinType::NIGHT, SkinType::DAY, [&] { ++called; });
    EXPECT_EQ(called, 2);
    EXPECT_FALSE(skin(SkinType::NIGHT).IsLoad());
    EXPECT_TRUE(night16.expired());
    EXPECT_EQ(Cached(SkinType::DAY), 1u);
}

TEST_F(SkinBundleTest, SameSkinRunsTheCallAtOnceAndLoadsNothing) {
    PackBundle("summer", {"2"});
    int called = 0;
    config().LoadNewSkinAB(SkinType::Flat, SkinType::Flat, [&] { ++called; });
    EXPECT_EQ(called, 1);
    for (int i = 0; i < 10; ++i) engine().Step();
    EXPECT_FALSE(skin(SkinType::Flat).IsLoad());
}

TEST_F(SkinBundleTest, NothingToLoadStillRunsTheCall) {
    // Crystal's bundle is missing, Flat's is damaged, NIGHT is not in the list (though its
    // bundle is there), Crop already holds pictures.
    PackBundle("night", {"2"});
    PackBundle("neon", {"2", "4"});
    skintest::WriteFile(res() / "AssetsBundle/Android/summer.assetbundle", "PLKBNDL1\x05");
    config().m_ConfigList = {SkinInfo(SkinType::DAY, 0), SkinInfo(SkinType::Crop, 0),
                             SkinInfo(SkinType::Crystal, 200), SkinInfo(SkinType::Flat, 300)};
    config().Init();
    PaintPicture("Crop", "2");
    ASSERT_TRUE(config().GetSpriteByName("2"));

    auto crop = Load(SkinType::Crop);
    EXPECT_EQ(*crop, 1);  // at once: nothing to wait for
    auto night = Load(SkinType::NIGHT);
    EXPECT_EQ(*night, 1);
    auto crystal = Load(SkinType::Crystal);
    EXPECT_EQ(*crystal, 1);
    auto flat = Load(SkinType::Flat);
    ASSERT_TRUE(StepUntil([&] { return *flat == 1; }));

    EXPECT_EQ(Cached(SkinType::Crop), 1u);  // the bundle's "4" was not added
    EXPECT_FALSE(FromBundle(config().GetSpriteByName("2")));
    EXPECT_FALSE(skin(SkinType::Crystal).IsLoad());
    EXPECT_FALSE(skin(SkinType::Flat).IsLoad());
    EXPECT_TRUE(Logged("NIGHT is not in the skin list"));
    EXPECT_TRUE(Logged("notebook.assetbundle"));
    EXPECT_TRUE(Logged("summer.assetbundle"));
}

TEST_F(SkinBundleTest, MissesAreCachedInBothSkins) {
    ASSERT_EQ(data().UseSkinType(), SkinType::Crop);
    EXPECT_FALSE(config().GetSpriteByName("7"));
    const size_t loaded = engine().resources().cachedSpriteCount();
    // Pictures that turn up now are not looked for: the second lookup loads nothing.
    PaintPicture("Crop", "7");
    PaintPicture("DAY", "7");
    EXPECT_FALSE(config().GetSpriteByName("7"));
    EXPECT_EQ(engine().resources().cachedSpriteCount(), loaded);
    EXPECT_TRUE(skin(SkinType::Crop).m_SpriteDic.contains("7"));
    EXPECT_TRUE(skin(SkinType::DAY).m_SpriteDic.contains("7"));
}

TEST_F(SkinBundleTest, UnlistedSkinInUseFindsNothingEvenWithItsBundleLoaded) {
    PackBundle("night", {"2"});
    PackBundle("day", {"2"});
    PaintPicture("NIGHT", "2");
    PaintPicture("DAY", "2");
    config().m_ConfigList = {SkinInfo(SkinType::DAY, 0), SkinInfo(SkinType::Crop, 0)};
    config().Init();
    data().m_UseSkinType = SkinType::NIGHT;
    config().Startload();
    ASSERT_TRUE(StepUntil([&] { return config().success == 1; }));
    EXPECT_TRUE(skin(SkinType::DAY).IsLoad());
    EXPECT_FALSE(config().GetSpriteByName("2"));
    EXPECT_FALSE(config().GetValueIcon(2));
}

TEST_F(SkinBundleTest, EngineGoingAwayMidLoadIsSafe) {
    PackBundle("neon", {"2", "4", "8"});
    PackBundle("day", {"2"});
    config().Startload();
    engine().Step();
    ASSERT_EQ(config().success, 0);  // still under way
    Close();                         // the loader's worker is joined with the service
    EXPECT_FALSE(ConfigeManager::HasInstance());

    // Nothing of the abandoned load is left behind: a new run loads the same bundles whole.
    Launch();
    config().Startload();
    ASSERT_TRUE(StepUntil([&] { return config().success == 1; }));
    EXPECT_EQ(skin(SkinType::Crop).m_SpriteDic.size(), 3u);
    EXPECT_TRUE(FromBundle(config().GetValueIcon(8)));
}
