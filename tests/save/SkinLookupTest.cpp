// Pictures come from the skin in use, fall back to the base skin, and a miss is remembered.
#include "SaveFixture.h"

using SkinLookupTest = SaveFixture;

TEST_F(SkinLookupTest, SkinInUseThenBaseSkinThenNone) {
    PaintPicture("UI/Crop/4");
    PaintPicture("UI/DAY/4");
    PaintPicture("UI/DAY/2");
    ConfigeManager* config = ConfigeManager::Instance();
    ASSERT_EQ(data().UseSkinType(), SkinType::Crop);

    auto four = config->GetValueIcon(4);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->name(), "UI/Crop/4");
    auto two = config->GetSpriteByName("2");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->name(), "UI/DAY/2");

    EXPECT_FALSE(config->GetSpriteByName("7"));
    // The miss is cached in both skins: a picture that turns up later is not looked for.
    PaintPicture("UI/Crop/7");
    PaintPicture("UI/DAY/7");
    EXPECT_FALSE(config->GetSpriteByName("7"));
    EXPECT_TRUE(config->Find(SkinType::Crop)->m_SpriteDic.count("7"));
    EXPECT_TRUE(config->Find(SkinType::DAY)->m_SpriteDic.count("7"));
}

TEST_F(SkinLookupTest, SkinMissingFromTheListFindsNothing) {
    PaintPicture("UI/NIGHT/2");
    PaintPicture("UI/DAY/2");
    ConfigeManager* config = ConfigeManager::Instance();
    config->m_ConfigList = {SkinInfo(SkinType::DAY, 0), SkinInfo(SkinType::Crop, 0)};
    config->Init();
    data().m_UseSkinType = SkinType::NIGHT;
    EXPECT_FALSE(config->GetSpriteByName("2"));
    EXPECT_FALSE(config->GetValueIcon(2));
}

TEST_F(SkinLookupTest, AddSpriteKeepsTheFirstPictureOfAName) {
    PaintPicture("UI/Flat/16");
    PaintPicture("UI/DAY/16");
    SkinInfo info(SkinType::Flat, 300);
    EXPECT_FALSE(info.IsLoad());
    auto& res = engine().resources();
    info.AddSprite(res.LoadSprite("UI/Flat/16"));
    info.AddSprite(res.LoadSprite("UI/DAY/16"));
    ASSERT_TRUE(info.IsLoad());
    EXPECT_EQ(info.GetSpriteByName("16")->name(), "UI/Flat/16");
    info.ClearSprite();
    EXPECT_FALSE(info.IsLoad());
}
