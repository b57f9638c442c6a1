// The window draws only what changed since its last frame. Whatever a game does, the
// output must then hold exactly what drawing the whole frame would: checked pixel for
// pixel on every frame of real play, against a second renderer that draws everything.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "tests/support/GameFixture.h"

namespace {

// The output sizes and how the full-screen background is drawn into changed areas.
struct Output {
    const char* what;
    int width, height;
    int64_t mostPrescaled, cacheBudget;  // 0: the drawer's own
};

const Output kOutputs[] = {
    // Too big to keep pre-scaled, as at 1080 x 1920 with a smaller budget: filtered anew
    // into every changed area.
    {"Filtered", 540, 960, 100000, 0},
    // Enlarged and too big for the budget at its drawn size, kept scaled across only: mixed
    // down into every changed area.
    {"ScaledAcross", 760, 1350, 0, int64_t{15} << 19},
};

class PartialRedraw : public GameFixture, public ::testing::WithParamInterface<Output> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        GameFixture::SetUp();
        width_ = GetParam().width;
        height_ = GetParam().height;
        partial_ = std::make_unique<eng::sdl::SoftwareRenderer>(width_, height_);
        whole_ = std::make_unique<eng::sdl::SoftwareRenderer>(width_, height_);
        ASSERT_TRUE(partial_->ok() && whole_->ok());
        for (auto* r : {partial_.get(), whole_.get()}) {
            if (GetParam().mostPrescaled)
                r->drawer()->SetMostPrescaledPixels(GetParam().mostPrescaled);
            if (GetParam().cacheBudget) r->drawer()->SetCacheBudget(GetParam().cacheBudget);
        }
        // The reference lays every command of every frame: no backdrop under a moving top.
        whole_->drawer()->UseBackdrop(false);
    }
    void TearDown() override {
        partial_.reset();
        whole_.reset();
        GameFixture::TearDown();
    }
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }

    // One frame of the game, drawn both ways; the first pixel that differs, if any.
    ::testing::AssertionResult StepAndCompare() {
        Frames(1);
        if (partial_->DrawChanges(engine().scene())) {
            ++drawn_;
            int64_t changed = 0;
            for (const SDL_Rect& r : partial_->areas()) changed += int64_t{r.w} * r.h;
            if (changed < int64_t{width_} * height_ && changed * 2 > int64_t{width_} * height_)
                ++mostlyChanged_;
        }
        whole_->Draw(engine().scene());
        SDL_Surface* a = partial_->surface();
        SDL_Surface* b = whole_->surface();
        for (int y = 0; y < height_; ++y) {
            const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
            const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
            if (std::memcmp(ra, rb, static_cast<size_t>(width_) * 4) == 0) continue;
            for (int x = 0; x < width_; ++x)
                if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
        return ::testing::AssertionSuccess();
    }

    // Where the shown button `name` is, on screen.
    eng::Vec2 ButtonAt(const std::string& name) {
        eng::Vec2 at;
        EXPECT_TRUE(eng::FindShownButton(engine().scene(), name, at)) << name;
        return at;
    }

    std::unique_ptr<eng::sdl::SoftwareRenderer> partial_, whole_;
    int drawn_ = 0;
    int mostlyChanged_ = 0;  // frames drawn in parts that cover most of the output
    int width_ = 0, height_ = 0;
};

TEST_P(PartialRedraw, EveryFrameOfPlayLooksAsIfDrawnWhole) {
    StartClassic();
    // Shots with merges, score popups, the flying brick and the sinking board; then the
    // board left alone, which must cost (almost) no drawing.
    const int shots[][2] = {{2, 4}, {2, 4}, {1, 8}, {3, 8}, {2, 16}, {0, 2}, {4, 2}, {2, 2}};
    int frame = 0;
    for (const auto& s : shots) {
        play().NextDisplay()->Init(play().NextDisplay()->Index(), s[1]);
        Press(ColumnX(s[0]), kAimY);
        ASSERT_TRUE(StepAndCompare()) << "frame " << frame++;
        Release(ColumnX(s[0]), kAimY);
        // The flight, the merges and the closing-up, then a little of the board at rest.
        for (int rest = 0; rest < 10; ++frame) {
            ASSERT_TRUE(StepAndCompare()) << "frame " << frame;
            const GameState st = State();
            rest = st == GameState::Tween || st == GameState::Check ? 0 : rest + 1;
            ASSERT_LT(frame, 3000);
        }
    }
    // The board sinking moves every brick: over half the output, drawn in its part all the
    // same, the rest of the screen left as it stood.
    EXPECT_GT(mostlyChanged_, 0) << "a frame that changes most of the output was drawn whole";
    const int before = drawn_;
    for (int i = 0; i < 90; ++i, ++frame) ASSERT_TRUE(StepAndCompare()) << "frame " << frame;
    EXPECT_LT(drawn_ - before, 90) << "a board at rest is not redrawn every frame";
    if (GetParam().cacheBudget) {
        // The background's copy scaled across (its own height, the output's width) was kept.
        EXPECT_GE(partial_->drawer()->peakCacheBytes(), int64_t{width_} * 1136 * 4);
    }
}

TEST_P(PartialRedraw, APanelComingAndGoingOverTheBoardLooksAsIfDrawnWhole) {
    StartClassic();
    for (int s = 0; s < 3; ++s) {
        Press(ColumnX(s), kAimY);
        Frames(1);
        Release(ColumnX(s), kAimY);
        for (int i = 0; i < 300 && State() != GameState::Handle; ++i) Frames(1);
    }
    ASSERT_TRUE(StepAndCompare());
    // The pause panel slides and fades in over the board, then out again: every frame of it
    // is drawn whole, the board under it from the backdrop once it has stood still.
    const eng::Vec2 pause = ButtonAt("PauseButton");
    backend().Press(pause);
    ASSERT_TRUE(StepAndCompare());
    backend().Release(pause);
    bool backdrop = false;
    int frame = 0;
    for (; frame < 20 || AnyPanelMoving(); ++frame) {
        ASSERT_TRUE(StepAndCompare()) << "opening, frame " << frame;
        backdrop = backdrop || partial_->drawer()->hasBackdrop();
        ASSERT_LT(frame, 200);
    }
    EXPECT_TRUE(backdrop) << "the board under the moving panel was laid anew every frame";
    const eng::Vec2 go = ButtonAt("ContinueButton");
    backend().Press(go);
    ASSERT_TRUE(StepAndCompare());
    backend().Release(go);
    for (frame = 0; frame < 20 || AnyPanelMoving(); ++frame) {
        ASSERT_TRUE(StepAndCompare()) << "closing, frame " << frame;
        ASSERT_LT(frame, 200);
    }
    // Play goes on under what the backdrop held.
    Press(ColumnX(4), kAimY);
    ASSERT_TRUE(StepAndCompare());
    Release(ColumnX(4), kAimY);
    for (frame = 0; frame < 60; ++frame)
        ASSERT_TRUE(StepAndCompare()) << "playing, frame " << frame;
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, PartialRedraw, ::testing::ValuesIn(kOutputs),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
