// Drawing time of a full board frame with the software renderer: the background, the board,
// 35 numbered bricks, a dozen texts and a few score popups, redrawn every iteration; and the
// same board with a panel fading in over it, which is what every frame of a panel's
// transition draws (the whole frame, the panel at a new opacity each time).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"

namespace {

struct Board {
    std::unique_ptr<eng::Engine> engine;
    eng::Text* score = nullptr;
    eng::OpacityGroup* panel = nullptr;

    Board() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        engine = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>());
        eng::Scene& s = engine->scene();
        auto image = [&](const char* name, eng::Vec2 pos, eng::Vec2 size, const std::string& sprite,
                         eng::Node* parent = nullptr) {
            eng::Node* n = s.CreateNode(name, parent);
            n->SetLocalPosition({pos.x, pos.y, 0});
            n->SetSize(size);
            n->AddComponent<eng::Image>()->SetSprite(engine->resources().LoadSprite(sprite));
            return n;
        };
        auto text = [&](const char* name, eng::Vec2 pos, const std::string& t, int size,
                        eng::Node* parent = nullptr) {
            eng::Node* n = s.CreateNode(name, parent);
            n->SetLocalPosition({pos.x, pos.y, 0});
            n->SetSize({300, 60});
            auto* txt = n->AddComponent<eng::Text>();
            txt->SetText(t);
            txt->SetFontSize(size);
            txt->SetColor({0.29f, 0.2f, 0.09f, 1});
            return txt;
        };
        image("Background", {0, 0}, {640, 1136}, "UI/Crop/Background");
        eng::Node* board = image("Board", {0, 60}, {540, 880}, "UI/Crop/BoardBg");
        const char* numbers[] = {"2",   "4",   "8",    "16",   "32",   "64",  "128",
                                 "256", "512", "1024", "2048", "4096", "8192"};
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 7; ++row)
                image("Brick", {-210.0f + 105 * col, 380.0f - 105 * row}, {101, 101},
                      std::string("UI/Crop/") + numbers[(col * 7 + row) % 13], board);
        image("FailLine", {0, -300}, {540, 12}, "UI/Crop/FailLine");
        image("Next", {0, -375}, {101, 101}, "UI/Crop/64");
        score = text("Score", {0, 520}, "2048", 48);
        text("Best", {0, 470}, "Best 8192", 28);
        text("Coins", {-200, 520}, "1280", 34);
        text("Level", {200, 520}, "Level 12", 28);
        text("NextLabel", {-180, -375}, "Next", 28);
        text("Hint", {0, -462}, "合并 Merge the bricks!", 32);
        text("Time", {200, 470}, "01:25", 28);
        text("Mission", {0, 420}, "Make 3 x 256", 26);
        text("Combo", {0, -420}, "Combo x3", 30);
        text("Speed", {-200, 470}, "Speed up!", 26);
        text("Tip", {0, -520}, "Tap a column to shoot", 24);
        text("Version", {250, -550}, "v1.0", 18);
        const char* popups[] = {"+16", "+64", "+256", "+1024"};
        for (int i = 0; i < 4; ++i) {
            eng::Text* p = text("Popup", {-150.0f + 100 * i, 100.0f + 40 * i}, popups[i], 40);
            p->SetBold(true);
            p->node()->SetLocalScale(1.0f + 0.1f * i);
            p->SetAlpha(1.0f - 0.2f * i);
        }
    }

    // A panel built like the game's, in the middle of its transition: a full-screen dimming, the
    // panel's body, a ribbon with a title, a few lines of text and three buttons with
    // labels, all under one opacity group.
    void AddPanel() {
        eng::Scene& s = engine->scene();
        eng::Node* root = s.CreateNode("Panel");
        root->SetSize({640, 1136});
        panel = root->AddComponent<eng::OpacityGroup>();
        eng::Node* dim = s.CreateNode("Dim", root);
        dim->SetSize({640, 1136});
        dim->AddComponent<eng::Image>()->SetColor({0, 0, 0, 0.6f});
        auto image = [&](const char* name, eng::Vec2 pos, eng::Vec2 size, const char* sprite) {
            eng::Node* n = s.CreateNode(name, root);
            n->SetLocalPosition({pos.x, pos.y, 0});
            n->SetSize(size);
            n->AddComponent<eng::Image>()->SetSprite(engine->resources().LoadSprite(sprite));
            return n;
        };
        auto text = [&](const char* name, eng::Vec2 pos, const char* t, int size) {
            eng::Node* n = s.CreateNode(name, root);
            n->SetLocalPosition({pos.x, pos.y, 0});
            n->SetSize({480, 60});
            auto* txt = n->AddComponent<eng::Text>();
            txt->SetText(t);
            txt->SetFontSize(size);
            txt->SetColor({0.29f, 0.2f, 0.09f, 1});
        };
        image("Body", {0, 0}, {560, 700}, "UI/Crop/PanelBg");
        image("Ribbon", {0, 330}, {480, 110}, "UI/Crop/Ribbon");
        text("Title", {0, 335}, "Game Over", 44);
        text("Score", {0, 180}, "Score 12480", 40);
        text("Best", {0, 120}, "Best 20480", 32);
        text("Coins", {0, 60}, "+ 35 coins", 32);
        const char* labels[] = {"Restart", "Home", "Share"};
        for (int i = 0; i < 3; ++i) {
            image("Button", {0, -60.0f - 110 * i}, {300, 96}, "UI/Crop/ButtonWide");
            text("Label", {0, -60.0f - 110 * i}, labels[i], 34);
        }
    }
};

