// The animated widgets: pulses with a delay and a time, the badge's wobble at its
// intervals, breathing elements, spaced letters and the fit to a taller screen, as the
// layouts configure them and as the panels play them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Text.h"
#include "fx/LayoutWidgets.h"
#include "fx/MoneyAnimManager.h"
#include "fx/RedHit.h"
#include "fx/ScaleTweener.h"
#include "fx/ScreenAdapt.h"
#include "fx/TextSpacing.h"
#include "fx/TextTweener.h"
#include "tests/support/GameFixture.h"
#include "tests/support/HeadlessEngine.h"

namespace {

// Steps a headless engine one frame at a time and reads back the scale, rotation and letter
// spacing that the widgets leave on their nodes. A test first gives a node its JSON settings, then
// calls AttachAll, which turns them into components, and then runs frames. Durations become frame
// counts at 30 frames a second. The engine member is initialised from run.Open(), so run must stay
// declared before it. The later tests use the game fixture instead and play the widgets of the
// real scene through the game's own calls.
class Widgets : public ::testing::Test {
protected:
    test_support::HeadlessEngine run;
    eng::Engine& engine = run.Open();
    eng::Node* NewNode(const std::string& name, const std::string& data = "") {
        eng::Node* n = engine.scene().CreateNode(name);
        n->SetLayoutData(data);
        return n;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step();
    }
};

// Frame counts follow from the seconds at 30 frames each: a time of 5 with a delay of 1 gives 30
// still and 150 pulsing frames. A time of -1 pulses without end, which pulseFrames marks with its
// own -1.
struct PulseCase {
    float time, delay;
    int stillFrames;  // frames in which the scale stays 1
    int pulseFrames;  // then frames in which it changes (-1: still changing at the end)
};
// GoogleTest finds this by argument-dependent lookup, so it has to share PulseCase's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const PulseCase& c, std::ostream* os) {
    *os << "Show(" << c.time << ", " << c.delay << ")";
}
class Pulses : public Widgets, public ::testing::WithParamInterface<PulseCase> {};

TEST_P(Pulses, StillForTheDelayThenPulsingForTheTime) {
    const PulseCase& c = GetParam();
    eng::Node* n = NewNode("Label", R"({"pulse": {"min": 0.9, "max": 1.1, "step": 0.02}})");
    LayoutWidgets::AttachAll(*n);
    auto* t = n->GetComponent<TextTweener>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_ChangeValue, 0.02f);
    t->Show(c.time, c.delay);
    int still = 0, changing = 0;
    float last = n->localScale().x;
    // The 60 extra frames catch a pulse that runs too long, as they would be counted as changing.
    // Case {5, 1} runs 30 + 150 + 60 = 240 frames; an endless one gets 90 in place of its pulse
    // length.
    const int total = c.stillFrames + (c.pulseFrames < 0 ? 90 : c.pulseFrames) + 60;
    for (int f = 0; f < total; ++f) {
        Frames(1);
        const float s = n->localScale().x;
        // Only frames before the first change count as still, so the rest after a finished pulse
        // does not inflate the delay.
        if (s == last && changing == 0) ++still;
        if (s != last) ++changing;
        last = s;
        // The scale may pass a limit by up to one step of 0.02; the further 0.001 absorbs float
        // rounding.
        EXPECT_GE(s, 0.9f - 0.021f);
        EXPECT_LE(s, 1.1f + 0.021f);
    }
    EXPECT_NEAR(still, c.stillFrames, 1);
    if (c.pulseFrames >= 0)
        EXPECT_NEAR(changing, c.pulseFrames, 1);
    else
        EXPECT_GT(changing, total - c.stillFrames - 2);  // without end
    EXPECT_TRUE(n->activeSelf());  // a finished pulse stays shown at its last size
}

INSTANTIATE_TEST_SUITE_P(Shows, Pulses,
                         ::testing::Values(PulseCase{5, 1, 30, 150}, PulseCase{-1, 10, 300, -1},
                                           PulseCase{2, 0, 0, 60}));

