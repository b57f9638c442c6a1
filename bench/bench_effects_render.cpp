// The busiest moment of the board's effects: one shot that sets off a chain of six merges
// (4+4, 8+8, ... 128+128), each with its burst, its shake and the score popup, drawn at
// 1080 x 1920 with the software renderer as the window draws it (only what changed). One
// iteration is one frame of the chain, game frame and drawing; "core" is the share of one
// core that 30 such frames a second take, "worst" the slowest frame in milliseconds. The
// "NoEffects" run is the same chain with the effects' layout emptied, for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;

// A data folder whose effects layout has no effects.
fs::path NoEffectsData() {
    const fs::path dir = fs::temp_directory_path() / "plk-bench-noeffects";
    fs::create_directories(dir / "layouts");
    std::ofstream(dir / "layouts/Effects.json") << R"({"name": "Effects"})";
    return dir;
}

// The effects' layout emptied for the chain without effects.
eng::EngineConfig Config(bool effects) {
    eng::EngineConfig config;
    if (!effects) config.resourceRoots = {NoEffectsData(), PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    return config;
}

struct Chain : bench_support::HeadlessGameEngine {
    explicit Chain(bool effects) : HeadlessGameEngine(Config(effects)) {
        // The local ad network off: its open ad would come over the board and take the
        // shots, and the frames measured would be an ad's.
        engine->prefs().SetInt("ADNETWORK", 0);
        GameScene::Build(*engine);
        for (int i = 0; i < 300 && !GameManager::Instance()->m_Resume; ++i) engine->Step();
        eng::PrefStore& p = engine->prefs();
        p.SetString("2", "128:64:32:16:8:4");
        p.SetInt("BRICKCOUNT", 6);
        p.SetFloat("DOWNSPEED", 0);
        auto* data = GameDataManager::Instance();
        data->Load();
        data->m_DownSpeedDef = 0;
        if (!data->Course()) data->CompleteCourse();
        GameManager::Instance()->GameStart(0);
        auto* play = GamePlayManager::Instance();
        for (int i = 0; i < 200 && play->State() != GameState::StartWait; ++i) engine->Step();
        play->NextDisplay()->Init(2, 4);
        const eng::Vec2 at{320.0f, 340};
        backend->Press(at);
        engine->Step();
        backend->Release(at);
    }
    bool Busy() const {
        const GameState s = GamePlayManager::Instance()->State();
        return s == GameState::Tween || s == GameState::Check;
    }
};

void ChainFrames(benchmark::State& state, bool effects) {
    auto c = std::make_unique<Chain>(effects);
    eng::sdl::SoftwareRenderer r(1080, 1920);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    r.Draw(c->engine->scene());
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        c->engine->Step();
        r.DrawChanges(c->engine->scene());
        worst = std::max(
            worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                       .count());
        // The chain has settled: the next shot sets off another.
        if (!c->Busy()) {
            state.PauseTiming();
            c.reset();
            c = std::make_unique<Chain>(effects);
            r.Draw(c->engine->scene());
            state.ResumeTiming();
        }
    }
    state.counters["core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 30.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst"] = worst;
}

void BM_SixMergeChain1080(benchmark::State& s) {
    ChainFrames(s, true);
}
void BM_SixMergeChain1080NoEffects(benchmark::State& s) {
    ChainFrames(s, false);
}

BENCHMARK(BM_SixMergeChain1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SixMergeChain1080NoEffects)->Unit(benchmark::kMillisecond);

}  // namespace