// The window's budget for prepared copies and the backdrop, from the same variable, for
// weighing memory against drawing time.
void BudgetFromEnvironment(eng::sdl::SoftwareRenderer& r) {
    if (const char* mib = std::getenv("PLINKORO_CACHE_MIB"))
        r.drawer()->SetCacheBudget(int64_t{std::clamp(std::atoi(mib), 0, 1024)} << 20);
}

void DrawBoard(benchmark::State& state, int width, int height, bool countScore) {
    Board b;
    eng::sdl::SoftwareRenderer r(width, height);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BudgetFromEnvironment(r);
    r.Draw(b.engine->scene());  // loads the pictures and renders the texts once
    int n = 0;
    for (auto _ : state) {
        if (countScore) b.score->SetText(std::to_string(2048 + n++));
        r.Draw(b.engine->scene());
    }
    state.counters["cache_MiB"] = static_cast<double>(r.drawer()->peakCacheBytes()) / (1 << 20);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

// Every frame of a fade is a whole frame with the panel at a new opacity; at 30 frames a
// second, the share of one core the transition takes is 30 times the frame's time.
void BM_PanelFadingOverBoard1080(benchmark::State& state) {
    Board b;
    b.AddPanel();
    eng::sdl::SoftwareRenderer r(1080, 1920);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    BudgetFromEnvironment(r);
    r.Draw(b.engine->scene());
    int n = 0;
    for (auto _ : state) {
        b.panel->SetAlpha(0.1f + 0.9f * static_cast<float>(n++ % 9) / 9);
        r.Draw(b.engine->scene());
    }
    // 30 x seconds per frame: iterations / 30, as a rate, inverted.
    state.counters["core_at_30fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 30,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cache_MiB"] = static_cast<double>(r.drawer()->peakCacheBytes()) / (1 << 20);
    state.SetLabel("1080x1920");
}
BENCHMARK(BM_PanelFadingOverBoard1080)->Unit(benchmark::kMillisecond);

void BM_BoardFrame1080(benchmark::State& s) {
    DrawBoard(s, 1080, 1920, false);
}
void BM_BoardFrame640(benchmark::State& s) {
    DrawBoard(s, 640, 1136, false);
}
// The score counting up renders one new text every frame.
void BM_BoardFrame1080CountingScore(benchmark::State& s) {
    DrawBoard(s, 1080, 1920, true);
}

// A classic board sinks toward the fail line a little at a time while it is played: the
// frame that moves it changes every brick, well over half of the output, and is drawn (and
// would be sent) in its part only, as the window does.
void BM_BoardSinking1080(benchmark::State& state) {
    Board b;
    eng::sdl::SoftwareRenderer r(1080, 1920);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    eng::Node* board = b.engine->scene().Find("Board");
    r.Draw(b.engine->scene());
    int n = 0;
    int64_t changed = 0;
    for (auto _ : state) {
        board->SetLocalPosition({0, 60.0f - static_cast<float>(n++ % 20), 0});
        r.DrawChanges(b.engine->scene());
        for (const SDL_Rect& a : r.areas()) changed += int64_t{a.w} * a.h;
    }
    state.counters["changed"] = static_cast<double>(changed) /
                                static_cast<double>(std::max<int64_t>(1, state.iterations())) /
                                (1080.0 * 1920.0);
    state.SetLabel("1080x1920");
}
BENCHMARK(BM_BoardSinking1080)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BoardFrame1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame640)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardFrame1080CountingScore)->Unit(benchmark::kMillisecond);

}  // namespace
