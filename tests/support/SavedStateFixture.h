#pragma once
// A headless engine with the skin list and the saved state brought up as at start-up (the
// saved state loads from the store), over a temporary folder of the test's own: pictures and
// bundle files a test writes under res/ are found first, then the shipped tables. The base
// of the tests of the saved state and of the skins.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Platform.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "tests/support/HeadlessEngine.h"

class SavedStateFixture : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        std::filesystem::create_directories(res());
        Launch();
    }
    void TearDown() override { Close(); }

    // A new run: engine, store, skin list, saved state. Nothing of the last run survives
    // but the folder's files.
    void Launch() override {
        eng::EngineConfig config;
        config.prefsPath = StorePath();
        config.resourceRoots = {res(), PLINKORO_DATA_DIR};
        auto platform = std::make_unique<eng::RecordingPlatform>(WritableDir());
        platform_ = platform.get();
        ArrangePlatform(*platform);
        config.platform = std::move(platform);
        Open(std::move(config));
        eng::Node* main = scene().CreateNode("Main");
        main->AddComponent<ConfigeManager>()->Init();
        main->AddComponent<GameDataManager>()->Init();
    }

    // The store: in memory, unless a fixture keeps it in a file.
    virtual std::string StorePath() { return ":memory:"; }
    // Where a run writes (screenshots and the like).
    virtual std::filesystem::path WritableDir() { return dir_.path(); }
    // Before the run starts: the date it sees, say.
    virtual void ArrangePlatform(eng::RecordingPlatform&) {}

    std::filesystem::path res() const { return dir_ / "res"; }
    ConfigeManager& config() { return *ConfigeManager::Instance(); }
    GameDataManager& data() { return *GameDataManager::Instance(); }

    const test_support::TempDir& dir_ = Folder();
    eng::RecordingPlatform* platform_ = nullptr;
};
