/*
 * Follows pointer input from raw events to frame state, and from there to clicks, drags and
 * glides. The first tests use an input object alone: events are queued, BeginFrame folds them, and
 * the result is read. The others send events through a headless backend and let the next Step act
 * on them, with positions given in world space and converted to screen space. They judge the
 * outcome by click counters and by where the scrolled content ends up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/OpacityGroup.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Node;
using eng::PointerEvent;
using eng::Vec2;
using Kind = PointerEvent::Kind;

// --- folding raw events into frame state -----------------------------------------

struct Edges {
    // The state after one BeginFrame. The flags do not exclude each other: a tap inside one frame
    // sets all three.
    bool pressed, held, released;
    bool operator==(const Edges&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Edges& e) {
    return os << "{pressed " << e.pressed << ", held " << e.held << ", released " << e.released
              << "}";
}

TEST(InputFolding, PressHeldAndReleaseOverOneOrSeveralFrames) {
    struct Case {
        const char* what;
        bool multiTouch;
        // The events of frames[i] are queued before the i-th BeginFrame, and want[i] is the state
        // read after it, so both lists need the same length.
        std::vector<std::vector<PointerEvent>> frames;
        std::vector<Edges> want;
    };
    const PointerEvent down{Kind::Down, {10, 20}}, up{Kind::Up, {10, 20}},
        move{Kind::Move, {30, 40}};
    const PointerEvent down1{Kind::Down, {50, 50}, 1}, up1{Kind::Up, {50, 50}, 1};
    // With multi-touch on, a second finger landing counts as a new press although the pointer is
    // already held. Lifting the first one then gives released and held together, because the other
    // finger is still down; held ends with the last finger.
    const Case cases[] = {
        {"press, hold, release",
         false,
         {{down}, {}, {move}, {up}, {}},
         {{true, true, false},
          {false, true, false},
          {false, true, false},
          {false, false, true},
          {false, false, false}}},
        {"tap within one frame",
         false,
         {{down, up}, {}},
         {{true, true, true}, {false, false, false}}},
        {"release and press again in one frame",
         false,
         {{down}, {up, down}, {}},
         {{true, true, false}, {true, true, true}, {false, true, false}}},
        {"a second finger is ignored with multi-touch off",
         false,
         {{down1}, {up1}, {down, down1}, {up1}},
         {{false, false, false}, {false, false, false}, {true, true, false}, {false, true, false}}},
        {"any finger drives the pointer with multi-touch on",
         true,
         {{down1}, {down}, {up1}, {up}},
         {{true, true, false}, {true, true, false}, {false, true, true}, {false, false, true}}},
        {"an up without a down releases nothing", false, {{up}}, {{false, false, false}}},
    };
    for (const Case& c : cases) {
        eng::Input in;
        in.SetMultiTouch(c.multiTouch);
        ASSERT_EQ(c.frames.size(), c.want.size()) << c.what;
        for (size_t f = 0; f < c.frames.size(); ++f) {
            for (auto& e : c.frames[f]) in.Queue(e);
            in.BeginFrame();
            // The extra parentheses keep the macro from splitting its arguments at the commas
            // inside the braces.
            EXPECT_EQ((Edges{in.pressed(), in.held(), in.released()}), c.want[f])
                << c.what << ", frame " << f;
        }
    }
}

TEST(InputFolding, PositionsAndViewport) {
    eng::Input in;
    in.SetDesignSize({640, 1136});
    in.Queue({Kind::Down, {160, 284}});
    // Two events in one frame leave the later position. Divided by the design size it gives 320 /
    // 640 = 0.5 and 568 / 1136 = 0.5.
    in.Queue({Kind::Move, {320, 568}});
    in.BeginFrame();
    EXPECT_EQ(in.screenPosition(), (Vec2{320, 568}));
    EXPECT_EQ(in.viewportPosition(), (Vec2{0.5f, 0.5f}));
    in.Queue({Kind::Move, {640, 0}});
    in.BeginFrame();
    EXPECT_EQ(in.previousScreenPosition(), (Vec2{320, 568}));
    EXPECT_EQ(in.viewportPosition(), (Vec2{1, 0}));
    // Finger 1 does not move the pointer when multi-touch is off.
    in.SetMultiTouch(false);
    in.Queue({Kind::Move, {1, 1}, 1});
    in.BeginFrame();
    EXPECT_EQ(in.screenPosition(), (Vec2{640, 0}));
}

// --- pointer dispatch: buttons and scroll views -------------------------------------

struct Pointer : ::testing::Test {
    test_support::HeadlessEngine run;
    eng::Engine* engine = &run.Open();
    eng::HeadlessBackend* backend = &run.backend();
    // Runs after the members are initialised, so the engine is already open. With multi-touch off
    // only finger 0 drives the pointer.
    Pointer() { engine->input().SetMultiTouch(false); }
    eng::Scene& scene() { return engine->scene(); }

    // A button with a picture that takes the pointer; counts its clicks.
    Node* MakeButton(const std::string& name, Vec2 pos, Vec2 size, int* clicks,
                     Node* parent = nullptr) {
        // The position is relative to the parent, if one is given. The handler keeps the clicks
        // pointer, so the counter must outlive the last step that can click.
        Node* n = scene().CreateNode(name, parent);
        n->SetLocalPosition({pos.x, pos.y, 0});
        n->SetSize(size);
        n->AddComponent<eng::Image>();
        n->AddComponent<eng::Button>()->SetOnClick([clicks] { ++*clicks; });
        return n;
    }
    Vec2 S(Vec2 world) { return scene().WorldToScreen(world); }
    // Press and release reach the engine in one frame, which still has to count as a full click.
    void Tap(Vec2 world) {
        backend->Press(S(world));
        backend->Release(S(world));
        engine->Step();
    }
};

TEST_F(Pointer, ClickNeedsPressAndReleaseOverTheSameButton) {
    int a = 0, b = 0;
    MakeButton("a", {0, 0}, {100, 100}, &a);
    MakeButton("b", {200, 0}, {100, 100}, &b);

    Tap({10, 10});
    EXPECT_EQ(a, 1);
    EXPECT_TRUE(engine->pointerOverUI());

    // Held over several frames, released inside.
    backend->Press(S({0, 0}));
    engine->Step();
    // The press alone does not click; the count goes up only with the release further down.
    EXPECT_EQ(a, 1);
    backend->Move(S({20, 0}));  // moving within the button is fine
    engine->Step();
    backend->Release(S({20, 0}));
    engine->Step();
    EXPECT_EQ(a, 2);

    // Released outside, or over another button: no click anywhere.
    backend->Press(S({0, 0}));
    engine->Step();
    backend->Release(S({0, 300}));
    engine->Step();
    backend->Press(S({0, 0}));
    engine->Step();
    backend->Release(S({200, 0}));
    engine->Step();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 0);

    // Nothing under the pointer.
    Tap({0, 400});
    EXPECT_FALSE(engine->pointerOverUI());
}

TEST_F(Pointer, TheTopmostElementTakesThePress) {
    int parent = 0, child = 0, later = 0;
    Node* p = MakeButton("parent", {0, 0}, {300, 300}, &parent);
    MakeButton("child", {0, 0}, {100, 100}, &child, p);
    Tap({0, 0});
    EXPECT_EQ(child, 1);
    EXPECT_EQ(parent, 0);
    // A later top-level sibling draws over both.
    MakeButton("later", {0, 0}, {50, 50}, &later);
    Tap({0, 0});
    EXPECT_EQ(later, 1);
    EXPECT_EQ(child, 1);
    // Outside the child, still inside the parent.
    Tap({120, 120});
    EXPECT_EQ(parent, 1);
    // A text over the child lets presses through until its raycast is on; then the press
    // lands on the text, whose nearest button is the parent's.
    Node* label = scene().CreateNode("label", p);
    // The label is added to the parent after the child, so it lies above it. The taps at y = 40
    // hit the child, which reaches to 50, but miss the later button, which ends at 25.
    label->SetSize({300, 300});
    auto* txt = label->AddComponent<eng::Text>();
    Tap({0, 40});
    EXPECT_EQ(child, 2);
    txt->SetRaycastTarget(true);
    Tap({0, 40});
    EXPECT_EQ(child, 2);
    EXPECT_EQ(parent, 2);
}

TEST_F(Pointer, OpacityGroupsAndInteractableGateClicks) {
    int under = 0, over = 0;
    MakeButton("under", {0, 0}, {200, 200}, &under);
    Node* panel = scene().CreateNode("panel");
    auto* group = panel->AddComponent<eng::OpacityGroup>();
    Node* top = MakeButton("over", {0, 0}, {100, 100}, &over, panel);

    Tap({0, 0});
    EXPECT_EQ(over, 1);
    // Not blocking raycasts: the panel is see-through to the pointer.
    group->SetBlocksRaycasts(false);
    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    // Not interactable: the panel still takes the press, but nothing clicks.
    group->SetBlocksRaycasts(true);
    group->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    EXPECT_TRUE(engine->pointerOverUI());
    group->SetInteractable(true);
    // A button switched off by itself still takes the press as well, so the one underneath gets no
    // click from the next tap.
    top->GetComponent<eng::Button>()->SetInteractable(false);
    Tap({0, 0});
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 1);
    // Hidden while held: no click on release.
    top->GetComponent<eng::Button>()->SetInteractable(true);
    backend->Press(S({0, 0}));
    engine->Step();
    panel->SetActive(false);
    backend->Release(S({0, 0}));
    engine->Step();
    EXPECT_EQ(over, 1);
}

TEST_F(Pointer, ClickHandlersMayDestroyTheirButton) {
    int clicks = 0;
    Node* b = MakeButton("b", {0, 0}, {100, 100}, &clicks);
    // Destroy takes effect only after the handlers are done, so the one added next still runs. The
    // count of 2 is the handler from MakeButton plus that last one.
    b->GetComponent<eng::Button>()->AddOnClick([b] { b->Destroy(); });
    b->GetComponent<eng::Button>()->AddOnClick([&] { ++clicks; });
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(scene().Find("b"), nullptr);
    Tap({0, 0});
    EXPECT_EQ(clicks, 2);
}

// A viewport 200 wide at the origin with 600 of content, left edges aligned.
struct Scroll : Pointer {
    Node* view = nullptr;
    Node* content = nullptr;
    eng::ScrollView* sv = nullptr;
    std::vector<float> values;
    int begins = 0, ends = 0, clicks = 0;
    // With its pivot on the left edge, the content's x runs from -100 at position 0 to -100 - (600
    // - 200) = -500 at position 1. The cell is centred at -100 + 50 = -50 and spans -90 to -10, so
    // a press at -50 hits it.
    Scroll() {
        view = scene().CreateNode("Levels");
        view->SetSize({200, 100});
        view->AddComponent<eng::Image>();
        sv = view->AddComponent<eng::ScrollView>();
        content = view->AddChild("Content");
        content->SetSize({600, 100});
        content->SetPivot({0, 0.5f});
        content->SetLocalPosition({-100, 0, 0});
        MakeButton("cell", {50, 0}, {80, 80}, &clicks, content);
        sv->SetOnValueChanged([this](float v) { values.push_back(v); });
        sv->SetOnBeginDrag([this] { ++begins; });
        sv->SetOnEndDrag([this] { ++ends; });
    }
    // Moves a pointer that is already pressed, one frame per call; the caller presses before and
    // releases after.
    void DragTo(float x) {
        backend->Move(S({x, 0}));
        engine->Step();
    }
};

TEST_F(Scroll, DragsMoveTheContentWithinItsRangeAndCancelTheClick) {
    EXPECT_EQ(sv->content(), content);
    EXPECT_EQ(sv->normalizedPosition(), 0);

    // Small moves stay a click.
    backend->Press(S({-50, 0}));
    engine->Step();
    DragTo(-45);
    backend->Release(S({-45, 0}));
    engine->Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(begins, 0);

    // Past 8 pixels sideways it becomes a drag; the content follows the whole way.
    backend->Press(S({-50, 0}));
    engine->Step();
    // The move of 10 passes the threshold, and the content goes from -100 to -110: all 10 pixels
    // count, not just those beyond 8. At -200 the position is 100 / 400 = 0.25.
    DragTo(-60);
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(sv->dragging());
    EXPECT_FLOAT_EQ(content->localPosition().x, -110);
    DragTo(-150);
    EXPECT_FLOAT_EQ(content->localPosition().x, -200);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0.25f);
    backend->Release(S({-150, 0}));
    engine->Step();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sv->dragging());
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 0.25f);

    // Clamped at both ends.
    backend->Press(S({0, 0}));
    engine->Step();
    DragTo(-1000);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);
    EXPECT_FLOAT_EQ(content->localPosition().x, -500);
    DragTo(1000);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0);
    backend->Release(S({1000, 0}));
    engine->Step();
}

TEST_F(Scroll, NormalizedPositionIsClampedAndReportsChanges) {
    sv->SetNormalizedPosition(0.5f);
    // Half of the 400 pixels of range: -100 - 200 = -300.
    EXPECT_FLOAT_EQ(content->localPosition().x, -300);
    EXPECT_EQ(values, std::vector<float>{0.5f});
    sv->SetNormalizedPosition(2);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);
    sv->SetNormalizedPosition(1);  // no change, no report
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1}));
    sv->SetNormalizedPosition(-3);
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0);

    // Content narrower than the viewport: nothing to scroll.
    content->SetSize({150, 100});
    // 150 is less than the 200 of the view, so there is no range to divide by; the position reads
    // 0 and a drag moves nothing.
    sv->SetNormalizedPosition(0.7f);
    EXPECT_EQ(sv->normalizedPosition(), 0);
    const float x = content->localPosition().x;
    sv->Drag(-50);
    EXPECT_EQ(content->localPosition().x, x);
    // No content child at all.
    sv->SetContentName("Missing");
    EXPECT_EQ(sv->content(), nullptr);
    EXPECT_EQ(sv->normalizedPosition(), 0);
    sv->Drag(10);
}

TEST_F(Scroll, AFlickGlidesOnSlowingDownAndStopsAtTheEnds) {
    sv->SetInertia(true);
    // Two equal moves in two frames give a steady speed: for 0 to -40 that is 20 pixels a frame.
    // The release gets a frame of its own.
    auto flick = [&](float from, float to) {
        backend->Press(S({from, 0}));
        engine->Step();
        DragTo((from + to) / 2);
        DragTo(to);
        backend->Release(S({to, 0}));
        engine->Step();
    };
    // Let go after a quick 40-pixel swipe: the content goes on beyond the pointer, each frame
    // less far, and comes to rest.
    flick(0, -40);
    const float atRelease = content->localPosition().x;
    std::vector<float> steps;
    for (int i = 0; i < 90 && sv->velocity() != 0; ++i) {
        const float before = content->localPosition().x;
        engine->Step();
        steps.push_back(before - content->localPosition().x);
    }
    EXPECT_EQ(sv->velocity(), 0) << "still gliding after 3 s";
    ASSERT_GT(steps.size(), 3u);
    EXPECT_GT(steps.front(), 0);
    // Each step is compared with the one before it. The last, in which the glide comes to rest, is
    // left out.
    for (size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_LE(steps[i], steps[i - 1]) << i;
    EXPECT_LT(content->localPosition().x, atRelease - 10);

    // A hard flick toward the end stops there, the position clamped at 1.
    flick(0, -300);
    for (int i = 0; i < 90; ++i) engine->Step();
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 1);
    EXPECT_EQ(sv->velocity(), 0);

    // Setting the position from code ends a glide at once.
    sv->SetNormalizedPosition(0);
    flick(0, -40);
    // The flick has left the content gliding; without the stop, the next step would carry it past
    // 0.5.
    sv->SetNormalizedPosition(0.5f);
    engine->Step();
    EXPECT_FLOAT_EQ(sv->normalizedPosition(), 0.5f);

    // Held still before letting go: no glide.
    sv->SetNormalizedPosition(0);
    backend->Press(S({0, 0}));
    engine->Step();
    DragTo(-40);
    // Thirty frames without movement are one second, enough for the speed of the drag to be
    // forgotten before the release.
    for (int i = 0; i < 30; ++i) engine->Step();
    backend->Release(S({-40, 0}));
    engine->Step();
    const float still = content->localPosition().x;
    engine->Step();
    EXPECT_NEAR(content->localPosition().x, still, 0.5f);
}

TEST_F(Pointer, TheWheelIsSeenForOneFrame) {
    backend->Wheel({0, 1});
    backend->Wheel({0, 2});
    // Both wheel events fall into this frame and add up, 1 + 2 = 3; the next frame starts from
    // zero again.
    engine->Step();
    EXPECT_EQ(engine->input().wheel().y, 3);
    EXPECT_EQ(engine->input().wheel().x, 0);
    engine->Step();
    EXPECT_EQ(engine->input().wheel().y, 0);
}

}  // namespace
