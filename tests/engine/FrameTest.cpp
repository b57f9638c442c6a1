/*
 * Checks what happens inside one engine frame, from the order of its steps to clock, application
 * events, redraw counting and screenshots. Most tests build a small scene on a headless engine,
 * hang lambdas on components and routines, and advance it one Step at a time. The lambdas append
 * tags to a vector, whose comparison with an expected list proves both order and absence. The last
 * test uses a backend whose clock it moves by hand, to check measured frame times and the pacing
 * of Run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/ParticleEffect.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Node;
namespace fs = std::filesystem;

// Members are initialised in the order they are declared, so run must stand before engine and
// backend, which are both obtained from it.
struct Frame : ::testing::Test {
    std::vector<std::string> log;  // before the engine: its end still writes here
    test_support::HeadlessEngine run;
    eng::Engine* engine = &run.Open();
    eng::HeadlessBackend* backend = &run.backend();
    eng::Scene& scene() { return engine->scene(); }
    // Screen position of a root-space point.
    eng::Vec2 Screen(eng::Vec2 world) { return scene().WorldToScreen(world); }
};

// Calls a function from each lifecycle hook it is given.
struct Hooks : eng::Component {
    std::function<void()> start, destroy;
    std::function<void(float)> update;
    std::function<void(bool)> focus, pause;
    std::function<void()> quit;
    void Start() override {
        if (start) start();
    }
    void Update(float dt) override {
        if (update) update(dt);
    }
    void OnDestroy() override {
        if (destroy) destroy();
    }
    void OnApplicationFocus(bool f) override {
        if (focus) focus(f);
    }
    void OnApplicationPause(bool p) override {
        if (pause) pause(p);
    }
    void OnApplicationQuit() override {
        if (quit) quit();
    }
};

// Takes a pointer, and the coroutine keeps a copy of that pointer only, so the caller's function
// has to outlive the routine. The wait comes before the call, so starting the routine does not
// call the function yet.
eng::Routine EveryFrame(std::function<void()>* f) {
    for (;;) {
        co_await eng::WaitFrame{};
        (*f)();
    }
}

eng::Routine EveryEndOfFrame(std::function<void()>* f) {
    for (;;) {
        co_await eng::WaitEndOfFrame{};
        (*f)();
    }
}

TEST_F(Frame, RunsItsStepsInTheDocumentedOrder) {
    const uint64_t kFrame = 3;
    // Only the third frame is recorded, so the first two steps can settle the scene without
    // filling the log.
    auto note = [&](const char* what) {
        if (engine->time().frameCount == kFrame) log.push_back(what);
    };

    Node* button = scene().CreateNode("button");
    button->AddComponent<eng::Image>();
    button->AddComponent<eng::Button>()->SetOnClick([&] { note("click"); });

    Node* mover = scene().CreateNode("mover");
    auto* hooks = mover->AddComponent<Hooks>();
    hooks->update = [&](float) {
        note("update");
        mover->SetLocalPosition({float(engine->time().frameCount), 0, 0});
        engine->prefs().SetInt("FRAME", int(engine->time().frameCount));
    };

    Node* doomed = scene().CreateNode("doomed");
    doomed->AddComponent<Hooks>()->destroy = [&] { note("destroy"); };

    engine->tweens().Value(0, 1, 100, [](float) {}).OnUpdate([&] { note("tween"); });
    std::function<void()> onFrame = [&] { note("routine"); };
    std::function<void()> onEnd = [&] { note("end of frame"); };
    engine->routines().Start(EveryFrame(&onFrame));
    engine->routines().Start(EveryEndOfFrame(&onEnd));
    // The renderer gets a null file for an ordinary draw and a path for a capture. Only the first
    // is noted, so the capture adds no second draw to the log.
    backend->SetRenderer([&](eng::Scene&, const fs::path* file) {
        if (!file) {
            note("draw");
            return true;
        }
        std::ofstream(*file) << "png";
        return true;
    });

    engine->Step();
    engine->Step();
    backend->Press(Screen({0, 0}));
    backend->Release(Screen({0, 0}));
    engine->CaptureScreenshot("shot.png", [&](bool ok, const fs::path& file) {
        note("capture");
        EXPECT_TRUE(ok);
        EXPECT_TRUE(fs::exists(file));
        // The node destroyed below is still there while the frame ends.
        EXPECT_EQ(scene().pendingDestroyCount(), 1u);
    });
    // The old update is copied into first before the assignment replaces it; calling hooks->update
    // from inside would call this lambda again. Destroy only marks the node here, in the middle of
    // the updates.
    hooks->update = [&, first = hooks->update](float dt) {
        first(dt);
        doomed->Destroy();
    };
    engine->Step();

    // Destruction was requested during the update, yet its hook runs last, after the capture
    // callback has seen the node still pending.
    const std::vector<std::string> want = {"click", "update",       "tween",   "routine",
                                           "draw",  "end of frame", "capture", "destroy"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(engine->time().frameCount, kFrame);
    // The frame's writes were committed at its end.
    EXPECT_FALSE(engine->prefs().dirty());
    EXPECT_EQ(engine->prefs().GetInt("FRAME"), int(kFrame));
}

TEST_F(Frame, HeadlessClockStepsByTheTargetRateAndRunWaitsBetweenFrames) {
    double seenTime = -1;
    uint64_t seenFrame = 0;
    auto* hooks = scene().CreateNode("clock")->AddComponent<Hooks>();
    hooks->update = [&](float dt) {
        EXPECT_FLOAT_EQ(dt, 1.0f / 30);
        seenTime = engine->time().time;
        seenFrame = engine->time().frameCount;
    };
    engine->Step();
    // The clock has moved before the updates run.
    EXPECT_NEAR(seenTime, 1.0 / 30, 1e-6);
    EXPECT_EQ(seenFrame, 1u);

    int frames = 0;
    // The condition is asked before each frame: true 29 times, then false. With the step above
    // that makes 30 frames, or 30 / 30 = 1 second of engine time. The backend clock shows 29 / 30,
    // because the lone Step did not wait and each frame of Run did.
    engine->Run([&] { return ++frames <= 29; });
    EXPECT_EQ(engine->time().frameCount, 30u);
    EXPECT_NEAR(engine->time().time, 1.0, 1e-5);
    EXPECT_NEAR(backend->Now(), 29.0 / 30, 1e-6);

    hooks->update = nullptr;
    engine->Step(0.5f);
    EXPECT_FLOAT_EQ(engine->time().deltaTime, 0.5f);
    EXPECT_NEAR(engine->time().time, 1.5, 1e-5);
}

TEST_F(Frame, AppEventsReachActiveEnabledComponentsAndQuitEndsRun) {
    std::vector<std::string> got;
    // The tag is captured by value because the parameter is gone once add returns, long before the
    // events arrive.
    auto add = [&](Node* n, const std::string& tag) {
        auto* h = n->AddComponent<Hooks>();
        h->focus = [&, tag](bool f) { got.push_back(tag + (f ? ".focus" : ".blur")); };
        h->pause = [&, tag](bool p) { got.push_back(tag + (p ? ".pause" : ".resume")); };
        h->quit = [&, tag] { got.push_back(tag + ".quit"); };
        return h;
    };
    add(scene().CreateNode("Main"), "main");
    Node* hidden = scene().CreateNode("hidden");
    // The inner node is active itself and silenced only by its parent, while the one tagged off
    // has an active node but a disabled component.
    add(hidden->AddChild("inner"), "hidden");
    hidden->SetActive(false);
    add(scene().CreateNode("off"), "off")->SetEnabled(false);

    backend->SendAppEvent(eng::AppEvent::FocusLost);
    backend->SendAppEvent(eng::AppEvent::Paused);
    engine->Step();
    backend->SendAppEvent(eng::AppEvent::Resumed);
    backend->SendAppEvent(eng::AppEvent::FocusGained);
    engine->Step();
    EXPECT_EQ(got,
              (std::vector<std::string>{"main.blur", "main.pause", "main.resume", "main.focus"}));
    got.clear();

    int frames = 0;
    backend->SendAppEvent(eng::AppEvent::Quit);
    // The quit is handled in the first frame, so the condition is asked once. The limit of 100
    // only keeps a failing test from looping for ever.
    engine->Run([&] { return ++frames < 100; });
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_EQ(got, std::vector<std::string>{"main.quit"});
}

// Scene order is depth first: a node's components as they were added, then its children, then the
// next sibling. Each Start comes directly before that component's own first Update, not in a
// separate pass.
TEST_F(Frame, UpdatesRunInSceneOrderAfterAStartAndSkipInactiveOrDisabled) {
    auto add = [&](Node* n, const std::string& tag) {
        auto* h = n->AddComponent<Hooks>();
        h->start = [&, tag] { log.push_back(tag + ".start"); };
        h->update = [&, tag](float) { log.push_back(tag); };
        return h;
    };
    Node* a = scene().CreateNode("a");
    add(a, "a1");
    add(a, "a2");
    add(a->AddChild("child"), "c");
    Node* b = scene().CreateNode("b");
    add(b, "b");
    add(scene().CreateNode("inactive"), "never")->node()->SetActive(false);
    add(scene().CreateNode("disabled"), "never")->SetEnabled(false);

    engine->Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1.start", "a1", "a2.start", "a2", "c.start", "c",
                                             "b.start", "b"}));
    log.clear();

    // What a component adds during the updates takes part from the next frame.
    auto* first = a->GetComponent<Hooks>();
    // Replaces the update of a1. Unlike an added node, a hidden one drops out at once: c would
    // come later in this same frame and is already skipped. The childCount test adds late only
    // once.
    first->update = [&](float) {
        log.push_back("a1");
        if (b->childCount() == 0) add(b->AddChild("late"), "late");
        a->child(0)->SetActive(false);
    };
    engine->Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b"}));
    log.clear();
    engine->Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "b", "late.start", "late"}));
}

// A cloneable widget that counts its frame calls, for the subtrees below.
struct Ticker : eng::CloneableComponent<Ticker> {
    // Update uses the pointer unchecked, so it must be set before the next step. A clone gets
    // pointer and tag from its template, which is why the copy below logs t to the same vector.
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void Update(float) override { log->push_back(tag); }
};

// Start only: the widget is started once however often the scene around it changes.
struct StartOnly : eng::Component {
    int* starts = nullptr;
    void Start() override { ++*starts; }
};

TEST_F(Frame, UpdatesFollowSubtreesMovedClonedShownAndHiddenAmongPlainWidgets) {
    // Pictures want no frame calls; the updaters among them must still get theirs in scene
    // order whatever happens to the subtrees around them.
    Node* shown = scene().CreateNode("shown");
    Node* hidden = scene().CreateNode("hidden");
    hidden->SetActive(false);
    for (int i = 0; i < 3; ++i) shown->AddChild("pic")->AddComponent<eng::Image>();
    int starts = 0;
    shown->AddChild("startOnly")->AddComponent<StartOnly>()->starts = &starts;
    auto ticker = [&](Node* n, const std::string& tag) {
        auto* t = n->AddComponent<Ticker>();
        t->log = &log;
        t->tag = tag;
        return t;
    };
    Node* mover = hidden->AddChild("mover");
    mover->AddChild("pic")->AddComponent<eng::Image>();
    ticker(mover->AddChild("deep"), "m");
    Node* templ = hidden->AddChild("template");
    ticker(templ, "t");
    ticker(shown, "s");
    Node* copy = nullptr;

    // Each change acts on the scene left by those before it, so their order matters: copy is null
    // until the second entry fills it, and the fifth moves it.
    const std::vector<std::function<void()>> changes = {
        [&] { mover->SetParent(shown); },            // out of a hidden subtree
        [&] { copy = templ->Clone(shown); },         // a copy of a hidden template
        [&] { shown->child(0)->SetActive(false); },  // a picture hidden
        [&] { shown->child(1)->Destroy(); },         // a picture gone
        [&] { copy->SetSiblingIndex(0); },           // moved before the others
        [&] { shown->GetComponent<Ticker>()->SetEnabled(false); },
        [&] { mover->SetActive(false); },
    };
    // Row i is the log of the second frame after change i. At the end s falls silent with its
    // component disabled, then m with mover hidden, leaving the copy's t.
    const std::vector<std::vector<std::string>> expected = {
        {"s", "m"},       // the moved one from the next frame on
        {"s", "m", "t"},  // the copy too
        {"s", "m", "t"}, {"s", "m", "t"},
        {"s", "t", "m"},  // the copy first among the children, after shown's own
        {"t", "m"},      {"t"},
    };
    engine->Step();
    EXPECT_EQ(log, (std::vector<std::string>{"s"}));
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        engine->Step();  // the change's frame
        log.clear();
        engine->Step();
        EXPECT_EQ(log, expected[i]) << "after change " << i;
        log.clear();
    }
    EXPECT_EQ(starts, 1);
}
TEST_F(Frame, AStillSceneIsDrawnAsUnchanged) {
    Node* n = scene().CreateNode("n");
    n->AddComponent<eng::Image>();
    engine->Step();
    // The first frame counts as changed. The ten after it still reach the backend, giving 1 + 10 =
    // 11 render calls, but the changed count stays at 1.
    const uint64_t changed = engine->changedFrames();
    EXPECT_EQ(changed, 1u);
    for (int i = 0; i < 10; ++i) engine->Step();
    EXPECT_EQ(engine->changedFrames(), changed);
    EXPECT_EQ(backend->renderCalls(), 11u);
    EXPECT_EQ(backend->changedRenders(), changed);

    n->SetLocalPosition({1, 0, 0});
    engine->Step();
    engine->Step();
    EXPECT_EQ(engine->changedFrames(), changed + 1);

    // A playing effect changes every frame until it ends by itself.
    auto* fx = n->AddComponent<eng::ParticleEffect>();
    eng::ParticleEmitter e;
    // The particles live 0.2 s, longer than the 0.1 s duration, so the effect ends near 0.2 s, or
    // 6 frames at 30 a second. The bounds of 6 to 8 allow for the edges, and 12 steps cover 0.4 s.
    e.duration = 0.1f;
    e.bursts = {{0, 3}};
    e.lifetime = {0.2f, 0.2f};
    e.speed = {100, 100};
    fx->SetEmitter(e);
    fx->Play();
    const uint64_t before = engine->changedFrames();
    for (int i = 0; i < 12; ++i) engine->Step();
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_NEAR(fx->elapsed(), 0.2f, 1.0f / 30);
    const uint64_t played = engine->changedFrames() - before;
    EXPECT_GE(played, 6u);
    EXPECT_LE(played, 8u);
    fx->SetLoop(true);
    fx->Play();
    for (int i = 0; i < 12; ++i) engine->Step();
    EXPECT_TRUE(fx->isPlaying());
}

TEST_F(Frame, CapturesLandInTheWritableFolderOrReportFailure) {
    struct Result {
        bool called = false, ok = false;
        fs::path file;
    };
    auto capture = [&](const std::string& name, Result& r) {
        // The callback writes through a reference and runs during a later Step, so each Result
        // must stay alive until that step is done.
        engine->CaptureScreenshot(name, [&r](bool ok, const fs::path& f) { r = {true, ok, f}; });
    };
    Result noRenderer;
    capture("shot.png", noRenderer);
    engine->Step();
    EXPECT_TRUE(noRenderer.called);
    EXPECT_FALSE(noRenderer.ok);

    backend->SetRenderer([](eng::Scene&, const fs::path* file) {
        if (file) std::ofstream(*file) << "png";
        return true;
    });
    Result leadingSlash, climbing;
    // The leading slash has to be dropped, since joining a rooted path to dir with the filesystem
    // library would discard dir. The name climbing out with two dots is refused, but its callback
    // still comes, in the same frame.
    capture("/Plinkoro-GameOver-Screen.png", leadingSlash);
    capture("../outside.png", climbing);
    engine->Step();
    const fs::path dir = engine->platform().WritableDir();
    EXPECT_TRUE(leadingSlash.ok);
    EXPECT_EQ(leadingSlash.file, dir / "Plinkoro-GameOver-Screen.png");
    EXPECT_TRUE(fs::exists(leadingSlash.file));
    EXPECT_TRUE(climbing.called);
    EXPECT_FALSE(climbing.ok);
    EXPECT_FALSE(fs::exists(dir.parent_path() / "outside.png"));
}

// A window of the test's own: the test moves its clock; waiting jumps to the deadline.
struct FakeWindow : eng::Backend {
    double now = 100;
    std::vector<double> waits;
    eng::RecordingAudio sound;
    bool headless() const override { return false; }
    double Now() override { return now; }
    void Poll(eng::Input&, std::vector<eng::AppEvent>&) override {}
    void Render(eng::Scene&, bool) override {}
    bool Capture(const fs::path&) override { return false; }
    // Each deadline is recorded, but the clock never goes back: one already past leaves it alone.
    void WaitUntil(double deadline) override {
        waits.push_back(deadline);
        if (deadline > now) now = deadline;
    }
    eng::AudioDevice& audio() override { return sound; }
};

TEST(WindowedFrame, UsesRealElapsedTimeCappedAtATenthOfASecond) {
    auto w = std::make_unique<FakeWindow>();
    FakeWindow* win = w.get();
    eng::Engine engine(std::move(w));
    engine.SetTargetFrameRate(30);
    engine.Step();
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 1.0f / 30);
    win->now += 0.05;
    engine.Step();
    EXPECT_NEAR(engine.time().deltaTime, 0.05, 1e-6);
    win->now += 5;  // a stall
    engine.Step();
    EXPECT_NEAR(engine.time().deltaTime, 0.1, 1e-6);
    win->now += 0.01;
    // An explicit step wins over the 0.01 s that passed on the clock, but still resets the
    // starting point: the next frame measures 0.04, not 0.05.
    engine.Step(0.02f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.02f);
    win->now += 0.04;
    engine.Step();
    EXPECT_NEAR(engine.time().deltaTime, 0.04, 1e-6);

    // Run paces frames on deadlines one frame apart.
    int frames = 0;
    const double start = win->now;
    engine.Run([&] { return ++frames <= 3; });
    ASSERT_EQ(win->waits.size(), 3u);
    // The clock moves only by waiting here, so the deadlines are start + 1/30, 2/30 and 3/30; the
    // last frame is followed by a wait too.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(win->waits[i], start + double(i + 1) / 30, 1e-9);
}

}  // namespace