TEST_F(Widgets, TheBadgeRestsFiveSecondsThenWobblesTwiceAndRestsAgain) {
    eng::Node* n = NewNode("RedBadge", R"({"badge": {}})");
    LayoutWidgets::AttachAll(*n);
    auto* badge = n->GetComponent<RedHit>();
    ASSERT_NE(badge, nullptr);
    badge->Play();
    std::vector<float> tilt;
    // Five seconds of rest, the 80-frame wobble, then 30 frames of the next rest, which show that
    // the wobble has ended.
    for (int f = 0; f < 150 + 80 + 30; ++f) {
        Frames(1);
        tilt.push_back(n->rotation());
    }
    for (int f = 0; f < 150; ++f) ASSERT_EQ(tilt[f], 0) << f;  // five seconds at rest
    float most = 0, least = 0;
    int back = -1;  // the first frame of the rest after the wobble
    for (int f = 150; f < static_cast<int>(tilt.size()); ++f) {
        most = std::max(most, tilt[f]);
        least = std::min(least, tilt[f]);
        // Overwritten by each later tilted frame, so passing through zero in mid-wobble does not
        // end the count. A last tilt at frame 229 gives 229 + 1 - 150 = 80.
        if (std::fabs(tilt[f]) >= 1e-3f) back = f + 1 - 150;
    }
    // Compared exactly, so a frame has to land on each peak. The swings add up to 30 + 60 + 60 +
    // 60 + 30 = 240 degrees, an average of 3 per frame.
    EXPECT_EQ(most, 30);
    EXPECT_EQ(least, -30);
    // 0 to 30, to -30, to 30, to -30 and back: 80 frames, then at rest.
    EXPECT_NEAR(back, 80, 2);
    EXPECT_GT(n->localScale().x, 1);  // the size pulse runs all along
    n->SetActive(false);
    // A frame runs while the node is hidden, so the widget goes through a hidden frame before it
    // is shown again.
    Frames(1);
    n->SetActive(true);
    Frames(1);
    EXPECT_FALSE(badge->m_Play);  // hidden, it stopped
}

TEST_F(Widgets, ABreathingElementStartsAgainFromOneWhenShownAgain) {
    eng::Node* n = NewNode("Button", R"({"breathe": {"scale": 1.1, "time": 0.5}})");
    LayoutWidgets::AttachAll(*n);
    ASSERT_NE(n->GetComponent<ScaleTweener>(), nullptr);
    Frames(1);
    EXPECT_EQ(n->localScale().x, 1);
    Frames(15);  // half a second: at the top
    EXPECT_NEAR(n->localScale().x, 1.1f, 1e-4f);
    Frames(15);  // and back
    EXPECT_NEAR(n->localScale().x, 1.0f, 1e-4f);
    // Seven of the 15 rising frames. A straight climb would reach only about 1.047 here, so the
    // bound of 1.05 relies on the eased curve.
    Frames(7);
    EXPECT_GT(n->localScale().x, 1.05f);
    // Hidden partway up, so that starting again from 1 can be told from resuming at the old size.
    n->SetActive(false);
    Frames(3);
    n->SetActive(true);
    Frames(1);
    EXPECT_EQ(n->localScale().x, 1);
}

TEST_F(Widgets, SpacingSpreadsTheLettersOfItsText) {
    eng::Node* n = NewNode("Title", R"({"spacing": 4})");
    auto* text = n->AddComponent<eng::Text>();
    text->SetText("ABC");
    LayoutWidgets::AttachAll(*n);
    Frames(1);
    EXPECT_EQ(text->letterSpacing(), 4);
}

TEST_F(Widgets, ATallerRootShrinksTheScreenToFitAndADesignSizedOneDoesNot) {
    // The design height is 1136: 1136 / 1420 = 0.8. At 1140 the ratio would be about 0.996, yet
    // the scale must stay 1, so a slight excess is not shrunk.
    for (auto [height, scale] : {std::pair{1420.0f, 0.8f}, {1140.0f, 1.0f}, {1136.0f, 1.0f}}) {
        eng::Node* root = NewNode("Root");
        root->SetSize({640, height});
        eng::Node* screen = root->AddChild("Screen");
        screen->SetLayoutData(R"({"fit": true})");
        // Called on the root while the setting sits on its child, so this also relies on AttachAll
        // walking down the tree.
        LayoutWidgets::AttachAll(*root);
        Frames(1);
        EXPECT_NEAR(screen->localScale().x, scale, 1e-6f) << height;
        EXPECT_EQ(screen->localScale().x, screen->localScale().y);
        root->Destroy();
    }
}

