#include "app/Session.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>

#include <signal.h>
#include <unistd.h>

#include "ads/LocalAdNetwork.h"
#include "app/GameHooks.h"
#include "app/Replay.h"
#include "app/Script.h"
#include "app/ShippedData.h"
#include "app/StateLine.h"
#include "board/Autoplayer.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefs.h"
#include "engine/SceneQuery.h"
#include "engine/headless/HeadlessBackend.h"
#if PLINKORO_HAVE_SDL
#include "engine/sdl/DesktopModule.h"
#endif

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLINKORO_HAS_ASAN 1
#endif
#endif
#ifndef PLINKORO_HAS_ASAN
#define PLINKORO_HAS_ASAN 0
#endif

namespace app {
namespace {

volatile std::sig_atomic_t g_stopSignal = 0;

void OnStopSignal(int) {
    g_stopSignal = 1;
}

constexpr int kFps = 30;
// With --autoplay and no limit, the run ends this long after the game has ended, so that
// the end of the game (results, save) has played out.
constexpr double kGameOverLinger = 5.0;
// ... or once the game has stood in one play state this long: nothing is left that the
// player could do (a panel without a button to go on with, say).
constexpr double kStuckSeconds = 600.0;

constexpr uint64_t kHeadlessSeed = 1;

uint64_t FreshSeed() {
    std::random_device source;
    return (static_cast<uint64_t>(source()) << 32) ^ source();
}

// Records what a windowed run's player does, frame by frame, from the input state the
// engine folded and the app events the game received. Headless runs record their input
// where it is queued instead, which keeps the exact order of events.
class InputObserver : public eng::Component {
public:
    explicit InputObserver(ReplayWriter* out) : out_(out) {}
    void OnApplicationFocus(bool focused) override {
        Event(focused ? eng::AppEvent::FocusGained : eng::AppEvent::FocusLost);
    }
    void OnApplicationPause(bool paused) override {
        Event(paused ? eng::AppEvent::Paused : eng::AppEvent::Resumed);
    }
    void OnApplicationQuit() override { Event(eng::AppEvent::Quit); }

    // After each frame.
    void AfterFrame(eng::Engine& e) {
        const uint64_t f = e.time().frameCount;
        const eng::Input& in = e.input();
        const eng::Vec2 p = in.screenPosition();
        if (in.pressed()) Add({f, ReplayInput::Kind::Down, p});
        if (in.held() && !in.pressed() && !(p == last_)) Add({f, ReplayInput::Kind::Move, p});
        if (in.released()) Add({f, ReplayInput::Kind::Up, p});
        last_ = p;
        for (int k = 0; k < eng::kKeyCount; ++k) {
            const auto key = static_cast<eng::Key>(k);
            const bool held = in.keyHeld(key), wasDown = keysDown_ >> k & 1u;
            const int presses = in.keyPresses(key);
            for (int n = 0; n < presses; ++n) AddKey(f, key, true);
            if ((wasDown || presses > 0) && !held) AddKey(f, key, false);
            keysDown_ = held ? keysDown_ | 1u << k : keysDown_ & ~(1u << k);
        }
        ReplayInput dt;
        dt.frame = f;
        dt.kind = ReplayInput::Kind::Dt;
        dt.dt = e.time().deltaTime;
        Add(dt);
    }

private:
    void Add(ReplayInput in) {
        if (out_) out_->Add(in);
    }
    void AddKey(uint64_t frame, eng::Key key, bool down) {
        ReplayInput in;
        in.frame = frame;
        in.kind = ReplayInput::Kind::Key;
        in.key = key;
        in.keyDown = down;
        Add(in);
    }
    void Event(eng::AppEvent ev) {
        ReplayInput in;
        in.frame = eng::Current().time().frameCount;
        in.kind = ReplayInput::Kind::Event;
        in.event = ev;
        Add(in);
    }
    ReplayWriter* out_;
    eng::Vec2 last_{};
    uint32_t keysDown_ = 0;
};

class Session : public ScriptHost {
public:
    // A player who just opens the window meets the loading screen, then home or the prompt
    // to resume the game left in the middle, and chooses there.
    explicit Session(const CliOptions& o) : opt_(o) {}

