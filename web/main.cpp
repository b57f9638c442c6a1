// The plinkoro program in a browser page: the page's query string is the command line
// (?seed=3&autoplay&start=classic is `--seed 3 --autoplay --start classic`), the game runs
// on the web backend, one frame per animation frame at the game's frame rate. With
// `headless` the clock is virtual instead: exactly 1/30 s a frame, as many frames as fit in
// each animation frame, so a seeded run ends in the same state line as the native build's.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/Cli.h"
#include "app/GameHooks.h"
#include "app/StateLine.h"
#include "board/Autoplayer.h"
#include "board/Brick.h"
#include "board/GamePlayManager.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/SceneQuery.h"
#include "engine/web/WebBackend.h"
#include "engine/web/WebCalls.h"
#include "engine/web/WebPlatform.h"
#include "engine/web/WebPrefs.h"

#include <nlohmann/json.hpp>

namespace {

constexpr int kFps = 30;
// As the native program: with --autoplay and no limit, the run ends this long after the
// game has ended, or once the game has stood this long in one play state.
constexpr double kGameOverLinger = 5.0;
constexpr double kStuckSeconds = 600.0;
// A virtual-clock run works this long per animation frame, so the page stays responsive.
constexpr double kBudgetMs = 12.0;
// The browser's storage item that holds the saved game.
constexpr const char* kStoreItem = "plinkoro.prefs";
// Where the page's preloaded files are (see web/CMakeLists.txt).
constexpr const char* kDataRoot = "/data";
constexpr const char* kAssetRoot = "/assets";

struct Run {
    app::CliOptions opt;
    std::unique_ptr<eng::Engine> engine;
    eng::web::WebBackend* backend = nullptr;
    Autoplayer* autoplayer = nullptr;
    bool startPending = false;
    bool stopped = false;
    bool inFrame = false;
    std::optional<double> gameOverSince;
    int lastState = -1;
    double stateSince = 0;
    double nextFrameAt = -1;
    double lastDrawn = -1e9;
    std::string lastLine;
};

Run* g_run = nullptr;

std::optional<app::AutoplayCounts> Counts(const Run& r) {
    if (!r.opt.autoplay || !r.autoplayer) return std::nullopt;
    return app::AutoplayCounts{r.autoplayer->shots(), r.autoplayer->games()};
}

bool MustStop(Run& r) {
    if (r.engine->quitRequested()) return true;
    const eng::FrameTime& t = r.engine->time();
    if (r.opt.frames && t.frameCount >= *r.opt.frames) return true;
    if (r.opt.seconds && t.time + 1e-9 >= *r.opt.seconds) return true;
    const bool endsAtGameOver = r.opt.autoplay && !r.opt.frames && !r.opt.seconds;
    if (endsAtGameOver && r.gameOverSince && t.time - *r.gameOverSince >= kGameOverLinger)
        return true;
    if (endsAtGameOver && t.time - r.stateSince >= kStuckSeconds) return true;
    return false;
}

// One frame, as the native session runs it.
void StepOne(Run& r, float dt) {
    r.inFrame = true;
    r.engine->Step(dt);
    r.inFrame = false;
    if (r.startPending && app::StartupDone()) {
        bool retry = false;
        std::string error;
        if (app::StartGame(r.opt.start, retry, error)) {
            r.startPending = false;
        } else if (!retry) {
            r.startPending = false;
            std::cerr << "plinkoro: --start: " << error << '\n';
        }
    }
    const int state = app::CurrentPlayState();
    if (state != r.lastState) {
        r.lastState = state;
        r.stateSince = r.engine->time().time;
    }
    if (state == app::kGameOverState) {
        if (!r.gameOverSince) r.gameOverSince = r.engine->time().time;
    } else {
        r.gameOverSince.reset();
    }
}

void Finish(Run& r) {
    r.stopped = true;
    emscripten_cancel_main_loop();
    r.engine->prefs().Commit();
    const std::string line = app::BuildStateLine(Counts(r));
    if (r.opt.printState) std::cout << line << std::endl;
    plk_state_line(line.c_str(), 1);
}

void Tick() {
    Run& r = *g_run;
    if (r.stopped) return;
    if (r.opt.headless) {
        // Hundreds of frames a tick: only about one a tick is drawn.
        const double start = emscripten_get_now();
        double now = start;
        while (now - start < kBudgetMs) {
            if (MustStop(r)) {
                r.backend->SetDrawing(true);
                return Finish(r);
            }
            const bool draw = now - r.lastDrawn >= kBudgetMs;
            r.backend->SetDrawing(draw);
            if (draw) r.lastDrawn = now;
            StepOne(r, 1.0f / kFps);
            now = emscripten_get_now();
        }
        return;
    }
    if (MustStop(r)) return Finish(r);
    // Animation frames come at the display's rate; the game runs at its own, and a late
    // frame does not make the following ones hurry for more than a quarter of a second.
    const double now = r.backend->Now();
    if (r.nextFrameAt < 0) r.nextFrameAt = now;
    if (now + 0.004 < r.nextFrameAt) return;
    r.nextFrameAt += 1.0 / std::max(1, r.engine->targetFrameRate());
    if (now - r.nextFrameAt > 0.25) r.nextFrameAt = now;
    StepOne(r, -1);
}

// The page is going away or to the background: its pause reaches the game (which saves)
// now, since a hidden page gets no more animation frames.
void UrgentFrame() {
    Run* r = g_run;
    if (!r || r->stopped || r->inFrame || !r->engine) return;
    StepOne(*r, r->opt.headless ? 1.0f / kFps : -1);
    r->engine->prefs().Commit();
}

}  // namespace

