// A screen on which nothing moves costs the window nothing: no pixel is drawn again or sent.
// Played with the local ad network on, as a player gets the game: the open ad comes over
// the home panel at launch, counts down and is closed through its button, and the banner
// stays at the bottom of the board.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "tests/support/GameFixture.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;

class StillScreen : public GameFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        GameFixture::SetUp();
        out_ = std::make_unique<eng::sdl::SoftwareRenderer>(kWidth, kHeight);
        ASSERT_TRUE(out_->ok());
    }
    void TearDown() override {
        out_.reset();
        GameFixture::TearDown();
    }
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    // The open ad comes only once the first-game tutorial is done; the board does not sink.
    void Arrange(eng::PrefStore& p) override {
        p.SetInt("COURSE", 1);
        StillBoard(p);
    }
    void ArrangeAds(LocalAdNetwork& net) override { net.SetSwitch(true); }

    // One game frame, drawn as the window draws it; the areas drawn again.
    const std::vector<SDL_Rect>& Step() {
        Frames(1);
        out_->DrawChanges(engine().scene());
        return out_->areas();
    }
    // Whether the output rectangle `r` lies on the node `n` (its centre on the node, and no
    // bigger than the node's rectangle and the pixel of filtering on each side).
    bool OnNode(const SDL_Rect& r, const eng::Node& n) {
        const auto& box = out_->drawer()->letterbox();
        const eng::Vec2 centre = box.ToDesign(r.x + r.w / 2.0f, r.y + r.h / 2.0f);
        const eng::Vec2 size = n.size();
        return n.ContainsWorldPoint(engine().scene().ScreenToWorld(centre)) &&
               r.w <= size.x * box.scale + 4 && r.h <= size.y * box.scale + 4;
    }

    static std::string Describe(const std::vector<SDL_Rect>& areas) {
        std::string s;
        for (const SDL_Rect& r : areas)
            s += " " + std::to_string(r.w) + "x" + std::to_string(r.h) + " at " +
                 std::to_string(r.x) + "," + std::to_string(r.y);
        return s;
    }

    std::unique_ptr<eng::sdl::SoftwareRenderer> out_;
};

TEST_F(StillScreen, TheOpenAdsCountdownRedrawsOnlyItsDigitAndAClosedAdLeavesNothingToDraw) {
    FinishStartUp();
    out_->Draw(engine().scene());
    for (int i = 0; i < 300 && adNetwork().surface() != LocalAdNetwork::Surface::Interstitial; ++i)
        Step();
    ASSERT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::Interstitial) << "no open ad";
    eng::Node* timer = engine().scene().root().Find("AdScreen/Interstitial/Timer");
    ASSERT_TRUE(timer);
    const eng::Text* digit = timer->GetComponent<eng::Text>();
    ASSERT_TRUE(digit);

    // The frame the ad came in is drawn whole; then only the countdown's digit changes, once
    // a second, until the close button takes its place.
    Step();
    std::string shown = digit->text();
    int ticks = 0;
    for (int i = 0; i < 150 && !adNetwork().canClose(); ++i) {
        const auto& areas = Step();
        if (!timer->activeSelf()) break;
        if (digit->text() == shown) {
            EXPECT_TRUE(areas.empty()) << "frame " << i << " redrew " << Describe(areas)
                                       << " with the countdown at " << shown;
            continue;
        }
        shown = digit->text();
        ++ticks;
        ASSERT_EQ(areas.size(), 1u) << "the countdown at " << shown;
        EXPECT_TRUE(OnNode(areas[0], *timer))
            << "the countdown at " << shown << " redrew " << areas[0].x << "," << areas[0].y << " "
            << areas[0].w << "x" << areas[0].h;
    }
    EXPECT_EQ(ticks, 2) << "3, 2, 1";
    for (int i = 0; i < 5; ++i) Step();
    ASSERT_TRUE(adNetwork().canClose());
    EXPECT_TRUE(Step().empty()) << "the ad at rest, its close button shown";

    ASSERT_TRUE(Click("Interstitial/AdClose"));
    ASSERT_TRUE(Click("ClassicButton"));
    for (int i = 0; i < 120 && (AnyPanelMoving() || State() != GameState::StartWait); ++i)
        Frames(1);
    ASSERT_EQ(State(), GameState::StartWait);
    // The first shot ends the start prompt's pulse; then the board stands still.
    Press(ColumnX(2), kAimY);
    Frames(1);
    Release(ColumnX(2), kAimY);
    for (int i = 0; i < 300 && State() != GameState::Handle; ++i) Frames(1);
    ASSERT_EQ(State(), GameState::Handle);
    Frames(30);
    ASSERT_TRUE(adNetwork().bannerShown()) << "the banner sits at the bottom";
    Step();
    for (int i = 0; i < 90; ++i) {
        const auto& areas = Step();
        ASSERT_TRUE(areas.empty())
            << "frame " << i << " of a still board redrew " << Describe(areas);
    }
}

}  // namespace