    int Run() {
        std::string error;
        if (!opt_.replayPath.empty()) {
            if (!ReadReplay(opt_.replayPath, replay_, error)) {
                std::cerr << "plinkoro: " << error << '\n';
                return kExitReplay;
            }
            ApplyReplayHeader();
        }
        if (!SetUpStore(error)) {
            std::cerr << "plinkoro: " << error << '\n';
            return kExitFailure;
        }
        std::unique_ptr<ScriptSource> script;
        if (!opt_.scriptPath.empty()) {
            script = ScriptSource::Open(opt_.scriptPath, error, [] { return g_stopSignal != 0; });
            if (!script) {
                std::cerr << "plinkoro: " << error << '\n';
                return kExitScript;
            }
        }

        eng::EngineConfig config;
        config.seed = header_.seed;
        config.prefsPath = prefsPath_;
        config.resourceRoots = ShippedDataRoots();
        if (!header_.dataDir.empty())
            config.resourceRoots.insert(config.resourceRoots.begin(), header_.dataDir);
        std::unique_ptr<eng::Backend> backend;
        if (opt_.headless) {
            auto h = std::make_unique<eng::HeadlessBackend>();
            h->SetNothingDraws(true);
            headless_ = h.get();
            backend = std::move(h);
            config.platform = eng::MakeDesktopPlatform(SaveDir());
        } else {
#if PLINKORO_HAVE_SDL
            eng::sdl::WindowOptions window;
            if (opt_.windowWidth > 0) {
                window.sizeGiven = true;
                window.width = opt_.windowWidth;
                window.height = opt_.windowHeight;
                window.minWidth = std::min(window.minWidth, window.width);
                window.minHeight = std::min(window.minHeight, window.height);
            }
            auto desktop = eng::sdl::LoadDesktop(window, SaveDir(), error);
            if (!desktop) {
                std::cerr << "plinkoro: " << error << "; --headless runs without one\n";
                return kExitFailure;
            }
            backend = std::move(desktop->backend);
            config.platform = std::move(desktop->platform);
#else
            std::cerr << "plinkoro: this build has no window; use --headless\n";
            return kExitFailure;
#endif
        }
        if (!header_.lang.empty()) config.platform->SetLanguageOverride(header_.lang);
        engine_ = std::make_unique<eng::Engine>(std::move(backend), std::move(config));

        // The settings asked for on the command line are in the store before anything reads it.
        for (const PrefSetting& p : header_.prefs) {
            switch (p.kind) {
                case PrefSetting::Kind::Int:
                    engine_->prefs().SetInt(p.key, p.intValue);
                    break;
                case PrefSetting::Kind::Float:
                    engine_->prefs().SetFloat(p.key, p.floatValue);
                    break;
                case PrefSetting::Kind::Text:
                    engine_->prefs().SetString(p.key, p.text);
                    break;
            }
        }
        if (!header_.prefs.empty()) engine_->prefs().Commit();

        if (!opt_.recordPath.empty()) {
            if (!recorder_.Open(opt_.recordPath, header_, error)) {
                std::cerr << "plinkoro: " << error << '\n';
                return kExitFailure;
            }
        }

        error.clear();
        if (!BuildGame(*engine_, header_.adNetwork, header_.adSettings, error)) {
            if (!error.empty()) {
                std::cerr << "plinkoro: --ad: " << error << '\n';
                return kExitUsage;
            }
            std::cerr << "plinkoro: the game could not be set up (see the log)\n";
            return kExitFailure;
        }
        ReducedMotionForRun(opt_.reducedMotion);
        // The built-in player's node exists in every run, so that a replay of an autoplayed
        // run has the very same scene; it only acts when asked to.
        eng::Node* host = engine_->scene().CreateNode("Autoplay");
        autoplayer_ = host->AddComponent<Autoplayer>();
        autoplayer_->SetEnabled(opt_.autoplay || header_.autoplay);
        // At home the player presses the mode it was started in.
        autoplayer_->SetHomeButton(
            header_.start.mode == StartRequest::Mode::Hard ? "HardButton" : "ClassicButton");
        // Replaying an autoplayed run, the player watches: the recorded input plays.
        if (opt_.replayPath.empty()) {
            autoplayer_->SetPointerSink(
                [this](int kind, eng::Vec2 screen) { QueueScreenPointer(kind, screen); });
        }
        // After the game: the services stay the first object of the scene.
        if (!headless_ && recorder_.isOpen()) {
            // A window's input comes from the player: it is recorded as the engine saw it.
            observer_ =
                engine_->scene().CreateNode("Recorder")->AddComponent<InputObserver>(&recorder_);
        }
        if (opt_.frames) frameLimit_ = *opt_.frames;
        if (opt_.seconds) secondsLimit_ = *opt_.seconds;
        // A run that ends with the game must not have the player start the next one first.
        autoplayer_->SetRestartAfterGameOver(!autoplayEndsAtGameOver());
        autoplayer_->SetAdProbe([](bool& shown) {
            const LocalAdNetwork* net = LocalAdNetwork::Instance();
            if (net) shown = net->FullScreenShown();
            return net != nullptr;
        });
        startPending_ = header_.start.mode != StartRequest::Mode::None;

        // Without SA_RESTART, so that a script read from standard input that is waiting for
        // its next line stops waiting.
        struct sigaction stop {};
        stop.sa_handler = OnStopSignal;
        sigemptyset(&stop.sa_mask);
        stop.sa_flags = 0;
        sigaction(SIGINT, &stop, nullptr);
        sigaction(SIGTERM, &stop, nullptr);

        int status = kExitOk;
        if (script) {
            bool quit = false;
            status = RunScript(*script, *this, quit, error);
            if (status != kExitOk) std::cerr << "plinkoro: " << error << '\n';
            // A script that just ends hands over to the limits, if any were given.
            if (status == kExitOk && !quit && (frameLimit_ || secondsLimit_ || opt_.autoplay))
                RunUntilStopped();
        } else {
            RunUntilStopped();
        }
        Finish();
        return status;
    }

