// The level list while it scrolls: its 100 cells on four pages, dragged a page's width to
// the side over 20 frames, let go, left to snap for 10 frames, then dragged back, one game
// frame plus its drawing with the software renderer at 1080 x 1920. The "core" counter is
// the share of one core that 30 such frames a second take. Each frame is drawn whole, or, in
// the "Changes" run, as the window draws it: only the areas that changed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/HeadlessGameEngine.h"
#include "engine/Engine.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "screens/GameShow.h"
#include "screens/GameUIManager.h"

namespace {

struct List : bench_support::HeadlessGameEngine {
    List() {
        const GameScene::Handles h = GameScene::Create(*engine);
        // A player on level 26 of 30 playable ones: the list opens on its second page.
        engine->prefs().SetInt("COURSE", 1);
        engine->prefs().SetInt("GAMELEVEL", 26);
        engine->prefs().SetInt("C_HARDUNLOCK", 30);
        // Without the ad network: the open ad would lie over the list and take the drags.
        engine->prefs().SetInt("ADNETWORK", 0);
        GameScene::StartUp(*engine, h);
        for (int i = 0; i < 300 && !GameManager::Instance()->m_Resume; ++i) engine->Step();
        GameUIManager::Instance()->OnClickOpenLevelSelect();
        for (int i = 0; i < 90; ++i) engine->Step();
    }

    // Frame `f` of a 60-frame cycle: a drag to the left, the snap, a drag back, the snap.
    void Scroll(int f) {
        const int k = f % 60, stroke = k % 30;
        const float dir = k < 30 ? -1.f : 1.f;
        const float x0 = 320 - dir * 150;
        if (stroke == 0) backend->Press({x0, 628});
        if (stroke > 0 && stroke <= 20) backend->Move({x0 + dir * 15.f * stroke, 628});
        if (stroke == 20) backend->Release({x0 + dir * 300, 628});
    }
};

void Frames(benchmark::State& state, bool changes) {
    auto list = std::make_unique<List>();
    eng::sdl::SoftwareRenderer r(1080, 1920);
    if (!r.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    r.Draw(list->engine->scene());  // pictures and texts are loaded once
    int frame = 0;
    for (auto _ : state) {
        list->Scroll(frame++);
        list->engine->Step();
        if (changes)
            r.DrawChanges(list->engine->scene());
        else
            r.Draw(list->engine->scene());
    }
    // Seconds per frame times 30 frames: the share of a core (0.02 is 2 %).
    state.counters["core"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 30.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("1080x1920");
}

void BM_LevelListScrolling1080(benchmark::State& s) {
    Frames(s, false);
}
void BM_LevelListScrolling1080Changes(benchmark::State& s) {
    Frames(s, true);
}

BENCHMARK(BM_LevelListScrolling1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelListScrolling1080Changes)->Unit(benchmark::kMillisecond);

}  // namespace
