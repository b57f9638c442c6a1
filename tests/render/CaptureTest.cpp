// Screen captures of headless runs go through the software renderer into the writable folder.
#include <gtest/gtest.h>

#include "engine/Platform.h"
#include "engine/Resources.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "tests/render/RenderFixture.h"

namespace {

namespace fs = std::filesystem;
using render_test::LoadPicture;
using render_test::Near;

// Runs a headless engine with one full-screen red image and checks the picture file that a
// screenshot request leaves behind. Start must come first in each test, since it builds the engine
// and fills the pointers the tests use. Shoot then requests a capture, steps one frame and hands
// back the path and result given to the callback. Tests recolour the image between steps, so a
// stale frame shows up as the wrong colour.
class Capture : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void Start(bool withRenderer, bool drawOnCapture = false) {
        render_test::UseDummyDrivers();
        auto platform = std::make_unique<eng::RecordingPlatform>();
        // Taken before the move below empties the unique_ptr; the platform object itself stays at
        // the same address.
        platform_ = platform.get();
        eng::EngineConfig config;
        config.platform = std::move(platform);
        Open(std::move(config));
        if (withRenderer)
            backend().SetRenderer(eng::sdl::MakeSoftwareRenderer(640, 1136, drawOnCapture));
        screen_ = scene().CreateNode("Screen");
        screen_->SetSize({640, 1136});
        image_ = screen_->AddComponent<eng::Image>();
        image_->SetColor({1, 0, 0, 1});
    }

    // Asks for the game-over screenshot and runs the frame that writes it.
    bool Shoot(fs::path& written) {
        bool called = false, ok = false;
        engine().CaptureScreenshot("/Plinkoro-GameOver-Screen.png",
                                   [&](bool good, const fs::path& file) {
                                       // Writes to Shoot's locals by reference, so it has to run
                                       // before Shoot returns.
                                       called = true;
                                       ok = good;
                                       written = file;
                                   });
        engine().Step();
        EXPECT_TRUE(called);
        return ok;
    }

    eng::RecordingPlatform* platform_ = nullptr;
    eng::Node* screen_ = nullptr;
    eng::Image* image_ = nullptr;
};

TEST_F(Capture, WritesAPngOfTheScreenIntoTheWritableFolder) {
    Start(true);
    engine().Step();
    fs::path file;
    ASSERT_TRUE(Shoot(file));
    // The request began with a slash, but here it is left out: joining a path to an absolute one
    // would drop the folder.
    EXPECT_EQ(file, platform_->WritableDir() / "Plinkoro-GameOver-Screen.png");
    int w = 0, h = 0;
    ASSERT_TRUE(eng::ReadPngSize(file, w, h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1136);
    const auto png = LoadPicture(file);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.At(320, 568), {255, 0, 0, 255}, 1));
}

TEST_F(Capture, TheSecondCaptureReplacesTheFirst) {
    Start(true);
    fs::path file;
    ASSERT_TRUE(Shoot(file));
    image_->SetColor({0, 0, 1, 1});
    ASSERT_TRUE(Shoot(file));
    const auto png = LoadPicture(file);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.At(10, 10), {0, 0, 255, 255}, 1));
}

TEST_F(Capture, DrawingOnlyForCapturesShowsTheCurrentScene) {
    Start(true, /*drawOnCapture=*/true);
    for (int i = 0; i < 5; ++i) engine().Step();
    // Set after the last plain step, so a capture reusing an earlier frame would come out red.
    image_->SetColor({0, 1, 0, 1});
    fs::path file;
    ASSERT_TRUE(Shoot(file));
    const auto png = LoadPicture(file);
    ASSERT_TRUE(png.ok());
    EXPECT_TRUE(Near(png.At(320, 568), {0, 255, 0, 255}, 1));
}

TEST_F(Capture, WithoutARendererNothingIsWrittenAndTheCallerIsTold) {
    Start(false);
    fs::path file;
    // Shoot also checks that the callback ran, so silence does not pass as a reported failure.
    EXPECT_FALSE(Shoot(file));
    EXPECT_FALSE(fs::exists(platform_->WritableDir() / "Plinkoro-GameOver-Screen.png"));
}

}  // namespace