    // --- ScriptHost -----------------------------------------------------------------------
    bool RunFrames(uint64_t n) override {
        for (uint64_t i = 0; i < n; ++i)
            if (!StepOne()) return false;
        return !MustStop();
    }
    int framesPerSecond() const override {
        return kFps;
    }
    void QueuePointer(int kind, eng::Vec2 viewport) override {
        QueueScreenPointer(kind, engine_->scene().ViewportToScreen(viewport));
    }
    void QueueAppEvent(eng::AppEvent e) override {
        if (!headless_) {
            // A window's app events come from the desktop only.
            std::cerr << "plinkoro: script `event` needs --headless; ignored\n";
            return;
        }
        ReplayInput in;
        in.frame = engine_->time().frameCount + 1;
        in.kind = ReplayInput::Kind::Event;
        in.event = e;
        recorder_.Add(in);
        headless_->SendAppEvent(e);
    }
    void QueueKey(eng::Key key, bool down) override {
        if (!headless_) {
            engine_->input().QueueKey({key, down});
            return;
        }
        ReplayInput in;
        in.frame = engine_->time().frameCount + 1;
        in.kind = ReplayInput::Kind::Key;
        in.key = key;
        in.keyDown = down;
        recorder_.Add(in);
        headless_->SendKey(key, down);
    }
    eng::Vec2 ColumnViewport(int column) const override {
        return engine_->scene().ScreenToViewport(Autoplayer::ColumnScreenPoint(column));
    }
    int PlayState() const override {
        return CurrentPlayState();
    }
    void PrintState() override {
        std::cout << BuildStateLine(Counts()) << '\n';
        std::cout.flush();
    }
    bool ButtonViewport(const std::string& name, eng::Vec2& out) const override {
        eng::Vec2 screen;
        if (!eng::FindShownButton(engine_->scene(), name, screen)) return false;
        out = engine_->scene().ScreenToViewport(screen);
        return true;
    }
    bool PanelsMoving() const override {
        return AnyPanelMoving();
    }
    bool AdSetting(const std::string& setting, std::string& error) override {
        return app::AdSetting(setting, error);
    }
    std::string AdOnScreen() const override {
        return app::AdOnScreen();
    }
    void PrintTexts() override {
        std::cout << eng::TextsLine(engine_->scene()) << '\n';
        std::cout.flush();
    }

private:
    void ApplyReplayHeader() {
        header_ = replay_.header;
        opt_.headless = true;
        opt_.autoplay = false;
        if (replay_.endFrame) {
            frameLimitFromReplay_ = *replay_.endFrame;
        } else {
            // The recorded run did not finish (it crashed or was killed): what it recorded
            // is played, and the replay ends there instead of running on for ever.
            frameLimitFromReplay_ = replay_.inputs.empty() ? 0 : replay_.inputs.back().frame;
            std::cerr << "plinkoro: the replay has no end record (its run did not finish); it "
                         "plays to its last input, frame "
                      << *frameLimitFromReplay_ << '\n';
        }
    }