// For the page's automation: the state line now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plk_web_state() {
    if (!g_run || !g_run->engine) return "";
    g_run->lastLine = app::BuildStateLine(Counts(*g_run));
    return g_run->lastLine.c_str();
}

// For the page's automation: the screen point of a column's shot, as viewport x, y.
extern "C" EMSCRIPTEN_KEEPALIVE float plk_web_column_x(int column) {
    if (!g_run || !g_run->engine) return 0;
    return g_run->engine->scene().ScreenToViewport(Autoplayer::ColumnScreenPoint(column)).x;
}
extern "C" EMSCRIPTEN_KEEPALIVE float plk_web_column_y(int column) {
    if (!g_run || !g_run->engine) return 0;
    return g_run->engine->scene().ScreenToViewport(Autoplayer::ColumnScreenPoint(column)).y;
}

// For the page's tests: every brick on the board, with where its centre is on the screen
// (viewport x, y) and the picture and colour it is drawn with.
// The viewport point (0..1, y up) of the shown, interactable button `name`, as the script's
// `click` finds it, as "[x, y]"; "null" when none shows. For the page's test.
extern "C" EMSCRIPTEN_KEEPALIVE const char* plk_web_button(const char* name) {
    static std::string out;
    eng::Vec2 screen;
    if (!g_run || !g_run->engine || !name ||
        !eng::FindShownButton(g_run->engine->scene(), name, screen)) {
        out = "null";
        return out.c_str();
    }
    const eng::Vec2 v = g_run->engine->scene().ScreenToViewport(screen);
    out = "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]";
    return out.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* plk_web_bricks() {
    static std::string out;
    nlohmann::json all = nlohmann::json::array();
    if (g_run && g_run->engine && GamePlayManager::HasInstance()) {
        const eng::Scene& scene = g_run->engine->scene();
        for (const auto& [column, list] : GamePlayManager::Instance()->BricksDic()) {
            for (const Brick* b : list) {
                if (!b || !b->node()) continue;
                const eng::Vec3 w = b->node()->worldPosition();
                const eng::Vec2 v = scene.ScreenToViewport(scene.WorldToScreen({w.x, w.y}));
                nlohmann::json j = {{"column", column},
                                    {"index", b->m_Index},
                                    {"value", b->m_Number},
                                    {"vx", v.x},
                                    {"vy", v.y}};
                if (b->m_Image && b->m_Image->sprite()) {
                    j["sprite"] = b->m_Image->sprite()->name();
                    j["file"] = b->m_Image->sprite()->file().string();
                    const eng::Color c = b->m_Image->color();
                    j["color"] = {c.r, c.g, c.b, c.a};
                }
                all.push_back(std::move(j));
            }
        }
    }
    out = all.dump();
    return out.c_str();
}

int main(int argc, char** argv) {
    auto* run = new Run;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, run->opt, error)) {
        std::cerr << "plinkoro: " << error << '\n';
        return 2;
    }
    app::CliOptions& opt = run->opt;
    if (opt.help) {
        std::cout << app::HelpText();
        return 0;
    }
    // A player who just opens the page meets the game as the window shows it: the loading
    // screen, then home, or the prompt to go on with the game left in the middle.

    auto backend = std::make_unique<eng::web::WebBackend>();
    run->backend = backend.get();
    eng::EngineConfig config;
    // As the native program: a player's page draws a fresh seed, a virtual-clock run the
    // same one each time.
    config.seed = opt.seed       ? *opt.seed
                  : opt.headless ? 1
                                 : std::random_device{}() * 4294967296ull ^ std::random_device{}();
    config.prefs = eng::web::OpenWebPrefs(opt.prefsPath == ":memory:" ? ""
                                          : opt.prefsPath.empty()     ? kStoreItem
                                                                      : opt.prefsPath);
    if (!opt.dataDir.empty()) config.resourceRoots.push_back(opt.dataDir);
    config.resourceRoots.push_back(kDataRoot);
    config.resourceRoots.push_back(kAssetRoot);
    config.platform = eng::web::MakeWebPlatform(opt.saveDir.empty() ? "/plinkoro" : opt.saveDir);
    if (!opt.lang.empty()) config.platform->SetLanguageOverride(opt.lang);
    run->engine = std::make_unique<eng::Engine>(std::move(backend), std::move(config));
    eng::Engine& engine = *run->engine;

    for (const app::PrefSetting& p : opt.prefs) {
        switch (p.kind) {
            case app::PrefSetting::Kind::Int:
                engine.prefs().SetInt(p.key, p.intValue);
                break;
            case app::PrefSetting::Kind::Float:
                engine.prefs().SetFloat(p.key, p.floatValue);
                break;
            case app::PrefSetting::Kind::Text:
                engine.prefs().SetString(p.key, p.text);
                break;
        }
    }
    if (!opt.prefs.empty()) engine.prefs().Commit();

    std::string adError;
    if (!app::BuildGame(engine, opt.adNetwork, opt.adSettings, adError)) {
        if (!adError.empty()) {
            std::cerr << "plinkoro: --ad: " << adError << '\n';
            return 2;
        }
        std::cerr << "plinkoro: the game could not be set up (see the log)\n";
        return 1;
    }
    // A browser set to reduce motion asks it of a player who has not turned the switch.
    const bool browserCalm =
        EM_ASM_INT({
            return window.matchMedia && matchMedia("(prefers-reduced-motion: reduce)").matches ? 1
                                                                                               : 0;
        }) != 0;
    if (opt.reducedMotion.empty() && browserCalm && !engine.prefs().HasKey("REDUCEDMOTION"))
        app::ReducedMotionForRun("on");
    else
        app::ReducedMotionForRun(opt.reducedMotion);
    // The built-in player's node exists in every run, as in the native program, so that
    // both run the very same scene.
    eng::Node* host = engine.scene().CreateNode("Autoplay");
    run->autoplayer = host->AddComponent<Autoplayer>();
    run->autoplayer->SetEnabled(opt.autoplay);
    run->autoplayer->SetPointerSink([run](int kind, eng::Vec2 screen) {
        const auto k = kind == 0   ? eng::PointerEvent::Kind::Down
                       : kind == 1 ? eng::PointerEvent::Kind::Move
                                   : eng::PointerEvent::Kind::Up;
        run->engine->input().Queue({k, screen});
    });
    run->startPending = opt.start.mode != app::StartRequest::Mode::None;

    // Sounds are decoded ahead of their first cue.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(kAssetRoot) + "/Audio", ec))
        plk_audio_preload(entry.path().c_str());

    g_run = run;
    plk_set_urgent(&UrgentFrame);
    emscripten_set_main_loop(&Tick, 0, 0);
    return 0;
}
