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

constexpr int kWidth = 540, kHeight = 960;

class PartialRedraw : public GameFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        GameFixture::SetUp();
        partial_ = std::make_unique<eng::sdl::SoftwareRenderer>(kWidth, kHeight);
        whole_ = std::make_unique<eng::sdl::SoftwareRenderer>(kWidth, kHeight);
        ASSERT_TRUE(partial_->ok() && whole_->ok());
        // So the background is too big to keep pre-scaled, as at 1080 x 1920, and is
        // filtered anew into every changed area.
        for (auto* r : {partial_.get(), whole_.get()}) r->drawer()->SetMostPrescaledPixels(100000);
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
        if (partial_->DrawChanges(engine().scene())) ++drawn_;
        whole_->Draw(engine().scene());
        SDL_Surface* a = partial_->surface();
        SDL_Surface* b = whole_->surface();
        for (int y = 0; y < kHeight; ++y) {
            const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
            const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
            if (std::memcmp(ra, rb, static_cast<size_t>(kWidth) * 4) == 0) continue;
            for (int x = 0; x < kWidth; ++x)
                if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<eng::sdl::SoftwareRenderer> partial_, whole_;
    int drawn_ = 0;
};

TEST_F(PartialRedraw, EveryFrameOfPlayLooksAsIfDrawnWhole) {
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
    const int before = drawn_;
    for (int i = 0; i < 90; ++i, ++frame) ASSERT_TRUE(StepAndCompare()) << "frame " << frame;
    EXPECT_LT(drawn_ - before, 90) << "a board at rest is not redrawn every frame";
}

}  // namespace
