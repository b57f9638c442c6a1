// The board's effects in played games: merge bursts placed and coloured by the skin, the
// fireworks of a new best score, the shake and the vibration switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/tool.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/Platform.h"
#include "tests/support/GameFixture.h"

namespace {

class Effects : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    eng::Node* BurstLayer() { return effects().m_EffectRoot; }
    std::vector<eng::Node*> Bursts() {
        std::vector<eng::Node*> out;
        if (eng::Node* layer = BurstLayer())
            for (const auto& c : layer->children())
                if (!c->destroyed()) out.push_back(c.get());
        return out;
    }
    int Vibrations() {
        return static_cast<eng::RecordingPlatform&>(engine().platform()).vibrations;
    }
    // Particles alive under `n`, shown as images.
    static int Lit(const eng::Node* n) {
        int count = 0;
        for (const auto& c : n->children()) {
            if (c->name() == eng::ParticleEffect::kParticleNode && c->activeSelf()) ++count;
            count += Lit(c.get());
        }
        return count;
    }
    // Shoots a 4 into column 2 below a 4, played frame by frame until the first burst shows.
    eng::Node* FirstBurstOfAMerge(SkinType skin) {
        StoreBoard({{2, {8, 4}}}, 100);
        StartClassic();
        data().m_UseSkinType = skin;
        play().NextDisplay()->Init(2, 4);
        Tap(2);
        for (int i = 0; i < 90 && Bursts().empty(); ++i) Frames(1);
        return Bursts().empty() ? nullptr : Bursts().front();
    }
};

struct SkinCase {
    SkinType skin;
    const char* color;  // of a burst for 4
};
class BurstColours : public Effects, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(BurstColours, AMergeBurstsAtTheMergedBrickInItsNumbersColour) {
    eng::Node* burst = FirstBurstOfAMerge(GetParam().skin);
    ASSERT_NE(burst, nullptr);
    // The two 4s merge at the top slot of column 2, in the bricks' frame.
    EXPECT_EQ(burst->localPosition().x, 0);
    EXPECT_NEAR(burst->localPosition().y, -162, 1);
    auto* sparks = burst->child(0)->GetComponent<eng::ParticleEffect>();
    ASSERT_NE(sparks, nullptr);
    EXPECT_TRUE(sparks->isPlaying());
    EXPECT_EQ(sparks->startColor(), tool::HexcolorTofloat(GetParam().color));
    EXPECT_GT(Lit(burst), 8);
    // Its sparks are drawn with the skin's particle picture, tinted.
    const eng::Node* spark = burst->child(0)->child(0);
    ASSERT_NE(spark, nullptr);
    const auto* img = spark->GetComponent<eng::Image>();
    ASSERT_TRUE(img->sprite());
    EXPECT_TRUE(img->sprite()->name().ends_with("/Particle")) << img->sprite()->name();
    EXPECT_NEAR(img->color().g, tool::HexcolorTofloat(GetParam().color).g, 0.01f);
    // Both bursts of the chain are gone two seconds later, nodes and all.
    EXPECT_TRUE(Settle());
    EXPECT_EQ(effects().m_Bursts.size(), 2u);
    Seconds(EffectManager::kBurstSeconds + 0.1f);
    EXPECT_TRUE(Bursts().empty());
}

INSTANTIATE_TEST_SUITE_P(Skins, BurstColours,
                         ::testing::Values(SkinCase{SkinType::DAY, "#279565"},
                                           SkinCase{SkinType::NIGHT, "#279565"},
                                           SkinCase{SkinType::Crop, "#ffffff"},
                                           SkinCase{SkinType::Flat, "#ffffff"}));

TEST_F(Effects, NumbersOutsideTheBricksShowNoBurst) {
    StartClassic();
    data().m_UseSkinType = SkinType::DAY;
    for (int n : {0, 1, -2, 16384}) effects().PlayEffect({0, 0, 0}, n);
    Frames(1);
    EXPECT_TRUE(Bursts().empty());
    effects().PlayEffect({10, 20, 0}, 8192);
    Frames(1);
    ASSERT_EQ(Bursts().size(), 1u);
    EXPECT_EQ(effects().m_Bursts.back().color, tool::HexcolorTofloat("#ffba00"));
}

TEST_F(Effects, ANewBestScorePlaysTheFireworksOnceForThreeSeconds) {
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();  // the stored best is 0: the first points beat it
    Shoot(2, 4);
    eng::Node* fire = effects().m_FireEffect;
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(effects().m_Fireworks, 1);
    EXPECT_TRUE(fire->activeSelf());
    Seconds(0.2f);
    EXPECT_GT(Lit(fire), 10);
    Shoot(2, 16);  // more points, the same game: no second display
    EXPECT_EQ(effects().m_Fireworks, 1);
    Seconds(EffectManager::kFireworksSeconds);
    EXPECT_FALSE(fire->activeSelf());
}

TEST_F(Effects, TheHeartPlaysForItsCycleThenCallsBack) {
    StartClassic();
    bool called = false;
    effects().PlayHeartDisplay([&] { called = true; });
    eng::Node* heart = effects().m_Heart;
    ASSERT_NE(heart, nullptr);
    EXPECT_TRUE(heart->activeSelf());
    const float cycle = heart->GetComponent<eng::ParticleEffect>()->duration();
    Seconds(cycle / 2);
    EXPECT_GT(Lit(heart), 3);
    EXPECT_FALSE(called);
    Seconds(cycle / 2 + 0.1f);
    EXPECT_TRUE(called);
    EXPECT_FALSE(heart->activeSelf());
}

TEST_F(Effects, AMergeShakesTheBoardWhichComesBackExactlyToRest) {
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();
    eng::Node* view = shake().node();
    ASSERT_EQ(view->name(), "BoardAnchor");
    const eng::Vec3 rest = view->localPosition();
    ASSERT_GT(shake().m_ShakeTime, 0);
    play().NextDisplay()->Init(2, 4);
    Tap(2);
    bool moved = false;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        if (!(view->localPosition() == rest)) moved = true;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(shake().m_Shakes, 2);  // two passes merged
    EXPECT_EQ(view->localPosition(), rest);
}

TEST_F(Effects, TwoShakesInARowEndAtTheSameRest) {
    StartClassic();
    eng::Node* view = shake().node();
    const eng::Vec3 rest = view->localPosition();
    shake().DoShake();
    Frames(2);
    shake().DoShake();
    Frames(1);
    EXPECT_FALSE(view->localPosition() == rest);
    Seconds(shake().m_ShakeTime + 0.1f);
    EXPECT_EQ(view->localPosition(), rest);
}

TEST_F(Effects, ThePhoneBuzzesOnlyWhileTheVibrationSwitchIsOn) {
    // The switch on the home panel's settings, pressed as a player presses it.
    ASSERT_TRUE(Click("Gear"));
    Seconds(1);  // the settings fold out
    ASSERT_TRUE(data().PhoneShake());
    shake().DoShake();
    EXPECT_EQ(Vibrations(), 1);
    ASSERT_TRUE(Click("Shake"));  // off
    Seconds(0.5f);
    ASSERT_FALSE(data().PhoneShake());
    const eng::Vec3 rest = shake().node()->localPosition();
    shake().DoShake();
    EXPECT_EQ(Vibrations(), 1);
    Frames(2);
    EXPECT_FALSE(shake().node()->localPosition() == rest);  // the board still shakes
    controller().GamePhoneShake();                          // on again
    ASSERT_TRUE(data().PhoneShake());
    shake().DoShake();
    EXPECT_EQ(Vibrations(), 2);
}

}  // namespace
