#pragma once
// A headless engine on a real SQLite store file in a fresh temporary folder, with the skin
// list and the saved state brought up as at start-up. Reopen() commits, throws the whole
// engine away and starts a new one on the same file, as a new run of the program would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "tests/support/SavedStateEngine.h"
#include "tests/support/TempDir.h"

class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::log::SetSink([this](eng::log::Level level, std::string_view line) {
            if (level != eng::log::Level::Info) warnings.emplace_back(line);
        });
        Open();
    }
    void TearDown() override {
        engine_.reset();
        eng::log::SetSink({});
    }

    // A new run: engine, store, skin list, saved state. Nothing of the last run survives
    // except the file.
    void Open() {
        eng::EngineConfig config;
        config.prefsPath = file_.string();
        // Pictures a test paints itself first, then the shipped tables.
        config.resourceRoots = {dir_ / "res", PLINKORO_DATA_DIR};
        auto platform = std::make_unique<eng::RecordingPlatform>(dir_.path());
        platform->now = today;
        platform_ = platform.get();
        config.platform = std::move(platform);
        engine_ = test_support::StartSavedState(std::move(config), backend_);
    }
    // Commits what this run wrote (one frame), then starts a new run on the same file.
    void Reopen() {
        engine_->Step();
        engine_.reset();
        Open();
    }

    // A minimal PNG (signature and header) of 8 x 8 at res/<path>.png.
    void PaintPicture(const std::string& path) {
        auto file = dir_ / "res" / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,
                                     13,   'I', 'H', 'D', 'R',  0,    0,    0,    8, 0, 0,
                                     0,    8,   8,   6,   0,    0,    0,    0,    0, 0, 0};
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }

    GameDataManager& data() { return *GameDataManager::Instance(); }
    eng::PrefStore& prefs() { return engine_->prefs(); }
    // Writes raw keys as another run would have left them, then starts a run that loads them.
    template <class F>
    void StoreThenReopen(F&& write) {
        write(prefs());
        Reopen();
    }

    test_support::TempDir dir_{"plinkoro-save"};
    std::filesystem::path file_ = dir_ / "prefs.sqlite";
    std::unique_ptr<eng::Engine> engine_;
    eng::HeadlessBackend* backend_ = nullptr;
    eng::RecordingPlatform* platform_ = nullptr;
    eng::LocalDateTime today{2026, 12, 22, 12, 0, 0, 356};
    std::vector<std::string> warnings;
};
