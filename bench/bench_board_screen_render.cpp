// The real board screen, one game frame plus its drawing with the software renderer, at the
// default window size (450 x 800) and at 1080 x 1920. "Still" is a new classic game waiting
// for its first shot (only the waiting prompt pulses); "playing" shoots into a sinking board
// every second, so bricks fly, merge and rise as popups. The "core" counter is the share of
// one core that 30 such frames a second take: the budget is 2 % still and 8 % playing.
// Each frame is drawn whole, or, in the "Changes" runs, as the window draws it: only the
// areas that changed since the frame before.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/HeadlessGameEngine.h"
#include "board/GamePlayManager.h"
#include "board/Next.h"
#include "engine/Engine.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"

namespace {

struct Game : bench_support::HeadlessGameEngine {
    Game() {
        // Real play: the local ad network off (its open ad would come over the board and
        // take the shots) and no milestone panel stopping the game.
        engine->prefs().SetInt("ADNETWORK", 0);
        engine->prefs().SetInt("C_ISOPENACHIEVE", 2);
        GameScene::Build(*engine);
        // Past the loading screen, then the game started as the home panel's button starts
        // it (a game set up before the loading screen ends is paused by the resume prompt).
        for (int i = 0; i < 300 && !GameManager::Instance()->m_Resume; ++i) engine->Step();
        auto* data = GameDataManager::Instance();
        if (!data->Course()) data->CompleteCourse();
        GameManager::Instance()->GameStart(0);
        auto* play = GamePlayManager::Instance();
        for (int i = 0; i < 200 && play->State() != GameState::StartWait; ++i) engine->Step();
    }

    // A tap over a column, as the player gives it: press, one frame, release.
    void Shoot(int column, int frame) {
        const eng::Vec2 at{320.0f + (column - 2) * 105.0f, 340};
        if (frame % 30 == 0) backend->Press(at);
        if (frame % 30 == 1) backend->Release(at);
    }
};

void Frames(benchmark::State& state, int width, int height, bool playing, bool changes = false) {
    auto g = std::make_unique<Game>();
    eng::sdl::SoftwareRenderer r(width, height);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    r.Draw(g->engine->scene());  // pictures and texts are loaded once
    int frame = 0;
    for (auto _ : state) {
        if (playing) g->Shoot(frame / 30 % 5, frame);
        g->engine->Step();
        if (changes)
            r.DrawChanges(g->engine->scene());
        else
            r.Draw(g->engine->scene());
        ++frame;
        // A lost game starts again, so the board never stands still.
        if (playing && GamePlayManager::Instance()->State() == GameState::ContinueWait) {
            state.PauseTiming();
            g.reset();
            g = std::make_unique<Game>();
            r.Draw(g->engine->scene());
            state.ResumeTiming();
        }
    }
    // Seconds per frame times 30 frames: the share of a core (0.02 is 2 %).
    state.counters["core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 30.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

void BM_BoardScreenStill450(benchmark::State& s) {
    Frames(s, 450, 800, false);
}
void BM_BoardScreenStill1080(benchmark::State& s) {
    Frames(s, 1080, 1920, false);
}
void BM_BoardScreenPlaying450(benchmark::State& s) {
    Frames(s, 450, 800, true);
}
void BM_BoardScreenPlaying1080(benchmark::State& s) {
    Frames(s, 1080, 1920, true);
}
void BM_BoardScreenStill1080Changes(benchmark::State& s) {
    Frames(s, 1080, 1920, false, true);
}
void BM_BoardScreenPlaying1080Changes(benchmark::State& s) {
    Frames(s, 1080, 1920, true, true);
}

BENCHMARK(BM_BoardScreenStill450)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScreenStill1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScreenPlaying450)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScreenPlaying1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScreenStill1080Changes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScreenPlaying1080Changes)->Unit(benchmark::kMillisecond);

}  // namespace
