// The cost of the board's work: one resolution pass on a crowded board, and one ordinary
// frame of play (state Handle) through the whole engine.
#include <benchmark/benchmark.h>

#include <memory>

#include "board/GamePlayManager.h"
#include "board/MergeRules.h"
#include "board/Next.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"

namespace {

// Five columns of twelve, with many equal neighbours: a checker of 2s and 4s broken by runs,
// so the pass sees pairs, lines, blocks with rings, and several groups per number.
MergeRules::Board CrowdedBoard() {
    MergeRules::Board b;
    const int pattern[12] = {2, 2, 4, 4, 2, 8, 8, 2, 4, 2, 2, 16};
    for (int c = 0; c < MergeRules::kColumnCount; ++c)
        for (int i = 0; i < 12; ++i) b[c].push_back(pattern[(i + c * 3) % 12] * (c == 2 ? 2 : 1));
    return b;
}

void BM_ResolvePassCrowded(benchmark::State& state) {
    const MergeRules::Board board = CrowdedBoard();
    MergeRules::PassPlan plan;
    MergeRules::ResolvePass(board, 2, plan);  // warm the buffers
    for (auto _ : state) {
        MergeRules::ResolvePass(board, 2, plan);
        benchmark::DoNotOptimize(plan.centres);
    }
    state.counters["changed"] = static_cast<double>(plan.changeList.size());
    state.counters["centres"] = plan.centres;
}
BENCHMARK(BM_ResolvePassCrowded);

void BM_ResolvePassAllEqual(benchmark::State& state) {
    MergeRules::Board board;
    for (auto& col : board) col.assign(12, 2);
    MergeRules::PassPlan plan;
    MergeRules::ResolvePass(board, 2, plan);
    for (auto _ : state) {
        MergeRules::ResolvePass(board, 2, plan);
        benchmark::DoNotOptimize(plan.centres);
    }
}
BENCHMARK(BM_ResolvePassAllEqual);

// A classic game waiting for the player's next shot on a board of 20 bricks.
struct HandleGame {
    HandleGame() {
        eng::log::SetMinLevel(eng::log::Level::Error);
        auto b = std::make_unique<eng::HeadlessBackend>();
        backend = b.get();
        engine = std::make_unique<eng::Engine>(std::move(b));
        handles = GameScene::Create(*engine);
        engine->prefs().SetInt("COURSE", 1);
        engine->prefs().SetFloat("DOWNSPEED", 0);  // a still board: the frame stays ordinary
        const char* columns[] = {"2:4:8:16", "4:8:16:32", "8:16:32:64", "16:32:64:128",
                                 "32:64:128:256"};
        for (int c = 0; c < 5; ++c) engine->prefs().SetString(std::to_string(c), columns[c]);
        engine->prefs().SetInt("BRICKCOUNT", 20);
        GameScene::StartUp(*engine, handles);
        auto* play = GamePlayManager::Instance();
        play->Show();
        play->GameStartForWait();
        play->GameStateToHandle();
        for (int i = 0; i < 30; ++i) engine->Step();
    }
    std::unique_ptr<eng::Engine> engine;
    eng::HeadlessBackend* backend = nullptr;
    GameScene::Handles handles;
};

void BM_HandleFrameEngineStep(benchmark::State& state) {
    HandleGame g;
    for (auto _ : state) g.engine->Step();
    if (GamePlayManager::Instance()->State() != GameState::Handle)
        state.SkipWithError("left Handle");
}
BENCHMARK(BM_HandleFrameEngineStep);

void BM_HandleFramePlayUpdate(benchmark::State& state) {
    HandleGame g;
    auto* play = GamePlayManager::Instance();
    for (auto _ : state) play->Update(1.0f / 30);
    if (play->State() != GameState::Handle) state.SkipWithError("left Handle");
}
BENCHMARK(BM_HandleFramePlayUpdate);

}  // namespace
