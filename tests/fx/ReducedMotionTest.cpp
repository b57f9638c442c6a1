// Reduced motion, for players whom motion makes sick: the settings' switch (stored at once)
// and the command line's choice for one run; with it the board dims instead of shaking, a
// new best shows still lights instead of fireworks, and pulses, breathing and the badge's
// wobble stand still after one short fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/ParticleEffect.h"
#include "fx/LayoutWidgets.h"
#include "fx/RedHit.h"
#include "fx/ReducedMotion.h"
#include "fx/ScaleTweener.h"
#include "fx/TextTweener.h"
#include "tests/support/GameFixture.h"

namespace {

class ReducedMotion : public GameFixture {
protected:
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    static float Alpha(const eng::Node* n) {
        const auto* g = n->GetComponent<eng::OpacityGroup>();
        return g ? g->alpha() : 1;
    }
    // Every particle shown under `n`, with where it is.
    static void Particles(const eng::Node* n, std::vector<const eng::Node*>& out) {
        for (const auto& c : n->children()) {
            if (c->name() == eng::ParticleEffect::kParticleNode && c->activeSelf())
                out.push_back(c.get());
            Particles(c.get(), out);
        }
    }
    eng::Node* NewWidget(const std::string& data) {
        eng::Node* n = engine().scene().CreateNode("Widget");
        n->SetLayoutData(data);
        LayoutWidgets::AttachAll(*n);
        return n;
    }
};

TEST_F(ReducedMotion, TheSwitchBehindTheGearGoesBothWaysAndIsStoredAtOnce) {
    ASSERT_FALSE(data().ReducedMotion());
    ASSERT_TRUE(Click("Gear"));
    Seconds(0.6f);
    ASSERT_TRUE(Click("Motion"));  // full motion's face: turns it down
    Frames(2);
    EXPECT_TRUE(data().ReducedMotion());
    EXPECT_EQ(prefs().GetInt("REDUCEDMOTION", 0), 1);
    // The other face stands where the pressed one stood, and turns it back.
    ASSERT_TRUE(Click("NoMotion"));
    Frames(2);
    EXPECT_FALSE(data().ReducedMotion());
    EXPECT_EQ(prefs().GetInt("REDUCEDMOTION", 1), 0);
}

TEST_F(ReducedMotion, ARunsOwnChoiceIsNotStoredAndTheSwitchEndsIt) {
    data().ReducedMotionForRun(true);
    EXPECT_TRUE(data().ReducedMotion());
    EXPECT_FALSE(prefs().HasKey("REDUCEDMOTION"));
    data().ReducedMotionState(false);  // the switch, as the player turns it
    EXPECT_FALSE(data().ReducedMotion());
    data().ReducedMotionState(true);
    data().ReducedMotionForRun(false);
    EXPECT_FALSE(data().ReducedMotion());
    EXPECT_EQ(prefs().GetInt("REDUCEDMOTION", 0), 1);
}

TEST_F(ReducedMotion, AMergeDimsTheBoardInsteadOfShakingItAndTheCallStillBuzzes) {
    data().ReducedMotionState(true);
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();
    eng::Node* view = shake().node();
    const eng::Vec3 rest = view->localPosition();
    play().NextDisplay()->Init(2, 4);
    Tap(2);
    float lowest = 1;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        EXPECT_EQ(view->localPosition(), rest);
        lowest = std::min(lowest, Alpha(view));
    }
    EXPECT_EQ(shake().m_Shakes, 2);
    EXPECT_NEAR(lowest, shake().m_CalmAlpha, 0.08f);
    EXPECT_EQ(Alpha(view), 1);
    EXPECT_EQ(static_cast<eng::RecordingPlatform&>(engine().platform()).vibrations, 2);
}

TEST_F(ReducedMotion, ADimCutShortByTheNextEndsFullyShown) {
    data().ReducedMotionState(true);
    StartClassic();
    eng::Node* view = shake().node();
    shake().DoShake();
    Frames(3);
    ASSERT_LT(Alpha(view), 1);
    shake().DoShake();
    Seconds(shake().m_CalmTime + 0.1f);
    EXPECT_EQ(Alpha(view), 1);
}

TEST_F(ReducedMotion, ANewBestShowsStillLightsForTheFireworksThreeSeconds) {
    data().ReducedMotionState(true);
    StoreBoard({{2, {8, 4}}}, 100);
    StartClassic();
    Shoot(2, 4);
    eng::Node* calm = effects().m_FireEffectCalm;
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(effects().m_Fireworks, 1);
    EXPECT_FALSE(effects().m_FireEffect->activeSelf());
    EXPECT_TRUE(calm->activeSelf());
    // Each light stays where it was born, at the size it was born, until it is gone.
    Seconds(0.2f);
    std::vector<const eng::Node*> lights;
    Particles(calm, lights);
    ASSERT_FALSE(lights.empty());
    const eng::Vec3 pos = lights[0]->localPosition();
    const eng::Vec3 size = lights[0]->localScale();
    const float turn = lights[0]->rotation();
    Frames(6);
    EXPECT_EQ(lights[0]->localPosition(), pos);
    EXPECT_EQ(lights[0]->localScale(), size);
    EXPECT_EQ(lights[0]->rotation(), turn);
    Seconds(EffectManager::kFireworksSeconds);
    EXPECT_FALSE(calm->activeSelf());
}

TEST_F(ReducedMotion, APulseStandsStillAfterOneFade) {
    data().ReducedMotionState(true);
    eng::Node* n = NewWidget(R"({"pulse": {"min": 0.9, "max": 1.1, "step": 0.02}})");
    n->GetComponent<TextTweener>()->Show(-1, 0);
    Frames(1);
    EXPECT_LT(Alpha(n), motion::kFadeFrom + 0.2f);
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        EXPECT_EQ(n->localScale().x, 1);
    }
    EXPECT_EQ(Alpha(n), 1);
    // Full motion again: it pulses from there.
    data().ReducedMotionState(false);
    Frames(10);
    EXPECT_NE(n->localScale().x, 1);
}

TEST_F(ReducedMotion, ABreathingElementFadesInEachTimeItShowsAndStaysAtOne) {
    data().ReducedMotionState(true);
    eng::Node* n = NewWidget(R"({"breathe": {"scale": 1.3, "time": 0.4}})");
    ASSERT_NE(n->GetComponent<ScaleTweener>(), nullptr);
    for (int showing = 0; showing < 2; ++showing) {
        n->SetActive(true);
        Frames(1);
        EXPECT_LT(Alpha(n), 1);
        for (int f = 0; f < 45; ++f) {
            Frames(1);
            EXPECT_EQ(n->localScale().x, 1);
        }
        EXPECT_EQ(Alpha(n), 1);
        n->SetActive(false);
        Frames(2);
    }
}

TEST_F(ReducedMotion, TheBadgeNeverWobblesAndTakesUpItsMotionWhenTheSwitchTurnsBack) {
    data().ReducedMotionState(true);
    eng::Node* n = NewWidget(R"({"badge": {}})");
    auto* badge = n->GetComponent<RedHit>();
    ASSERT_NE(badge, nullptr);
    badge->Play();
    Frames(1);
    EXPECT_LT(Alpha(n), 1);
    for (int f = 0; f < 12 * 30; ++f) {
        Frames(1);
        ASSERT_EQ(n->rotation(), 0) << f;
        ASSERT_EQ(n->localScale().x, 1) << f;
    }
    data().ReducedMotionState(false);
    Seconds(badge->m_WaitingTime + 0.5f);
    EXPECT_NE(n->rotation(), 0);
}

}  // namespace