    bool SetUpStore(std::string& error) {
        if (!opt_.replayPath.empty()) {
            // The store as the recorded run found it, in a fresh folder of our own (made
            // with mkdtemp, so that nobody can have put a file or link there first). What
            // the replayed game writes goes there too, not into the player's folder.
            namespace fs = std::filesystem;
            std::error_code ec;
            std::string tmpl = (fs::temp_directory_path(ec) / "plinkoro-replay-XXXXXX").string();
            if (ec || !::mkdtemp(tmpl.data())) {
                error = "cannot make a folder for the replay's store";
                return false;
            }
            tempDir_ = tmpl;
            if (opt_.saveDir.empty()) opt_.saveDir = tempDir_.string();
            if (!header_.store) {
                prefsPath_ = ":memory:";
                return true;
            }
            prefsPath_ = (tempDir_ / "prefs.sqlite3").string();
            auto write = [&](const std::string& path, const std::string& bytes) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out << bytes;
                return static_cast<bool>(out);
            };
            if (ec || !write(prefsPath_, *header_.store) ||
                (header_.storeWal && !write(prefsPath_ + "-wal", *header_.storeWal))) {
                error = "cannot write the replay's store to " + tempDir_.string();
                return false;
            }
            return true;
        }
        // A player's window gets new draws every run; headless runs stay repeatable. The
        // replay keeps whichever seed it was.
        header_.seed = opt_.seed ? *opt_.seed : opt_.headless ? kHeadlessSeed : FreshSeed();
        header_.fps = kFps;
        header_.start = opt_.start;
        header_.prefs = opt_.prefs;
        header_.lang = opt_.lang;
        header_.dataDir = opt_.dataDir;
        header_.autoplay = opt_.autoplay;
        header_.adNetwork = opt_.adNetwork;
        header_.adSettings = opt_.adSettings;
        prefsPath_ =
            opt_.prefsPath.empty() ? (SaveDir() / "prefs.sqlite3").string() : opt_.prefsPath;
        if (!opt_.recordPath.empty() && prefsPath_ != ":memory:") {
            // A replay must start from the same saved state.
            header_.store = ReadFileBytes(prefsPath_);
            if (header_.store) header_.storeWal = ReadFileBytes(prefsPath_ + "-wal");
        }
        return true;
    }

    std::filesystem::path SaveDir() const {
        return opt_.saveDir.empty() ? eng::DefaultDataDir() : std::filesystem::path(opt_.saveDir);
    }

    void QueueScreenPointer(int kind, eng::Vec2 screen) {
        if (!headless_) {
            // Into the engine's input queue, beside the window's own events; the recorder
            // sees it in the frame's input state.
            const auto k = kind == 0   ? eng::PointerEvent::Kind::Down
                           : kind == 1 ? eng::PointerEvent::Kind::Move
                                       : eng::PointerEvent::Kind::Up;
            engine_->input().Queue({k, screen});
            return;
        }
        ReplayInput in;
        in.frame = engine_->time().frameCount + 1;
        in.kind = kind == 0   ? ReplayInput::Kind::Down
                  : kind == 1 ? ReplayInput::Kind::Move
                              : ReplayInput::Kind::Up;
        in.screen = screen;
        recorder_.Add(in);
        if (kind == 0) {
            headless_->Press(screen);
        } else if (kind == 1) {
            headless_->Move(screen);
        } else {
            headless_->Release(screen);
        }
    }

    std::optional<AutoplayCounts> Counts() const {
        if (!(opt_.autoplay || header_.autoplay) || !autoplayer_) return std::nullopt;
        return AutoplayCounts{autoplayer_->shots(), autoplayer_->games()};
    }

    bool MustStop() const {
        if (g_stopSignal || engine_->quitRequested()) return true;
        const uint64_t frames = engine_->time().frameCount;
        if (frameLimit_ && frames >= *frameLimit_) return true;
        if (frameLimitFromReplay_ && frames >= *frameLimitFromReplay_) return true;
        if (secondsLimit_ && engine_->time().time + 1e-9 >= *secondsLimit_) return true;
        if (autoplayEndsAtGameOver() && gameOverSince_ &&
            engine_->time().time - *gameOverSince_ >= kGameOverLinger)
            return true;
        if (autoplayEndsAtGameOver() && engine_->time().time - stateSince_ >= kStuckSeconds) {
            if (!warnedStuck_) {
                warnedStuck_ = true;
                std::cerr << "plinkoro: the game has stood in " << GameStateName(lastState_)
                          << " for " << kStuckSeconds << " s; the built-in player stops\n";
            }
            return true;
        }
        return false;
    }

    bool autoplayEndsAtGameOver() const {
        return opt_.autoplay && !frameLimit_ && !secondsLimit_;
    }

