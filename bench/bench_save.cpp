// The cost of the save each settled shot makes: the game to be resumed written into the
// store and committed, on a board of 20 bricks, into a store file (the disk, as a player's
// game has it) and into a store in memory (the save's own work only).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board/GamePlayManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"

namespace {

struct SavedGame {
    explicit SavedGame(const std::string& prefsPath) {
        eng::log::SetMinLevel(eng::log::Level::Error);
        eng::EngineConfig config;
        config.prefsPath = prefsPath;
        engine = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(),
                                               std::move(config));
        handles = GameScene::Create(*engine);
        auto& p = engine->prefs();
        p.SetInt("COURSE", 1);
        const char* columns[] = {"2:4:8:16", "4:8:16:32", "8:16:32:64", "16:32:64:128",
                                 "32:64:128:256"};
        for (int c = 0; c < 5; ++c) p.SetString(std::to_string(c), columns[c]);
        p.SetInt("BRICKCOUNT", 20);
        GameScene::StartUp(*engine, handles);
        GamePlayManager::Instance()->GameStartForWait();
        for (int i = 0; i < 30; ++i) engine->Step();
    }
    std::unique_ptr<eng::Engine> engine;
    GameScene::Handles handles;
};

// `changedColumns` columns differ from what is stored, as after a shot and its merges; the
// score always does.
void SaveAndCommit(benchmark::State& state, const std::string& path) {
    SavedGame g(path);
    auto* data = GameDataManager::Instance();
    eng::PrefStore& p = g.engine->prefs();
    const int changed = static_cast<int>(state.range(0));
    int score = 1000;
    for (auto _ : state) {
        for (int c = 0; c < changed; ++c) p.SetString(std::to_string(c), "2");
        data->SaveDataForAppPause(++score);
        if (!p.Commit()) state.SkipWithError("commit failed");
    }
}

void BM_SettledShotSaveToFile(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "plinkoro-bench-save";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SaveAndCommit(state, (dir / "prefs.sqlite3").string());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SettledShotSaveToFile)->Arg(1)->Arg(5);

void BM_SettledShotSaveInMemory(benchmark::State& state) {
    SaveAndCommit(state, ":memory:");
}
BENCHMARK(BM_SettledShotSaveInMemory)->Arg(1)->Arg(5);

}  // namespace
