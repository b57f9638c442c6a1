// Keys as the game reads them, and the focus walking a panel's buttons in the layout's order.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Layout.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/TempDir.h"

namespace {

using eng::Key;
using eng::Node;

// A board with two buttons of its own and, over it, a dialog whose buttons say their focus
// order (one hidden, one switched off, one never focused).
constexpr const char* kScreen = R"({
  "name": "Screen",
  "children": [
    {"name": "Board", "children": [
      {"name": "Pause", "pos": [-200, 500], "size": [80, 80], "image": {}, "button": {}},
      {"name": "Item", "pos": [200, 500], "size": [80, 80], "image": {}, "button": {}}
    ]},
    {"name": "Dialog", "group": {}, "size": [640, 1136], "children": [
      {"name": "Cancel", "pos": [-150, -200], "size": [200, 90], "image": {}, "button": {"focus": 3}},
      {"name": "Ok", "pos": [150, -200], "size": [200, 90], "image": {}, "button": {"focus": 1}},
      {"name": "Help", "pos": [250, 400], "size": [60, 60], "image": {}, "button": {}},
      {"name": "Gone", "active": false, "image": {}, "button": {"focus": 2}},
      {"name": "Off", "image": {}, "button": {"interactable": false, "focus": 2}},
      {"name": "Never", "image": {}, "button": {"focus": -1}},
      {"name": "Later", "pos": [0, 0], "size": [300, 90], "image": {}, "button": {"focus": 2}}
    ]}
  ]
})";

// Loads the screen into a real engine with a headless backend, and counts the clicks of each
// button. Members are destroyed in reverse order, so the engine goes before the temporary folder
// that it reads from.
struct Focus : ::testing::Test {
    test_support::TempDir root{"plinkoro-focus"};
    // Not owned: the engine holds the backend, and this pointer is valid only as long as the
    // engine lives.
    eng::HeadlessBackend* backend = nullptr;
    std::unique_ptr<eng::Engine> engine;
    Node* screen = nullptr;
    // Keyed by the path below "Screen". A button that was not clicked has no entry, so an empty
    // map means no clicks, but reading a count with [] adds an entry of 0.
    std::map<std::string, int> clicks;

    Focus() {
        std::filesystem::create_directories(root / "layouts");
        std::ofstream(root / "layouts/Screen.json") << kScreen;
        eng::EngineConfig config;
        config.resourceRoots = {root.path()};
        auto b = std::make_unique<eng::HeadlessBackend>();
        // The raw pointer has to be taken before the backend is moved into the engine.
        backend = b.get();
        engine = std::make_unique<eng::Engine>(std::move(b), std::move(config));
        screen = eng::LoadLayout(*engine, "layouts/Screen");
        for (const char* name : {"Board/Pause", "Board/Item", "Dialog/Cancel", "Dialog/Ok",
                                 "Dialog/Help", "Dialog/Later"}) {
            // The handler keeps the pointer `name`, not a copy of the text; that works because the
            // names are string literals, which live as long as the program.
            engine->scene()
                .Find(std::string("Screen/") + name)
                ->GetComponent<eng::Button>()
                ->SetOnClick([this, name] { ++clicks[name]; });
        }
        engine->Step();
    }

    // A key stroke (down and up) in one frame, then the frame.
    void Stroke(Key k) {
        // Both events arrive before the frame is stepped, so the press has to take effect even
        // though the key is already up again in the same frame.
        backend->SendKey(k, true);
        backend->SendKey(k, false);
        engine->Step();
    }
    std::string Focused() {
        Node* n = engine->focus().focused();
        return n ? n->name() : "-";
    }
    // Looked up afresh on each call, and null until the focus has first been shown.
    Node* Ring() { return engine->scene().Find("FocusRing"); }
};