    // One frame; false when the run has to stop before it.
    bool StepOne() {
        if (MustStop()) return false;
        const uint64_t frame = engine_->time().frameCount + 1;
        float dt = -1;
        while (nextReplay_ < replay_.inputs.size() && replay_.inputs[nextReplay_].frame <= frame) {
            const ReplayInput& in = replay_.inputs[nextReplay_++];
            if (in.frame < frame) continue;
            switch (in.kind) {
                case ReplayInput::Kind::Down:
                    headless_->Press(in.screen);
                    break;
                case ReplayInput::Kind::Move:
                    headless_->Move(in.screen);
                    break;
                case ReplayInput::Kind::Up:
                    headless_->Release(in.screen);
                    break;
                case ReplayInput::Kind::Event:
                    headless_->SendAppEvent(in.event);
                    break;
                case ReplayInput::Kind::Dt:
                    dt = in.dt;
                    break;
                case ReplayInput::Kind::Key:
                    headless_->SendKey(in.key, in.keyDown);
                    break;
            }
        }
        engine_->Step(dt);
        if (!headless_) Pace();
        if (observer_) observer_->AfterFrame(*engine_);
        if (startPending_ && StartupDone()) {
            bool retry = false;
            std::string error;
            if (StartGame(header_.start, retry, error)) {
                startPending_ = false;
            } else if (!retry) {
                startPending_ = false;
                std::cerr << "plinkoro: --start: " << error << '\n';
            }
        }
        const int state = CurrentPlayState();
        if (state != lastState_) {
            lastState_ = state;
            stateSince_ = engine_->time().time;
        }
        if (state == kGameOverState) {
            if (!gameOverSince_) gameOverSince_ = engine_->time().time;
        } else {
            gameOverSince_.reset();
        }
        return true;
    }

    // A window runs at the frame-rate target in real time; a late frame does not make the
    // following ones hurry for more than a quarter of a second.
    void Pace() {
        eng::Backend& b = engine_->backend();
        const double now = b.Now();
        if (nextFrameAt_ < 0) nextFrameAt_ = now;
        nextFrameAt_ += 1.0 / std::max(1, engine_->targetFrameRate());
        if (now - nextFrameAt_ > 0.25) nextFrameAt_ = now;
        b.WaitUntil(nextFrameAt_);
    }

    void RunUntilStopped() {
        while (StepOne()) {
        }
    }

    void Finish() {
        if (g_stopSignal && !headless_ && !engine_->quitRequested()) {
            // Asked to stop from outside, a window closes as its close button closes it: the
            // game saves on the way out.
            engine_->PostAppEvent(eng::AppEvent::Quit);
            engine_->Step();
        }
        if (opt_.printState) PrintState();
        recorder_.Finish(engine_->time().frameCount);
        if (!tempDir_.empty()) {
            engine_.reset();
            std::error_code ec;
            std::filesystem::remove_all(tempDir_, ec);
        }
    }

public:
    // A headless run's process can end without freeing the game piece by piece: the system
    // takes its memory back at once, and the skins' reader need not finish a bundle nobody
    // will look at. Builds that check memory free everything, so that they can tell a leak.
    bool MayEndWithoutTeardown() const {
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !PLINKORO_HAS_ASAN
        return headless_ && engine_;
#else
        return false;
#endif
    }
    // What the run saved reaches the disk, and what it printed the terminal.
    void CloseForExit() {
        if (engine_) engine_->CloseStoreForExit();
        std::cout.flush();
        std::cerr.flush();
        std::clog.flush();
        std::fflush(nullptr);
    }

private:
    CliOptions opt_;
    ReplayHeader header_;
    ReplayData replay_;
    size_t nextReplay_ = 0;
    std::string prefsPath_;
    std::filesystem::path tempDir_;
    std::unique_ptr<eng::Engine> engine_;
    eng::HeadlessBackend* headless_ = nullptr;
    Autoplayer* autoplayer_ = nullptr;
    InputObserver* observer_ = nullptr;
    ReplayWriter recorder_;
    std::optional<uint64_t> frameLimit_, frameLimitFromReplay_;
    std::optional<double> secondsLimit_;
    std::optional<double> gameOverSince_;
    int lastState_ = -1;
    double stateSince_ = 0;
    mutable bool warnedStuck_ = false;
    bool startPending_ = false;
    double nextFrameAt_ = -1;
};

}  // namespace

int RunSession(const CliOptions& options) {
    auto s = std::make_unique<Session>(options);
    const int status = s->Run();
    if (s->MayEndWithoutTeardown()) {
        s->CloseForExit();
        std::_Exit(status);
    }
    return status;
}

}  // namespace app
