#pragma once
// A headless engine for tests: the engine's headless backend and its virtual clock stepped at
// 30 frames a second, the log's warnings and errors kept in `warnings` for as long as this
// object lives, and, when a test asks for it, a temporary folder of its own that outlives
// each run, with a store file in it.
//
// A fixture builds on it as a base (the game, saved-state and render fixtures) or holds one
// as a member. The log has one sink, so one lives at a time.
//
//   struct MyTest : ::testing::Test {
//       test_support::HeadlessEngine run;
//       eng::Engine* engine = &run.Open();
//   };
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/TempDir.h"

namespace test_support {

class HeadlessEngine {
public:
    static constexpr int kFps = 30;
    static constexpr float kFrame = 1.0f / kFps;

    HeadlessEngine() {
        eng::log::SetSink([this](eng::log::Level level, std::string_view line) {
            if (level != eng::log::Level::Info) warnings.emplace_back(line);
        });
    }
    // The engine goes before the sink: its end may still log.
    virtual ~HeadlessEngine() {
        Close();
        eng::log::SetSink({});
    }
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    // A run of the program: a new backend and engine on `config`, at 30 frames a second. The
    // run before, if any, ends first.
    eng::Engine& Open(eng::EngineConfig config = {}) {
        Close();
        auto backend = std::make_unique<eng::HeadlessBackend>();
        backend_ = backend.get();
        engine_ = std::make_unique<eng::Engine>(std::move(backend), std::move(config));
        engine_->SetTargetFrameRate(kFps);
        return *engine_;
    }
    // Ends the run. The store keeps what the engine committed, which it does at the end of
    // a frame.
    void Close() {
        engine_.reset();
        backend_ = nullptr;
    }

    // A run as the fixture starts it (the game fixture: the game scene and its services); by
    // default the engine alone.
    virtual void Launch() { Open(); }
    // Commits this run's writes (one frame), then launches a new run, which is what a new run
    // of the program sees when the store is a file.
    void Reopen() {
        engine_->Step();
        Launch();
    }
    // Raw keys as an earlier run left them, then a run that loads them.
    template <class F>
    void StoreThenReopen(F&& write) {
        write(prefs());
        Reopen();
    }

    eng::Engine& engine() { return *engine_; }
    eng::HeadlessBackend& backend() { return *backend_; }
    eng::Scene& scene() { return engine_->scene(); }
    eng::PrefStore& prefs() { return engine_->prefs(); }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    void Seconds(float s) { Frames(static_cast<int>(s * kFps + 0.5f)); }
    // Steps frames until `done` holds (at most `limit` frames); false if it never did.
    // Background jobs finish in real time, so each frame gives the workers a moment.
    bool StepUntil(const std::function<bool()>& done, int limit = 300) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            engine_->Step();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    // The temporary folder, made at the first call and removed with this object.
    const TempDir& Folder() {
        if (!folder_) folder_.emplace("plinkoro-test");
        return *folder_;
    }
    // A real SQLite store file in that folder, for EngineConfig::prefsPath.
    std::string StoreFile() { return (Folder() / "prefs.sqlite").string(); }

    // Whether a warning or error line holds `part`.
    bool Logged(std::string_view part) const {
        for (const auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> warnings;

private:
    std::optional<TempDir> folder_;
    std::unique_ptr<eng::Engine> engine_;
    eng::HeadlessBackend* backend_ = nullptr;
};

}  // namespace test_support