TEST_F(Focus, TabAndArrowsWalkTheTopPanelInLayoutOrder) {
    // Numbered buttons come first, 1 to 3, and Help follows because it has no number. Gone is
    // inactive, Off is not interactable and Never has -1, so they are left out, as are the board's
    // buttons under the dialog.
    std::vector<std::string> names;
    for (Node* n : engine->focus().Order()) names.push_back(n->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Ok", "Later", "Cancel", "Help"}));
    EXPECT_EQ(Focused(), "-");
    EXPECT_EQ(Ring(), nullptr) << "no ring before a key asks for the focus";

    struct Step {
        Key key;
        const char* want;
    };
    // Each step starts from where the last one ended. The walk wraps both ways, from Help to Ok
    // with Tab and back with BackTab, while Digit3 and Escape leave the focus where it is.
    const Step steps[] = {
        {Key::Tab, "Ok"},      {Key::Tab, "Later"},    {Key::Down, "Cancel"},
        {Key::Right, "Help"},  {Key::Tab, "Ok"},       {Key::BackTab, "Help"},
        {Key::Up, "Cancel"},   {Key::Left, "Later"},   {Key::PadDown, "Cancel"},
        {Key::PadUp, "Later"}, {Key::Digit3, "Later"}, {Key::Escape, "Later"},
    };
    for (const Step& s : steps) {
        Stroke(s.key);
        EXPECT_EQ(Focused(), s.want) << eng::KeyName(s.key);
        EXPECT_TRUE(engine->focus().inPanel());
    }
    // Moving the focus must not press anything.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Focus, TheRingShowsAroundTheFocusedButtonOnTop) {
    Stroke(Key::Tab);
    Node* ring = Ring();
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->activeInHierarchy());
    EXPECT_EQ(ring->parent(), &engine->scene().root());
    // The last child of the root comes after its siblings, which puts the ring above the whole
    // screen, dialog included.
    EXPECT_EQ(ring->siblingIndex(), static_cast<int>(engine->scene().root().childCount()) - 1);
    // Around "Ok" (200 x 90 at 150, -200) with a margin and the ring's width.
    EXPECT_EQ(ring->localPosition().xy(), (eng::Vec2{150, -200}));
    ASSERT_NE(ring->Find("Top"), nullptr);
    ASSERT_NE(ring->Find("Left"), nullptr);
    // With a margin of 4 and bars 6 thick, the top bar is 220 wide and the left one 110 high. The
    // left bar's centre is at -107: half the button (100), the margin and half a bar (3).
    EXPECT_FLOAT_EQ(ring->Find("Top")->size().x, 200 + 2 * (4 + 6));
    EXPECT_FLOAT_EQ(ring->Find("Left")->size().y, 90 + 2 * (4 + 6));
    EXPECT_FLOAT_EQ(ring->Find("Left")->localPosition().x, -(200 + 2 * 4 + 6) / 2.0f);

    // The panel closes: the focus goes with it.
    engine->scene().Find("Screen/Dialog")->SetActive(false);
    engine->Step();
    EXPECT_EQ(Focused(), "-");
    // The ring is switched off and not destroyed, so the node can be used again and the pointer is
    // still good here.
    EXPECT_FALSE(ring->activeSelf());
}

TEST_F(Focus, APanelThatOpensOverTheFocusTakesIt) {
    Stroke(Key::Tab);
    ASSERT_EQ(Focused(), "Ok");
    // An ad, say, over everything: the ring moves to its button at once, without a key.
    std::ofstream(root / "layouts/Over.json")
        << R"({"name": "Over", "group": {}, "size": [640, 1136], "children": [
              {"name": "Skip", "pos": [0, 300], "size": [200, 90], "image": {}, "button": {}}]})";
    ASSERT_NE(eng::LoadLayout(*engine, "layouts/Over"), nullptr);
    // One frame is enough for the new panel to take the focus.
    engine->Step();
    EXPECT_EQ(Focused(), "Skip");
    EXPECT_EQ(Ring()->localPosition().xy(), (eng::Vec2{0, 300}));
    // It goes: the focus comes back to the dialog's first button.
    engine->scene().Find("Over")->Destroy();
    // Two frames are allowed for the way back, one more than when the panel opened.
    engine->Step();
    engine->Step();
    EXPECT_EQ(Focused(), "Ok");
}

