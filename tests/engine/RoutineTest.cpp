/*
 * Drives the routine runner by hand, with a clock and frame counter that the tests move
 * themselves, and then through a headless engine to see where in a real frame each kind of wait
 * resumes. The coroutines report by writing the frame they resume in, or a line of text, through
 * raw pointers to the test's locals. Such a local has to live until the coroutine has ended or
 * been stopped, since Guard writes even while a coroutine's frame is being destroyed. Expected
 * frame numbers are counted from the steps a test makes, not from real time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Routine;
using eng::RoutineId;
using eng::WaitEndOfFrame;
using eng::WaitFrame;
using eng::WaitSeconds;

// The engine's frame order for routines: the clock moves at the start of a frame, the
// sequence step runs after the updates and tweens, the end-of-frame step after drawing.
struct Frames {
    // The default is 1/30 rounded to float and then widened, slightly above the true 1/30, so
    // thirty steps add up to just over one second.
    explicit Frames(double step = 1.0f / 30) : dt(step) {}
    double dt;
    double clock = 0;
    int frame = 0;
    // Keeps the address of clock and so sees time move without being told. A Frames object has to
    // stay in place: a copied runner would go on reading the first object's clock.
    eng::RoutineRunner runner{&clock};

    // Separate from EndFrame so that a test can start a routine between the two, as an update in
    // that frame would.
    void BeginFrame() {
        ++frame;
        clock += dt;
    }
    void EndFrame() {
        runner.StepFrame();
        runner.StepEndOfFrame();
    }
    void Frame() {
        BeginFrame();
        EndFrame();
    }
    void Run(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

// The frame number is read after the wait, so it is the frame of the resume and not of the start.
Routine RecordAfterSeconds(float seconds, const int* frame, int* at) {
    co_await WaitSeconds{seconds};
    *at = *frame;
}

// Writes only after a wait, so starting it records nothing; it ends in the same step as its last
// entry.
Routine RecordEachFrame(int times, const int* frame, std::vector<int>* at) {
    for (int i = 0; i < times; ++i) {
        co_await WaitFrame{};
        at->push_back(*frame);
    }
}

// Its destructor runs both when the coroutine finishes and when its frame is destroyed in
// mid-wait. The resumed counter in HoldGuard tells the two apart.
struct Guard {
    bool* destroyed;
    ~Guard() { *destroyed = true; }
};

Routine HoldGuard(bool* destroyed, int* resumed) {
    Guard g{destroyed};
    co_await WaitSeconds{10};
    ++*resumed;
}

// Stops one frame short to prove the wait does not end early, then takes one more frame to prove
// it is not late.
TEST(Routine, WaitSecondsResumesAtTheFrameWhoseClockReachesTheWait) {
    struct Case {
        double dt;
        float seconds;
        int frame;
    };
    // 0.1 s summed ten times in doubles is 0.9999999999999999: still frame 10.
    const Case cases[] = {{1.0f / 30, 1, 30}, {1.0f / 30, 0.5f, 15}, {0.1, 1, 10},
                          {1.0 / 30, 1, 30},  {1.0f / 30, 0, 1},     {1.0f / 60, 1, 60}};
    for (const Case& c : cases) {
        Frames f(c.dt);
        int at = -1;
        EXPECT_NE(f.runner.Start(RecordAfterSeconds(c.seconds, &f.frame, &at)), 0u);
        // For the zero-second case this runs no frames, so the next check shows that Start alone
        // does not get past a zero wait.
        f.Run(c.frame - 1);
        EXPECT_EQ(at, -1) << c.seconds << " s at dt " << c.dt;
        f.Frame();
        EXPECT_EQ(at, c.frame) << c.seconds << " s at dt " << c.dt;
        EXPECT_EQ(f.runner.count(), 0u);
    }
}

// The wait begins on a clock that already shows seven frames: 7 + 30 = 37, not 30.
TEST(Routine, WaitSecondsCountsFromWhenTheWaitBegan) {
    Frames f;
    f.Run(7);
    int at = -1;
    f.runner.Start(RecordAfterSeconds(1, &f.frame, &at));
    f.Run(40);
    EXPECT_EQ(at, 37);
}

TEST(Routine, WaitFrameResumesInTheNextFramesStep) {
    Frames f;
    std::vector<int> before, during;
    // Started between frames: the next sequence step is the next frame.
    f.runner.Start(RecordEachFrame(3, &f.frame, &before));
    f.Frame();
    // Started during a frame's updates (clock already moved): not in this frame's step.
    f.BeginFrame();
    f.runner.Start(RecordEachFrame(2, &f.frame, &during));
    f.EndFrame();
    // Goes on to frame 5, one past the last expected entry, so an extra resume would show.
    f.Run(3);
    EXPECT_EQ(before, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(during, (std::vector<int>{3, 4}));
}

Routine EndOfFrameTwice(const int* frame, const int* phase, std::vector<std::pair<int, int>>* at) {
    co_await WaitEndOfFrame{};
    at->push_back({*frame, *phase});
    // Awaited inside the end-of-frame step: the next frame's end.
    co_await WaitEndOfFrame{};
    at->push_back({*frame, *phase});
}

// Only the test changes phase, between the two steps. {1, 1} therefore means resumed inside frame
// 1's end step; the second entry reads 2 because phase keeps that value through frame 2.
TEST(Routine, WaitEndOfFrameResumesAtTheEndOfThisFrameThenTheNext) {
    Frames f;
    int phase = 0;  // 1: sequence step done, 2: end of frame
    std::vector<std::pair<int, int>> at;
    f.BeginFrame();
    f.runner.Start(EndOfFrameTwice(&f.frame, &phase, &at));
    f.runner.StepFrame();
    phase = 1;
    EXPECT_TRUE(at.empty());
    f.runner.StepEndOfFrame();
    phase = 2;
    f.Frame();
    using P = std::pair<int, int>;
    EXPECT_EQ(at, (std::vector<P>{{1, 1}, {2, 2}}));
}

TEST(Routine, StopDestroysTheFrameAtOnce) {
    Frames f;
    bool destroyed = false;
    int resumed = 0;
    RoutineId id = f.runner.Start(HoldGuard(&destroyed, &resumed));
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(f.runner.running(id));
    EXPECT_TRUE(f.runner.Stop(id));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(f.runner.running(id));
    EXPECT_FALSE(f.runner.Stop(id));
    EXPECT_EQ(f.runner.count(), 0u);
    // 400 frames are over 13 seconds, well past the 10 second wait, so a routine that was still
    // alive would have resumed.
    f.Run(400);
    EXPECT_EQ(resumed, 0);
}

// Owners are compared by address only, so two plain ints serve. A null owner matches nothing, not
// even the routine started without an owner.
TEST(Routine, StopAllStopsOnlyTheOwnersRoutines) {
    Frames f;
    int a = 0, b = 0;
    bool d1 = false, d2 = false, d3 = false, d4 = false;
    int resumed = 0;
    f.runner.Start(HoldGuard(&d1, &resumed), &a);
    f.runner.Start(HoldGuard(&d2, &resumed), &a);
    f.runner.Start(HoldGuard(&d3, &resumed), &b);
    f.runner.Start(HoldGuard(&d4, &resumed));
    EXPECT_EQ(f.runner.StopAll(nullptr), 0);
    EXPECT_EQ(f.runner.StopAll(&a), 2);
    EXPECT_TRUE(d1 && d2);
    EXPECT_FALSE(d3 || d4);
    EXPECT_EQ(f.runner.count(), 2u);
    // Ten seconds are 300 frames, with one to spare; the two routines left finish normally and
    // count up resumed.
    f.Run(301);
    EXPECT_EQ(resumed, 2);
}

// State shared by the three routines below. The ids are known only once Start has returned, so
// Outer waits a frame before it reads them.
struct Nest {
    eng::RoutineRunner* runner;
    const int* frame;
    std::vector<std::string> log;
    RoutineId victim = 0;
    RoutineId self = 0;
};

// The first line is logged before any wait, which shows that Start runs a routine up to its first
// wait before returning.
Routine Inner(Nest* n) {
    n->log.push_back("inner runs " + std::to_string(*n->frame));
    co_await WaitFrame{};
    n->log.push_back("inner resumes " + std::to_string(*n->frame));
}

Routine Victim(Nest* n) {
    co_await WaitFrame{};
    n->log.push_back("victim ran");
}

Routine Outer(Nest* n) {
    co_await WaitFrame{};
    n->log.push_back("outer " + std::to_string(*n->frame));
    n->runner->Start(Inner(n));
    n->log.push_back("outer after start");
    n->runner->Stop(n->victim);
    // Stopping itself ends it at its next wait.
    n->runner->Stop(n->self);
    co_await WaitFrame{};
    n->log.push_back("outer must not resume");
}

// In frame 1 Outer resumes first, runs Inner up to its wait, then stops Victim before its turn
// comes in that same step. Inner, started during the step, resumes only in frame 2.
TEST(Routine, RoutinesStartAndStopRoutinesWhileResuming) {
    Frames f;
    Nest n{&f.runner, &f.frame, {}};
    n.self = f.runner.Start(Outer(&n));
    n.victim = f.runner.Start(Victim(&n));  // due in the same step, after Outer
    f.Run(3);
    EXPECT_EQ(n.log, (std::vector<std::string>{"outer 1", "inner runs 1", "outer after start",
                                               "inner resumes 2"}));
    EXPECT_EQ(f.runner.count(), 0u);
}

// A pending callback counts as a routine of its owner, so StopAll cancels it. The 0.2 s one would
// be due at frame 6 and is stopped after frame 1.
TEST(Routine, AfterCallsBackOnceTheTimeHasPassed) {
    Frames f;
    int half = -1, next = -1, cancelled = -1;
    int owner = 0;
    f.runner.After(0.5f, [&] { half = f.frame; });
    f.runner.After(0, [&] { next = f.frame; });
    f.runner.After(
        0.2f, [&] { cancelled = f.frame; }, &owner);
    f.Frame();
    EXPECT_EQ(f.runner.StopAll(&owner), 1);
    f.Run(20);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(half, 15);
    EXPECT_EQ(cancelled, -1);
}

// With now set it throws before its first wait, inside Start; otherwise it throws out of the next
// frame's step.
Routine ThrowAfterAFrame(bool now) {
    if (now) throw std::runtime_error("broken at once");
    co_await WaitFrame{};
    throw std::runtime_error("broken later");
}

Routine Finish() {
    co_return;
}

// Start returns 0 when the routine is already over, whether it threw or simply finished. The
// ticking routine beside them must still get its three frames.
TEST(Routine, ExceptionsAreLoggedAndEndOnlyThatRoutine) {
    std::vector<std::string> errors;
    eng::log::SetSink([&](eng::log::Level level, std::string_view m) {
        if (level == eng::log::Level::Error) errors.emplace_back(m);
    });
    Frames f;
    std::vector<int> ticks;
    f.runner.Start(RecordEachFrame(3, &f.frame, &ticks));
    EXPECT_EQ(f.runner.Start(ThrowAfterAFrame(true)), 0u);
    EXPECT_EQ(f.runner.Start(Finish()), 0u);
    EXPECT_NE(f.runner.Start(ThrowAfterAFrame(false)), 0u);
    f.Run(3);
    // The sink holds a reference to errors, so it is taken down before that vector goes, and
    // before the ASSERT below could return early.
    eng::log::SetSink({});
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("broken at once"), std::string::npos);
    EXPECT_NE(errors[1].find("broken later"), std::string::npos);
    EXPECT_EQ(ticks, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.runner.count(), 0u);
}

// The flag lives outside the inner block because Guard writes to it while the runner is being
// destroyed.
TEST(Routine, RunnerDestroysWaitingFramesWhenItGoes) {
    bool destroyed = false;
    int resumed = 0;
    {
        double clock = 0;
        eng::RoutineRunner runner(&clock);
        runner.Start(HoldGuard(&destroyed, &resumed));
        Routine unstarted = HoldGuard(&destroyed, &resumed);  // never started: freed too
    }
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(resumed, 0);
}

// --- Through a headless engine at 30 fps ----------------------------------------------

struct EngineRoutines : ::testing::Test {
    test_support::HeadlessEngine run;
    eng::Engine* engine = &run.Open();
    eng::HeadlessBackend* backend = &run.backend();
};

// The number of draws at the moment of the resume tells whether the routine ran before or after
// that frame was drawn.
struct Seen {
    uint64_t frame = 0;
    uint64_t renders = 0;
};

Routine RecordAfter(eng::Engine* e, eng::HeadlessBackend* b, int kind, Seen* seen) {
    if (kind == 0) co_await WaitEndOfFrame{};
    if (kind == 1) co_await WaitFrame{};
    if (kind == 2) co_await WaitSeconds{1};
    *seen = {e->time().frameCount, b->renderCalls()};
}

TEST_F(EngineRoutines, WaitsResumeAtTheirPlaceInTheFrame) {
    Seen end, next, second;
    engine->routines().Start(RecordAfter(engine, backend, 0, &end));
    engine->routines().Start(RecordAfter(engine, backend, 1, &next));
    engine->routines().Start(RecordAfter(engine, backend, 2, &second));
    engine->Step();
    // The end of the frame comes after drawing; the sequence step before it.
    EXPECT_EQ(end.frame, 1u);
    EXPECT_EQ(end.renders, 1u);
    EXPECT_EQ(next.frame, 1u);
    EXPECT_EQ(next.renders, 0u);
    // With the step above this makes 29 frames, one short of the full second.
    for (int i = 0; i < 28; ++i) engine->Step();
    EXPECT_EQ(second.frame, 0u);
    engine->Step();
    EXPECT_EQ(second.frame, 30u);
    EXPECT_EQ(engine->routines().count(), 0u);
}

// The pointers are copied into the coroutine when Start runs, so a test sets them after
// AddComponent and before the first Step. Passing this as owner is what ties the endless loop to
// the component's life.
struct Looper : eng::Component {
    int* ticks = nullptr;
    bool* destroyed = nullptr;
    // Static, so the coroutine holds no pointer to the component, only to the test's own locals.
    static Routine Loop(int* ticks, bool* destroyed) {
        Guard g{destroyed};
        for (;;) {
            co_await WaitFrame{};
            ++*ticks;
        }
    }
    void Start() override { eng::Current().routines().Start(Loop(ticks, destroyed), this); }
};

TEST_F(EngineRoutines, ADestroyedComponentsRoutinesStop) {
    int ticks = 0;
    bool destroyed = false;
    eng::Node* n = engine->scene().CreateNode("looper");
    auto* looper = n->AddComponent<Looper>();
    looper->ticks = &ticks;
    looper->destroyed = &destroyed;
    for (int i = 0; i < 5; ++i) engine->Step();
    // A lower bound, as the exact frame in which the loop first ticks is not the point here.
    EXPECT_GE(ticks, 3);
    n->Destroy();
    engine->Step();
    EXPECT_TRUE(destroyed);
    int after = ticks;
    for (int i = 0; i < 5; ++i) engine->Step();
    EXPECT_EQ(ticks, after);
    EXPECT_EQ(engine->routines().count(), 0u);
}

}  // namespace
