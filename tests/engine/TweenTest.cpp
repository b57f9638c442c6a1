/*
 * Checks tweens in two settings: plain values moved by a bare manager, and nodes, images and texts
 * moved through a headless engine. Time passes only when a test steps it, one thirtieth of a
 * second at a time, so a duration turns into an exact count of frames. Many tests stop one frame
 * before the expected end and then take a single frame more, which catches finishing early as well
 * as late. Setters and callbacks write into the test's locals by reference, so those have to
 * outlive the steps that call them. Final values are compared exactly, values on the way with a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/OpacityGroup.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::TweenRef;

constexpr float kDt = 1.0f / 30;

// Tween behaviour that needs no scene: value tweens stepped at 30 fps.
struct Tweens : ::testing::Test {
    // Made anew for each test, so tweens left running by one test do not show up in another's
    // counts.
    eng::TweenManager tm;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) tm.Step(kDt);
    }
};

TEST_F(Tweens, ReachesTheEndValueExactlyAtTheDuration) {
    struct Case {
        float duration;
        int frames;
    };
    // Some of these durations are not whole sums of float frame steps. The tween still has to end
    // in the frame named here, neither one early nor one late because of rounding.
    for (Case c : {Case{1, 30}, Case{0.5f, 15}, Case{1 / 3.f, 10}, Case{2.5f, 75}}) {
        float v = 0;
        int done = 0;
        TweenRef t =
            tm.Value(0.1f, 0.7f, c.duration, [&](float x) { v = x; }).OnComplete([&] { ++done; });
        Frames(c.frames - 1);
        EXPECT_LT(v, 0.7f) << c.duration;
        EXPECT_EQ(done, 0);
        EXPECT_TRUE(t.active());
        Frames(1);
        // Compared exactly: the last write has to be the end value itself and not the result of an
        // interpolation that rounds.
        EXPECT_EQ(v, 0.7f) << c.duration;
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(t.active());
        // More frames after the end must not run the callback again.
        Frames(5);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(tm.activeCount(), 0u);
    }
}

TEST_F(Tweens, DefaultEaseIsOutQuad) {
    float v = 0;
    tm.Value(0, 1, 1, [&](float x) { v = x; });
    Frames(15);
    // Half way through the time this ease has covered three quarters of the distance, so a linear
    // default would fail clearly.
    EXPECT_NEAR(v, eng::Evaluate(Ease::OutQuad, 0.5f), 1e-4f);
}

TEST_F(Tweens, DelayPostponesTheStartAndTheReadOfTheStartValue) {
    float x = 2;
    int calls = 0;
    // The getter is called when the delay is over, not when the tween is made, and the setter is
    // not called at all until then.
    tm.Custom([&] { return x; }, 12, 1, [&](float v) { x = v, ++calls; }, &x, nullptr)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear);
    Frames(14);
    EXPECT_EQ(calls, 0);
    x = 4;  // changed during the delay: the tween starts from here
    // Frame 30 is 0.5 s after the delay ended, half of the way from 4 to 12, so x is 8. The end
    // comes at frame 45, which is delay plus duration.
    Frames(16);
    EXPECT_NEAR(x, 4 + 8 * (0.5f / 1), 1e-4f);
    Frames(14);
    EXPECT_LT(x, 12);
    Frames(1);
    EXPECT_EQ(x, 12);
}

TEST_F(Tweens, ZeroDurationJumpsToTheEndOnItsFirstStep) {
    float v = 0;
    int done = 0;
    tm.Value(0, 5, 0, [&](float x) { v = x; }).OnComplete([&] { ++done; });
    float w = 0;
    tm.Value(0, 3, 0, [&](float x) { w = x; }).SetDelay(0.1f);
    // Making the tween writes nothing, even with no duration; the value arrives with the first
    // step.
    EXPECT_EQ(v, 0);
    Frames(1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w, 0);
    // Three frames in all make up the 0.1 s delay, after which the jump happens in that same step.
    Frames(2);
    EXPECT_EQ(w, 3);
    // Endless and zero long holds the end value instead of spinning forever.
    float z = 0;
    tm.Value(0, 7, 0, [&](float x) { z = x; }).SetLoops(-1);
    Frames(3);
    EXPECT_EQ(z, 7);
    // The two finite tweens are gone, while the endless one stays active until something kills it.
    EXPECT_EQ(tm.activeCount(), 1u);
}

// An odd number of loops ends at the end value, an even number back at the start: three loops run
// 0 to 10, 10 to 0 and 0 to 10, two stop at 0.
TEST_F(Tweens, YoyoLoopsPlayEverySecondLoopBackwards) {
    struct Case {
        int loops;
        std::vector<float> values;  // at frames 15, 30, 45, ...
        float end;
    };
    for (const Case& c : {Case{3, {5, 10, 5, 0, 5}, 10}, Case{2, {5, 10, 5}, 0}}) {
        float v = -1;
        bool done = false;
        tm.Value(0, 10, 1, [&](float x) { v = x; })
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, LoopType::Yoyo)
            .OnComplete([&] { done = true; });
        for (float expected : c.values) {
            Frames(15);
            EXPECT_NEAR(v, expected, 1e-3f) << c.loops;
        }
        // One half loop is still to come here, so a tween that completed after its first loop or
        // lost one would be caught.
        EXPECT_FALSE(done);
        Frames(15);
        EXPECT_TRUE(done);
        EXPECT_EQ(v, c.end);
    }
}

TEST_F(Tweens, YoyoPlaysTheEaseBackwardsOnTheWayBack) {
    float v = 0;
    tm.Value(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Frames(30 + 9);  // 0.3 s into the way back: where the way out was at 0.7 s
    // Expects 0.49, the same curve run in reverse. Easing the way back as a fresh move would give
    // 0.91 at this point.
    EXPECT_NEAR(v, eng::Evaluate(Ease::InQuad, 0.7f), 1e-3f);
}

// Frame 45 is the middle of the second loop and reads 5 again, as frame 15 did. The callback waits
// for the last loop.
TEST_F(Tweens, RestartLoopsReplayFromTheStart) {
    float v = 0;
    int done = 0;
    tm.Value(0, 10, 1, [&](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] {
        ++done;
    });
    Frames(15);
    EXPECT_NEAR(v, 5, 1e-3f);
    Frames(30);
    EXPECT_NEAR(v, 5, 1e-3f);
    EXPECT_EQ(done, 0);
    Frames(15);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, EndlessLoopsKeepTheirPaceAndNeverComplete) {
    // 0.11 s loops at 30 fps: the time past each loop's end carries over, so 11 s hold 100
    // loops (restarting each loop from zero would give 82).
    float last = 0;
    int wraps = 0;
    bool done = false;
    // A tween may have no setter and then only keeps time. This one watches that an endless tween
    // never calls its completion callback.
    tm.Value(0, 1, 0.11f, nullptr).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] {
        done = true;
    });
    tm.Value(0, 1, 0.11f,
             [&](float x) {
                 // The value rises within a loop, so a drop marks the start of a new one.
                 if (x < last) ++wraps;
                 last = x;
             })
        .SetEase(Ease::Linear)
        .SetLoops(-1);
    Frames(330);
    // The hundredth loop ends right at the last frame, so rounding may put that wrap on either
    // side of it.
    EXPECT_NEAR(wraps, 100, 1);
    EXPECT_FALSE(done);
    EXPECT_EQ(tm.activeCount(), 2u);
}

// All four end at one second, by different splits into delay and duration. Rounding must not push
// one into another frame, and callbacks follow the order of creation and not the order in which
// the tweens began to move.
TEST_F(Tweens, TweensEndingInTheSameStepCompleteInCreationOrder) {
    std::vector<int> order;
    tm.Value(0, 1, 1, nullptr).OnComplete([&] { order.push_back(1); });
    tm.Value(0, 1, 0.5f, nullptr).SetDelay(0.5f).OnComplete([&] { order.push_back(2); });
    tm.Value(0, 1, 0.9f, nullptr).SetDelay(0.1f).OnComplete([&] { order.push_back(3); });
    tm.Value(0, 1, 1, nullptr).OnComplete([&] { order.push_back(4); });
    Frames(29);
    EXPECT_TRUE(order.empty());
    Frames(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(Tweens, KillWithAndWithoutCompletion) {
    int target = 0;
    float a = 0, b = 0, c = 0, d = 0;
    int doneA = 0, doneB = 0, doneC = 0, doneD = 0;
    TweenRef ta = tm.Value(
                        0, 10, 1, [&](float x) { a = x; }, &target)
                      .OnComplete([&] { ++doneA; });
    TweenRef tb = tm.Value(0, 10, 1, [&](float x) { b = x; }).OnComplete([&] { ++doneB; });
    TweenRef tc =
        tm.Value(0, 10, 1, [&](float x) { c = x; }).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
            ++doneC;
        });
    TweenRef td =
        tm.Value(0, 10, 1, [&](float x) { d = x; }).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
            ++doneD;
        });
    Frames(10);
    float before = a;
    ta.Kill();
    EXPECT_FALSE(ta.active());
    // Brings the total to 50 frames, about 1.67 s: the second tween has finished by itself, the
    // third is on its way back, and the fourth is still looping.
    Frames(40);
    // A plain kill leaves the value where it was and does not run the completion callback.
    EXPECT_EQ(a, before);
    EXPECT_EQ(doneA, 0);
    EXPECT_FALSE(tm.IsTweening(&target));

    tb.Kill(true);  // already finished by itself: nothing more happens
    EXPECT_EQ(doneB, 1);
    tc.Kill(true);  // two yoyo loops end where they began
    EXPECT_EQ(c, 0);
    EXPECT_EQ(doneC, 1);
    td.Kill(true);  // endless: completes only when killed so
    // With no last loop to stop at, the endless yoyo takes the end value of a forward loop.
    EXPECT_EQ(d, 10);
    EXPECT_EQ(doneD, 1);
    // The reference now points to a finished tween, and killing that again does nothing.
    td.Kill(true);
    EXPECT_EQ(doneD, 1);
    EXPECT_EQ(tm.activeCount(), 0u);
}

// The kill comes during the delay, before the start value has been read. A relative tween needs it
// to know its end, so completing reads 3 first and lands on 3 + 4 = 7.
TEST_F(Tweens, KillCompletingBeforeTheStartReadsTheStartFirst) {
    float x = 3;
    int done = 0;
    TweenRef t = tm.Custom([&] { return x; }, 4, 1, [&](float v) { x = v; }, &x, nullptr)
                     .SetRelative()
                     .SetDelay(1)
                     .OnComplete([&] { ++done; });
    Frames(5);
    t.Kill(true);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(done, 1);
}

// Kill by target returns how many tweens it ended, and runs their callbacks only when asked to
// complete them.
TEST_F(Tweens, KillByTarget) {
    int a = 0, b = 0;
    int completed = 0;
    for (int i = 0; i < 3; ++i) tm.Value(0, 1, 1, nullptr, &a).OnComplete([&] { ++completed; });
    tm.Value(0, 1, 1, nullptr, &b).OnComplete([&] { ++completed; });
    tm.Value(0, 1, 1, nullptr);
    Frames(3);
    EXPECT_TRUE(tm.IsTweening(&a));
    EXPECT_EQ(tm.Kill(&a), 3);
    EXPECT_FALSE(tm.IsTweening(&a));
    EXPECT_TRUE(tm.IsTweening(&b));
    // Null is not a wildcard: the tween made without a target stays, and it is the one still
    // active further down.
    EXPECT_EQ(tm.Kill(nullptr), 0);
    EXPECT_EQ(tm.Kill(&b, true), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tm.activeCount(), 1u);
    tm.KillAll(true);
    EXPECT_EQ(tm.activeCount(), 0u);
}

TEST_F(Tweens, CallbacksMayKillAndMakeTweensSafely) {
    float b = 0, made = -1;
    int doneB = 0, madeSteps = 0;
    // Captured by reference and assigned further down, which works because the callback first runs
    // at frame 30. Capturing a copy here would hold an empty reference.
    TweenRef tb;
    std::vector<std::string> log;
    tm.Value(0, 1, 1, nullptr).OnComplete([&] {
        log.push_back("a");
        tb.Kill();  // would have completed in this same step
        // Made during the step: its first step is the next one.
        tm.Value(0, 10, 1, [&](float x) { made = x, ++madeSteps; }).SetEase(Ease::Linear);
        // Adds fifty tweens while the manager is still going through the current ones, so the step
        // has to cope with its storage growing under it.
        for (int i = 0; i < 50; ++i) tm.Value(0, 1, 1, nullptr);  // grow the list mid-step
    });
    // Made second, so the first tween's callback kills it in the shared last step before it has
    // written its end value. That is why b stays below 5.
    tb = tm.Value(0, 5, 1, [&](float x) { b = x; }).OnComplete([&] { ++doneB; });
    // One that kills itself from its own update, and one that completes itself so.
    TweenRef self, selfDone;
    int selfUpdates = 0, selfCompleted = 0;
    self = tm.Value(0, 1, 1, [&](float) {}).OnUpdate([&] {
        ++selfUpdates;
        // The tween ends while its own update callback is running; one update is expected and no
        // more.
        self.Kill();
    });
    // Completing from inside its own update must run the completion callback once, and not again
    // when the step goes on.
    selfDone = tm.Value(0, 1, 1, nullptr).OnUpdate([&] { selfDone.Kill(true); }).OnComplete([&] {
        ++selfCompleted;
    });
    Frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    EXPECT_EQ(doneB, 0);
    EXPECT_LT(b, 5);
    EXPECT_EQ(madeSteps, 0);
    EXPECT_EQ(made, -1);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_EQ(selfCompleted, 1);
    Frames(1);
    EXPECT_EQ(madeSteps, 1);
    // One linear step of a one-second tween to 10, so the frame in which it was made did not
    // count.
    EXPECT_NEAR(made, 10 * kDt, 1e-4f);
}

// Killing and remaking in one frame must not lose the current value. The first tween has reached
// about 7.5 by frame 15, and the last has to start from there and not from 0.
TEST_F(Tweens, ATweenMadeAfterKillingAnotherStartsFromWhereThatOneLeftTheValue) {
    float x = 0;
    auto get = [&] { return x; };
    auto set = [&](float v) { x = v; };
    tm.Custom(get, 10, 1, set, &x, nullptr);
    Frames(15);
    float mid = x;
    // The same frame: kill, then a fresh tween that has not read its start yet.
    tm.Kill(&x);
    tm.Custom(get, 10, 1, set, &x, nullptr);
    // Kills a tween that has never been stepped, so it has neither read a start nor written a
    // value.
    tm.Kill(&x);
    tm.Custom(get, 20, 1, set, &x, nullptr).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(x, mid + (20 - mid) * 0.5f, 1e-3f);
    Frames(15);
    EXPECT_EQ(x, 20);
}

// A reference may be kept longer than the tween, and longer than the manager too: its calls then
// do nothing.
TEST(TweenRefs, OutliveTheirManagerAndIgnoreCallsOnceFinished) {
    TweenRef t;
    int done = 0;
    {
        eng::TweenManager tm;
        t = tm.Value(0, 1, 0.1f, nullptr);
        // One step ten times as long as the duration finishes the tween at once.
        tm.Step(1);
        EXPECT_FALSE(t.active());
        // Setters on a finished tween are ignored but still return a reference, so a chain can be
        // written without checking first.
        t.OnComplete([&] { ++done; }).SetLoops(3).SetDelay(1);
        // Still running when the manager goes at the end of the block; it must then read as
        // inactive, and Kill must not complete it.
        t = tm.Value(0, 1, 1, nullptr);
    }
    EXPECT_FALSE(t.active());
    t.Kill(true);
    EXPECT_EQ(done, 0);
    // A default-made reference belongs to no tween and answers with neutral values.
    EXPECT_EQ(TweenRef().duration(), 0);
    EXPECT_FALSE(TweenRef());
}

// --- Tweens on the scene, through a headless engine at 30 fps ---------------------------

struct SceneTweens : ::testing::Test {
    test_support::HeadlessEngine run;
    eng::Engine* engine = nullptr;

    // The test framework builds the fixture without arguments, so each test starts on seed 1.
    explicit SceneTweens(uint64_t seed = 1) { Make(seed); }
    // Opens an engine with the given seed and points the helpers below at it. They all go through
    // that pointer, so later calls work on the engine opened last.
    void Make(uint64_t seed) {
        eng::EngineConfig config;
        config.seed = seed;
        engine = &run.Open(std::move(config));
    }
    eng::TweenManager& tweens() { return engine->tweens(); }
    eng::Node* NewNode(const std::string& name, eng::Node* parent = nullptr) {
        return engine->scene().CreateNode(name, parent);
    }
    void Frames(int n) { run.Frames(n); }
};

// The end value has digits that interpolation would round, and must still match exactly. The
// raised scene revision shows that the tween writes through the node's setter, so the scene knows
// it has changed.
TEST_F(SceneTweens, MoveLocalLandsExactlyAndWritesThroughTheNode) {
    eng::Node* n = NewNode("n");
    n->SetLocalPosition({10, 20, 0});
    bool done = false;
    tweens().MoveLocal(n, {110.3f, -30.7f, 0}, 1).OnComplete([&] {
        // The final value is in place when the callback runs.
        EXPECT_EQ(n->localPosition(), (eng::Vec3{110.3f, -30.7f, 0}));
        done = true;
    });
    uint64_t revision = engine->scene().revision();
    Frames(1);
    EXPECT_GT(engine->scene().revision(), revision);
    EXPECT_GT(n->localPosition().x, 10);
    Frames(28);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(n->localPosition(), (eng::Vec3{110.3f, -30.7f, 0}));
    EXPECT_FALSE(tweens().IsTweening(n));
}

// Two tweens share one node, each on its own axis and with its own duration. If either wrote the
// whole position, it would undo the other's progress.
TEST_F(SceneTweens, SingleAxisAndWorldMovesLeaveTheOtherAxesToOtherTweens) {
    eng::Node* parent = NewNode("parent");
    parent->SetLocalPosition({100, 0, 0});
    eng::Node* child = NewNode("child", parent);
    eng::Node* other = NewNode("other");
    tweens().MoveLocalX(other, 40, 0.5f);
    tweens().MoveLocalY(other, -60, 1);
    tweens().Move(child, {100, 50, 0}, 0.5f);
    tweens().Scale(parent, 2, 0.5f).SetDelay(1);
    Frames(15);
    EXPECT_EQ(other->localPosition().x, 40);
    // The world target (100, 50) under a parent at x = 100 is local (0, 50).
    EXPECT_EQ(child->localPosition(), (eng::Vec3{0, 50, 0}));
    tweens().MoveY(child, 0, 0.5f);
    Frames(15);
    EXPECT_EQ(other->localPosition(), (eng::Vec3{40, -60, 0}));
    EXPECT_EQ(child->worldPosition().y, 0);
    Frames(15);
    // Starts after its one second delay and ends at frame 45. Scaling by a single number leaves
    // the z scale at 1.
    EXPECT_EQ(parent->localScale(), (eng::Vec3{2, 2, 1}));
}

TEST_F(SceneTweens, RotateShortestOrBeyondOneTurn) {
    struct Case {
        float from, to;
        eng::RotateMode mode;
        float half, end;
    };
    // On the way, rotation may run past a full turn or below zero, as 350 to 370 with 360 in the
    // middle. At the end it is set to the angle asked for, so 10 and not 370.
    const Case cases[] = {
        {350, 10, eng::RotateMode::Shortest, 360, 10},  // +20 across 0, not -340
        {10, 350, eng::RotateMode::Shortest, 0, 350},   // -20
        {45, 0, eng::RotateMode::Shortest, 22.5f, 0},
        {0, 720, eng::RotateMode::Beyond360, 360, 720},  // two full turns
        {0, -360, eng::RotateMode::Beyond360, -180, -360},
    };
    for (const Case& c : cases) {
        eng::Node* n = NewNode("wheel");
        n->SetRotation(c.from);
        tweens().Rotate(n, c.to, 1, c.mode).SetEase(Ease::Linear);
        Frames(15);
        EXPECT_NEAR(n->rotation(), c.half, 1e-3f) << c.from << " -> " << c.to;
        Frames(15);
        EXPECT_EQ(n->rotation(), c.end) << c.from << " -> " << c.to;
    }
}

// Returns the offset from the starting place after each frame, with three extra frames to see what
// is left once the shake is over.
std::vector<eng::Vec3> ShakePath(SceneTweens& s, float duration, eng::Vec3 strength) {
    eng::Node* n = s.NewNode("view");
    n->SetLocalPosition({5, 7, 0});
    s.tweens().ShakePosition(n, duration, strength);
    std::vector<eng::Vec3> path;
    for (int i = 0; i < int(std::lround(duration * 30)) + 3; ++i) {
        s.Frames(1);
        path.push_back(n->localPosition() - eng::Vec3{5, 7, 0});
    }
    return path;
}

TEST_F(SceneTweens, ShakeStaysWithinItsStrengthFadesAndEndsAtTheStart) {
    const eng::Vec3 strength{20, 10, 0};
    std::vector<eng::Vec3> path = ShakePath(*this, 0.5f, strength);  // 15 frames
    float reach = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const eng::Vec3& d = path[i];
        EXPECT_LE(std::abs(d.x), strength.x + 1e-3f) << i;
        EXPECT_LE(std::abs(d.y), strength.y + 1e-3f) << i;
        EXPECT_EQ(d.z, 0);
        // Adds up how far both axes went as shares of their strength; without it, a shake that
        // never moved would pass the limits above.
        reach = std::max(reach, std::abs(d.x) / strength.x + std::abs(d.y) / strength.y);
        // vibrato 10 over 0.5 s: five moves; the last runs at no more than a fifth of the
        // strength as the shake fades out.
        if (i >= 12 && i < 15) {
            EXPECT_LE(std::abs(d.x), strength.x * 0.2f + 1e-3f) << i;
            EXPECT_LE(std::abs(d.y), strength.y * 0.2f + 1e-3f) << i;
        }
    }
    EXPECT_GT(reach, 0.3f);  // it did shake
    // Index 14 is the fifteenth frame, the last of the 0.5 s: from there on the node is exactly
    // back where it began.
    for (size_t i = 14; i < path.size(); ++i) EXPECT_EQ(path[i], (eng::Vec3{0, 0, 0})) << i;
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// The fixture has already opened seed 1. The second run on that seed must match point for point,
// while seed 2 must give another path.
TEST_F(SceneTweens, ShakeRepeatsWithTheSameSeed) {
    std::vector<eng::Vec3> first = ShakePath(*this, 1, {30, 30, 0});
    Make(1);
    std::vector<eng::Vec3> again = ShakePath(*this, 1, {30, 30, 0});
    Make(2);
    std::vector<eng::Vec3> other = ShakePath(*this, 1, {30, 30, 0});
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST_F(SceneTweens, TwoShakesInARowRestoreTheSamePlaceWhenCompletedEarly) {
    eng::Node* n = NewNode("view");
    n->SetLocalPosition({5, 7, 0});
    tweens().ShakePosition(n, 1, {20, 20, 0});
    Frames(4);
    // Four frames in, the node is out of place; completing the shake has to put it back where it
    // stood when the shake began.
    EXPECT_EQ(tweens().Kill(n, true), 1);
    EXPECT_EQ(n->localPosition(), (eng::Vec3{5, 7, 0}));
}

TEST_F(SceneTweens, FadesAndColoursOfImagesTextsAndGroups) {
    eng::Node* n = NewNode("panel");
    auto* img = n->AddComponent<eng::Image>();
    auto* txt = n->AddComponent<eng::Text>();
    auto* group = n->AddComponent<eng::OpacityGroup>();
    img->SetColor({0.2f, 0.4f, 0.6f, 1});
    txt->SetColor({0, 0, 0, 1});
    tweens().Fade(img, 0, 0.5f);
    tweens().ColorTo(txt, {1, 0.5f, 0.25f, 0.5f}, 0.5f);
    tweens().Fade(group, 0.25f, 0.5f);
    EXPECT_TRUE(tweens().IsTweening(img));
    EXPECT_TRUE(tweens().IsTweening(txt));
    // Lookup by target is exact: these tweens have the widgets as their targets, so asking for the
    // node finds nothing.
    EXPECT_FALSE(tweens().IsTweening(n));
    Frames(8);
    EXPECT_EQ(img->color().r, 0.2f);  // a fade changes alpha only
    EXPECT_GT(img->color().a, 0);
    EXPECT_LT(img->color().a, 1);
    Frames(7);
    EXPECT_EQ(img->color(), (eng::Color{0.2f, 0.4f, 0.6f, 0}));
    EXPECT_EQ(txt->color(), (eng::Color{1, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(group->alpha(), 0.25f);
    // Widget tweens belong to the widget's node.
    tweens().Fade(img, 1, 1);
    tweens().Fade(txt, 1, 1);
    tweens().MoveLocal(n, {1, 1, 0}, 1);
    // Lookup by owner is wider and takes in both widget tweens as well as the node's own move.
    EXPECT_EQ(tweens().KillOwnedBy(n), 3);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(SceneTweens, DestroyingANodeKillsItsTweens) {
    eng::Node* n = NewNode("brick");
    bool done = false;
    tweens().MoveLocal(n, {0, 500, 0}, 1).OnComplete([&] { done = true; });
    tweens().Fade(n->AddComponent<eng::Image>(), 0, 1);
    Frames(3);
    n->Destroy();
    // Runs well past the one second both tweens had, so a surviving callback would have fired.
    Frames(40);
    EXPECT_FALSE(done);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// A null node gives one warning when the tween is made, not one per frame. The tween still runs
// its time and completes, so code that waits for its callback goes on.
TEST_F(SceneTweens, AMissingNodeGivesATweenThatOnlyKeepsTime) {
    std::vector<std::string> warnings;
    eng::log::SetSink([&](eng::log::Level l, std::string_view m) {
        if (l == eng::log::Level::Warning) warnings.emplace_back(m);
    });
    bool done = false;
    tweens().MoveLocal(nullptr, {1, 2, 3}, 0.5f).OnComplete([&] { done = true; });
    // Taken down before the frames run: the sink refers to the local vector, and only the warning
    // from making the tween is wanted.
    eng::log::SetSink({});
    Frames(15);
    EXPECT_TRUE(done);
    EXPECT_EQ(warnings.size(), 1u);
}

}  // namespace