TEST_F(Focus, EnterPressesTheFocusedButtonAndTheGameDoesNotSeeIt) {
    // The first press only shows where the focus is.
    backend->SendKey(Key::Enter, true);
    engine->Step();
    EXPECT_EQ(Focused(), "Ok");
    EXPECT_TRUE(clicks.empty());
    // Enter is also the key that shoots, so the press that brings up the focus has to be hidden
    // from the game as well.
    EXPECT_FALSE(engine->input().shootPressed());
    backend->SendKey(Key::Enter, false);
    engine->Step();

    // Moves from Ok to Later, so the presses below also show that the click follows the focus.
    Stroke(Key::Tab);
    backend->SendKey(Key::PadA, true);
    engine->Step();
    EXPECT_EQ(clicks["Dialog/Later"], 1);
    EXPECT_FALSE(engine->input().shootPressed());
    backend->SendKey(Key::PadA, false);
    // The release of PadA queued above is handled in the same frame as this stroke.
    Stroke(Key::Space);
    EXPECT_EQ(clicks["Dialog/Later"], 2);
    // A single entry shows that no other button was clicked along the way.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Focus, WithoutAPanelArrowsAimAndTabFocusesTheScreensButtons) {
    engine->scene().Find("Screen/Dialog")->SetActive(false);
    engine->Step();

    backend->SendKey(Key::Right, true);
    engine->Step();
    // With no panel open, an arrow is an aiming step and leaves the focus alone; in the dialog the
    // same key walked the buttons.
    EXPECT_EQ(engine->input().aimStep(), 1) << "the arrow is the game's";
    EXPECT_EQ(Focused(), "-");
    // No frame is stepped here, so this release goes in with the Tab stroke that follows.
    backend->SendKey(Key::Right, false);

    Stroke(Key::Tab);
    EXPECT_EQ(Focused(), "Pause");
    EXPECT_FALSE(engine->focus().inPanel());
    backend->SendKey(Key::Enter, true);
    engine->Step();
    // Here the focus was already visible, so the first Enter clicks at once.
    EXPECT_EQ(clicks["Board/Pause"], 1);
    EXPECT_FALSE(engine->input().shootPressed());
    backend->SendKey(Key::Enter, false);

    // Aiming takes the keys back; so does the pointer.
    backend->SendKey(Key::Digit2, true);
    engine->Step();
    EXPECT_EQ(Focused(), "-");
    // Slots count from 0, so the key for 2 picks slot 1. Inside a panel a digit did not disturb
    // the focus.
    EXPECT_EQ(engine->input().aimSlot(), 1);
    backend->SendKey(Key::Digit2, false);
    Stroke(Key::Tab);
    EXPECT_EQ(Focused(), "Pause");
    backend->Press({10, 10});
    engine->Step();
    EXPECT_EQ(Focused(), "-");
    backend->Release({10, 10});
    engine->Step();
    Stroke(Key::Space);
    // The count is still 1: once the pointer has taken the focus away, Space has no button to
    // press.
    EXPECT_EQ(clicks["Board/Pause"], 1);
}

TEST(Keys, FoldIntoWhatTheyAskFor) {
    eng::Input in;
    // Plays one frame: events are queued first, and BeginFrame then folds them into the state that
    // the checks read.
    auto frame = [&](std::vector<eng::KeyEvent> events) {
        for (auto e : events) in.QueueKey(e);
        in.BeginFrame();
    };
    // No up event comes between the two Rights, so the second is a repeat, and it still adds to
    // the steps.
    frame({{Key::Digit4, true}, {Key::Digit2, true}, {Key::Right, true}, {Key::Right, true}});
    EXPECT_EQ(in.aimSlot(), 1) << "the last digit pressed";
    EXPECT_EQ(in.aimStep(), 2) << "a held arrow's repeat is one more step";
    EXPECT_TRUE(in.keyHeld(Key::Right));
    EXPECT_TRUE(in.anyKeyPressed());
    frame({{Key::Right, false}, {Key::PadLeft, true}, {Key::Escape, true}});
    // The slot and the steps belong to a single frame and start again at -1 and 0, while held keys
    // carry over until their up event arrives.
    EXPECT_EQ(in.aimSlot(), -1);
    EXPECT_EQ(in.aimStep(), -1);
    EXPECT_FALSE(in.keyHeld(Key::Right));
    EXPECT_TRUE(in.keyHeld(Key::Digit4)) << "still down: no up came";
    EXPECT_TRUE(in.backPressed());
    EXPECT_FALSE(in.pausePressed() || in.shootPressed());
    frame({{Key::PadB, true}, {Key::PadStart, true}, {Key::Enter, true}});
    EXPECT_TRUE(in.backPressed() && in.pausePressed() && in.shootPressed());
    // Enter is the only shooting key pressed in this frame, so consuming it clears the shot.
    in.ConsumeKey(Key::Enter);
    EXPECT_FALSE(in.shootPressed()) << "taken by the focus";
    // A frame without events clears the presses even though no key was released.
    frame({});
    EXPECT_FALSE(in.anyKeyPressed() || in.backPressed() || in.pausePressed());

    // Going through every key also shows that names are unique: if two keys shared one, the lookup
    // could return only one of them.
    for (int k = 0; k < eng::kKeyCount; ++k)
        EXPECT_EQ(eng::KeyFromName(eng::KeyName(static_cast<Key>(k))), static_cast<Key>(k));
    EXPECT_FALSE(eng::KeyFromName("F13"));
}

}  // namespace