TEST_F(Widgets, MalformedSettingsKeepTheDefaults) {
    // One bad field costs only itself: the pulse is still attached, with its default minimum and
    // the given step. A badge or spacing of the wrong type attaches nothing.
    eng::Node* n = NewNode("Label", R"({"pulse": {"min": "small", "step": 0.01}, "badge": 3,
                                        "spacing": "wide"})");
    // Drops warnings from before the attach, so the three counted below belong to "min", "badge"
    // and "spacing".
    run.warnings.clear();
    LayoutWidgets::AttachAll(*n);
    auto* t = n->GetComponent<TextTweener>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_MinValue, 1);
    EXPECT_EQ(t->m_ChangeValue, 0.01f);
    EXPECT_EQ(n->GetComponent<RedHit>(), nullptr);
    EXPECT_EQ(n->GetComponent<TextSpacing>(), nullptr);
    EXPECT_EQ(run.warnings.size(), 3u);
}

// --- in the game -------------------------------------------------------------------------

class GameWidgets : public GameFixture {};

TEST_F(GameWidgets, TheHomePlayLabelPulsesFromItsTenthSecond) {
    eng::Node* label = engine().scene().root().FindDeep("PlayLabel");
    ASSERT_NE(label, nullptr);
    // Stops half a second short of the pulse; the 30 frames sampled next run from 9.5 to 10.5
    // seconds and so span its start.
    Seconds(9.5f);
    EXPECT_EQ(label->localScale().x, 1);
    std::vector<float> seen;
    for (int f = 0; f < 30; ++f) {
        Frames(1);
        seen.push_back(label->localScale().x);
    }
    EXPECT_NE(*std::min_element(seen.begin(), seen.end()),
              *std::max_element(seen.begin(), seen.end()));
}

TEST_F(GameWidgets, ACoinFloatShowsTheAmountAlongItsPathAndGoes) {
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Home));
    MoneyAnimManager& coins = *MoneyAnimManager::Instance();
    ASSERT_NE(coins.m_HomeMoney, nullptr);
    controller().RewardVideoGetMoney(true);  // a coin video watched from home
    eng::Text* text = coins.m_HomeMoney;
    eng::Node* n = text->node();
    EXPECT_TRUE(n->activeInHierarchy());
    EXPECT_EQ(text->text(), "+" + std::to_string(GameManager::WatchVideoMoney));
    // Checked before a frame has run: the call itself places the text at its start, fully
    // transparent, and it stays that way until the delay is over.
    EXPECT_EQ(n->localPosition(), coins.homeStartPos);
    EXPECT_EQ(text->color().a, 0);
    Seconds(MoneyAnimManager::DelayShowTime + coins.Duration / 2);
    EXPECT_GT(text->color().a, 0.5f);
    EXPECT_GT(n->localPosition().x, coins.homeStartPos.x);
    // On screen, as the script's texts line reads it.
    EXPECT_NE(eng::TextsLine(engine().scene()).find("\"+25\""), std::string::npos);
    // Completes the first Duration, which is the travel. The text then stays active at the end
    // position for up to a second Duration before it is hidden.
    Seconds(coins.Duration / 2 + 0.1f);
    EXPECT_EQ(n->localPosition(), coins.homeEndPos);
    Seconds(coins.Duration);
    EXPECT_FALSE(n->activeSelf());
}

TEST_F(GameWidgets, DoubledCoinsFloatForTheGameAndTheTotal) {
    MoneyAnimManager& coins = *MoneyAnimManager::Instance();
    // Both texts show the amount as passed in; 40 is not doubled here.
    coins.ShowDoubleMoney(40);
    for (eng::Text* t : {coins.m_GetMoney, coins.m_Money}) {
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->node()->activeSelf());
        EXPECT_EQ(t->text(), "+40");
    }
    EXPECT_EQ(coins.m_GetMoney->node()->localPosition(), coins.startPos);
    // The delay, the travel and the time at the end position, with a tenth of a second to spare.
    // The positions can still be read because hiding the texts does not move them back.
    Seconds(MoneyAnimManager::DelayShowTime + 2 * coins.Duration + 0.1f);
    EXPECT_EQ(coins.m_Money->node()->localPosition(), coins.allEndPos);
    EXPECT_FALSE(coins.m_GetMoney->node()->activeSelf());
    EXPECT_FALSE(coins.m_Money->node()->activeSelf());
}

}  // namespace
