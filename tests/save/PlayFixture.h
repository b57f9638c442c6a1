#pragma once
// The whole game, headless, on a real SQLite store file: the scene as the program builds it,
// games started as the controller starts them, shots through scripted pointer input at 30
// frames per second. Reopen() commits, throws the engine away and builds a new one on the
// same file, which is what a new run of the program sees.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/ItemManager.h"
#include "board/MoneyManager.h"
#include "board/Next.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "flow/GameScene.h"
#include "save/GameDataManager.h"

class PlayFixture : public ::testing::Test {
protected:
    using Columns = std::map<int, std::vector<int>>;

    void SetUp() override {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("plinkoro-play-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "prefs.sqlite";
        eng::log::SetSink([this](eng::log::Level level, std::string_view line) {
            if (level != eng::log::Level::Info) warnings.emplace_back(line);
        });
        Open();
    }
    void TearDown() override {
        engine_.reset();
        eng::log::SetSink({});
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Open() {
        eng::EngineConfig config;
        config.seed = seed;
        config.prefsPath = file_.string();
        auto platform = std::make_unique<eng::RecordingPlatform>(dir_);
        platform->now = {2026, 12, 22, 12, 0, 0, 356};
        config.platform = std::move(platform);
        auto backend = std::make_unique<eng::HeadlessBackend>();
        backend_ = backend.get();
        engine_ = std::make_unique<eng::Engine>(std::move(backend), std::move(config));
        GameScene::Build(*engine_);
    }
    // Commits this run's writes (the engine commits at the end of a frame), then a new run.
    void Reopen() {
        engine_->Step();
        engine_.reset();
        Open();
    }
    // Raw keys as an earlier run left them, then a run that loads them.
    template <class F>
    void StoreThenReopen(F&& write) {
        write(prefs());
        Reopen();
    }
    // The board an interrupted game left behind.
    void StoreBoard(const Columns& columns, float downValue = 0) {
        StoreThenReopen([&](eng::PrefStore& p) {
            int count = 0;
            for (const auto& [c, numbers] : columns) {
                p.SetString(std::to_string(c), GameDataManager::EncodeColumn(numbers));
                count += static_cast<int>(numbers.size());
            }
            p.SetInt("BRICKCOUNT", count);
            p.SetFloat("DOWNVALUE", downValue);
            p.SetInt("COURSE", 1);
        });
    }

    eng::Engine& engine() { return *engine_; }
    eng::PrefStore& prefs() { return engine_->prefs(); }
    GamePlayManager& play() { return *GamePlayManager::Instance(); }
    GameDataManager& data() { return *GameDataManager::Instance(); }
    GameLevelManger& levels() { return *GameLevelManger::Instance(); }
    MoneyManager& money() { return *MoneyManager::Instance(); }
    ItemManager& items() { return *ItemManager::Instance(); }
    GameState State() { return play().State(); }

    // Games as the controller starts them: mode, set-up, start.
    void StartClassic() {
        if (!data().Course()) data().CompleteCourse();
        data().GameModeInit(0);
        StartPrepared();
    }
    void StartHard() {
        if (!data().Course()) data().CompleteCourse();
        data().GameModeInit(1);
        StartPrepared();
    }
    void StartLevel(int level) {
        if (!data().Course()) data().CompleteCourse();
        data().GameModeInit(2);
        data().SelectLevel(level);
        if (data().LevelCourse() < level) data().SetLevelCourse();
        levels().RefreshLevelData(level);
        data().InitCurLevelData();
        StartPrepared();
    }
    // The game the saved state describes (a restored board, or a new game).
    void StartPrepared() {
        play().Show();
        play().RefreshInitInfo();
        play().GameStartForWait();
        Frames(1);
    }
    // The end of a game as the controller saves it.
    void EndGame() { data().SaveDataForGameOver(play().Score(), 2); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine().Step();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * 30 + 0.5f)); }
    static eng::Vec2 Screen(float vx, float vy) { return {vx * 640, vy * 1136}; }
    static float ColumnX(int column) { return (320.0f + (column - 2) * 105.0f) / 640.0f; }
    void Tap(int column) {
        backend_->Press(Screen(ColumnX(column), 0.3f));
        Frames(1);
        backend_->Release(Screen(ColumnX(column), 0.3f));
        Frames(1);
    }
    // A shot of `value` (or of the number on display) into `column`, until the board rests.
    void Shoot(int column, int value = 0) {
        if (value > 0) play().NextDisplay()->Init(play().NextDisplay()->Index(), value);
        Tap(column);
        ASSERT_TRUE(Settle());
    }
    bool Settle(int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            const GameState s = State();
            if (s != GameState::Tween && s != GameState::Check) return true;
            Frames(1);
        }
        return false;
    }

    std::vector<int> Column(int c) {
        std::vector<int> out;
        auto it = play().BricksDic().find(c);
        if (it != play().BricksDic().end())
            for (const Brick* b : it->second) out.push_back(b->m_Number);
        return out;
    }
    Columns Board() {
        Columns out;
        for (int c = 0; c < 5; ++c) out[c] = Column(c);
        return out;
    }

    uint64_t seed = 7;
    std::vector<std::string> warnings;
    std::filesystem::path dir_, file_;

private:
    std::unique_ptr<eng::Engine> engine_;
    eng::HeadlessBackend* backend_ = nullptr;
};
