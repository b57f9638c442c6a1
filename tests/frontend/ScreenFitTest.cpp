// The game in windows of other shapes than its design canvas, on SDL's dummy video driver:
// the whole canvas shows, scaled alike across and up (letterboxed, nothing cropped and no
// brick squashed), and a press lands on the button drawn under it.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "ads/LocalAdNetwork.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SdlBackend.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "screens/GameUIManager.h"
#include "tests/render/RenderFixture.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name << " " << s.width << "x" << s.height;
}

class ScreenFit : public ::testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        eng::sdl::WindowOptions o;
        o.title = "test";
        o.width = GetParam().width;
        o.height = GetParam().height;
        o.sizeGiven = true;
        auto b = eng::sdl::SdlBackend::Create(o);
        if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
        window_ = b.get();
        eng::EngineConfig config;
        config.resourceRoots = {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
        config.platform = std::make_unique<eng::RecordingPlatform>();
        engine_ = std::make_unique<eng::Engine>(std::move(b), std::move(config));
        engine_->SetTargetFrameRate(30);
        const GameScene::Handles h = GameScene::Create(*engine_);
        // No ad over the home panel: the press is meant for its button.
        if (LocalAdNetwork* net = LocalAdNetwork::Instance()) net->SetSwitch(false);
        engine_->prefs().SetInt("COURSE", 1);
        GameScene::StartUp(*engine_, h);
        // The loading screen, then the home panel at rest.
        for (int i = 0; i < 300 && !GameManager::Instance()->m_Resume; ++i) Frames(1);
        Frames(60);
    }
    void TearDown() override { engine_.reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_->Step(1.0f / 30);
    }
    void Mouse(Uint32 type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(std::lround(x));
        e.button.y = static_cast<int>(std::lround(y));
        SDL_PushEvent(&e);
    }

    std::unique_ptr<eng::Engine> engine_;
    eng::sdl::SdlBackend* window_ = nullptr;
};

TEST_P(ScreenFit, TheWholeCanvasShowsAndAPressLandsOnTheButtonUnderIt) {
    const Shape& s = GetParam();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    ASSERT_EQ(w, s.width);
    ASSERT_EQ(h, s.height);
    const auto box = eng::sdl::Letterbox::Fit({640, 1136}, w, h);
    // One scale for both axes; the canvas inside the window, filling it one way.
    EXPECT_LE(box.width, w + 0.5f);
    EXPECT_LE(box.height, h + 0.5f);
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_TRUE(std::fabs(box.width - w) < 1 || std::fabs(box.height - h) < 1);
    EXPECT_NEAR(box.width / box.height, 640.0f / 1136, 0.01f);

    ASSERT_TRUE(GameUIManager::Instance()->IsUIState(EUIWindow::Home));
    eng::Node* button = engine_->scene().root().FindDeep("ClassicButton");
    ASSERT_NE(button, nullptr);
    const eng::Vec3 world = button->worldPosition();
    const eng::Vec2 screen = engine_->scene().WorldToScreen({world.x, world.y});
    const float px = box.x + screen.x * box.scale;
    const float py = box.y + (1136 - screen.y) * box.scale;
    // A press on the bar beside the canvas reaches no button.
    if (box.x >= 2) {
        Mouse(SDL_MOUSEBUTTONDOWN, box.x / 2, py);
        Frames(1);
        Mouse(SDL_MOUSEBUTTONUP, box.x / 2, py);
        Frames(10);
        EXPECT_TRUE(GameUIManager::Instance()->IsUIState(EUIWindow::Home));
    }
    Mouse(SDL_MOUSEBUTTONDOWN, px, py);
    Frames(1);
    Mouse(SDL_MOUSEBUTTONUP, px, py);
    Frames(90);
    EXPECT_FALSE(GameUIManager::Instance()->IsUIState(EUIWindow::Home)) << "the press missed";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ScreenFit,
    ::testing::Values(Shape{"design 9:16", 450, 800}, Shape{"9:16 large", 1080, 1920},
                      Shape{"3:4", 600, 800}, Shape{"9:21", 450, 1050},
                      Shape{"4:3 landscape", 800, 600}, Shape{"16:9 landscape", 1280, 720}),
    [](const auto& info) {
        return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

}  // namespace
