/*
 * Checks the node tree, first on a bare scene and then inside a headless engine: transforms
 * through parents, lookup, active state, change tracking, cloning, destruction and the lifetime of
 * the engine itself. Tests that need updates, tweens or routines step an engine; the others call
 * the nodes directly and look at once. Components made for the tests append a tagged line to a
 * shared vector on each callback, so one comparison checks which callbacks ran and in what order.
 * They keep a raw pointer to that vector and may write while the scene is torn down, so it has to
 * be declared before the scene or engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Node;
using eng::Vec2;
using eng::Vec3;

// An absolute tolerance, fit for coordinates up to a few hundred units after some float rounding;
// exact comparison is kept for values that are only stored and read back.
constexpr float kEps = 1e-4f;

void ExpectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, kEps);
    EXPECT_NEAR(got.y, want.y, kEps);
}

// Records its lifecycle calls into a shared list.
struct Probe : eng::Component {
    // The parameters have the members' names: in the initialisers the inner name is the parameter,
    // so the pointer is stored as given and the by-value tag is moved in.
    Probe(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
    std::vector<std::string>* log;
    std::string tag;
    void Awake() override { log->push_back(tag + ".awake"); }
    void Start() override { log->push_back(tag + ".start"); }
    void Update(float) override { log->push_back(tag + ".update"); }
    void OnDestroy() override { log->push_back(tag + ".destroy"); }
};

struct EngineTest : ::testing::Test {
    std::vector<std::string> log;  // before the engine: its end still writes here
    test_support::HeadlessEngine run;
    // Initialised from run, so it has to stay declared below it.
    eng::Engine* engine = &run.Open();
    eng::Scene& scene() { return engine->scene(); }
};

// A widget of the test's own that is copied with templates.
struct CopiedWidget : eng::CloneableComponent<CopiedWidget> {
    // Null until a test sets it, since Awake already runs during AddComponent, before the caller
    // has the pointer back. A clone gets the field with the others and then counts its own Awake.
    int* awakes = nullptr;
    int value = 0;
    void Awake() override {
        if (awakes) ++*awakes;
    }
};

// --- transforms ------------------------------------------------------------------

TEST(NodeTransform, WorldPositionScaleAndRotationThroughTheParentChain) {
    // The parent has an offset, a turn and a scale all at once, so a wrong order of the three
    // gives a different point. The child's (10, 0) becomes (20, 0), then (0, 20), then (100, 70).
    eng::Scene scene({640, 1136});
    Node* parent = scene.CreateNode("parent");
    parent->SetLocalPosition({100, 50, 1});
    parent->SetRotation(90);
    parent->SetLocalScale(2);
    Node* child = parent->AddChild("child");
    child->SetLocalPosition({10, 0, 2});
    child->SetLocalScale(Vec3{0.5f, 3, 1});
    child->SetRotation(30);

    // Scaled by 2, then a quarter turn counter-clockwise: the child's +x offset goes up.
    const Vec3 w = child->worldPosition();
    EXPECT_NEAR(w.x, 100, kEps);
    EXPECT_NEAR(w.y, 70, kEps);
    // Depth just adds up, 1 + 2; the parent's uniform scale of 2 does not touch it.
    EXPECT_NEAR(w.z, 3, kEps);
    // Scales multiply axis by axis, 2 * 0.5 and 2 * 3, whatever the rotations are.
    ExpectNear(child->worldScale(), {1, 6});
    EXPECT_FLOAT_EQ(child->worldRotation(), 120);

    // The child's local x axis: 0.5 long at 30 degrees, then doubled and turned by 90.
    const Vec2 axis = child->LocalToWorld({1, 0}) - child->LocalToWorld({0, 0});
    ExpectNear(axis, {-0.5f, std::sqrt(3.f) / 2});
    // An arbitrary point sent both ways round, so that each conversion is shown to undo the other
    // under a turned and unevenly scaled chain.
    const Vec2 p{3, -4};
    ExpectNear(child->WorldToLocal(child->LocalToWorld(p)), p);
    ExpectNear(child->LocalToWorld(child->WorldToLocal(p)), p);
}

// Rotation is kept as given and not wrapped into one turn. Code that turns a node more than once
// relies on reading back 720 and not 0.
TEST(NodeTransform, RotationKeepsAnyValue) {
    eng::Scene scene({640, 1136});
    Node* n = scene.CreateNode("n");
    n->SetRotation(720);
    EXPECT_EQ(n->rotation(), 720);
    n->SetRotation(-450);
    EXPECT_EQ(n->rotation(), -450);
    // 720 turns nothing: x stays x.
    n->SetRotation(720);
    ExpectNear(n->LocalToWorld({1, 0}), {1, 0});
}

// A node moved in world space every frame, while its parents change between the moves in
// every way that changes their world matrix (and in ways that do not): each move lands where
// it was sent.
TEST(NodeTransform, SetWorldPositionFollowsEveryChangeOfTheParents) {
    eng::Scene scene({640, 1136});
    Node* top = scene.CreateNode("top");
    Node* mid = top->AddChild("mid");
    Node* n = mid->AddChild("n");
    Node* otherTop = scene.CreateNode("otherTop");
    Node* otherMid = otherTop->AddChild("otherMid");
    // The entries run in order on the same nodes and their effects add up: when the middle turns,
    // the top has already moved. A new entry has to allow for the state the earlier ones leave.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the top moves",
         [&] {
             top->SetLocalPosition({40, -25, 3});
         }},
        {"the middle turns", [&] { mid->SetRotation(30); }},
        {"the top is scaled",
         [&] {
             top->SetLocalScale(Vec3{2, 0.5f, 1});
         }},
        {"the middle moves in depth only",
         [&] {
             mid->SetLocalPosition({0, 0, 7});
         }},
        {"the middle turns back", [&] { mid->SetRotation(0); }},
        {"another chain as deep, the same transforms",
         [&] {
             otherTop->SetLocalPosition(top->localPosition());
             otherTop->SetLocalScale(top->localScale());
             otherMid->SetLocalPosition(mid->localPosition());
             // The new parent has the same world transform as the old one but different ancestors.
             // The next entry turns the new top, which must reach this node, while the old chain
             // no longer may.
             n->SetParent(otherMid, /*keepWorld=*/false);
         }},
        {"that chain's top turns", [&] { otherTop->SetRotation(-90); }},
        {"a shallower chain", [&] { n->SetParent(otherTop, /*keepWorld=*/false); }},
        {"a deeper one again", [&] { n->SetParent(mid, /*keepWorld=*/false); }},
    };
    float x = 10;
    for (const auto& [what, change] : changes) {
        change();
        // Two moves after each change: the first meets parents that have just changed, the second
        // finds them as they were. x also grows in the inner loop, so no move repeats the last
        // target.
        for (int frame = 0; frame < 2; ++frame, x += 7) {
            n->SetWorldPosition({x, 2 * x, 5});
            const Vec3 at = n->worldPosition();
            EXPECT_NEAR(at.x, x, 1e-3f) << what;
            EXPECT_NEAR(at.y, 2 * x, 1e-3f) << what;
            // The parents' depth has to be taken off: under top at 3 and mid at 7, a world depth
            // of 5 needs a local depth of -5.
            EXPECT_NEAR(at.z, 5, kEps) << what;
        }
    }
}

TEST(NodeTransform, SetWorldPositionAndReparentingKeepWorld) {
    eng::Scene scene({640, 1136});
    Node* a = scene.CreateNode("a");
    a->SetLocalPosition({-50, 20, 0});
    a->SetRotation(180);
    a->SetLocalScale(Vec3{2, 4, 1});
    Node* n = a->AddChild("n");
    n->SetWorldPosition({10, 30, 5});
    EXPECT_NEAR(n->worldPosition().x, 10, kEps);
    EXPECT_NEAR(n->worldPosition().y, 30, kEps);
    EXPECT_NEAR(n->worldPosition().z, 5, kEps);
    // Turned half way round and doubled: +60 world x is -30 local x.
    EXPECT_NEAR(n->localPosition().x, -30, kEps);
    // The world offset of +10 in y is turned half way round and divided by the y scale of 4.
    EXPECT_NEAR(n->localPosition().y, -2.5f, kEps);

    Node* b = scene.CreateNode("b");
    b->SetLocalPosition({300, -100, 1});
    b->SetRotation(90);
    // Gives the node a turn of its own, 190 degrees in the world, so that the move under b has to
    // work out a new local rotation (100) as well as a new position.
    n->SetRotation(10);
    const Vec3 before = n->worldPosition();
    const float rotBefore = n->worldRotation();
    const Vec2 scaleBefore = n->worldScale();
    // Seen from b, the world offset (-290, 130) turned back by 90 degrees is (130, 290), so the
    // local values change a great deal while the world ones must not.
    n->SetParent(b, /*keepWorld=*/true);
    EXPECT_EQ(n->parent(), b);
    EXPECT_NEAR(n->worldPosition().x, before.x, kEps);
    EXPECT_NEAR(n->worldPosition().y, before.y, kEps);
    EXPECT_NEAR(n->worldPosition().z, before.z, kEps);
    EXPECT_NEAR(n->worldRotation(), rotBefore, kEps);
    ExpectNear(n->worldScale(), scaleBefore);

    // Without keepWorld the local values stay as they were.
    const Vec3 local = n->localPosition();
    // A null parent means the scene's root, and without the second argument the world place is not
    // kept.
    n->SetParent(nullptr);
    EXPECT_EQ(n->parent(), &scene.root());
    EXPECT_EQ(n->localPosition(), local);
    // A node cannot go under itself.
    Node* deep = n->AddChild("deep");
    // The call is refused and changes nothing; accepting it would make a cycle cut off from the
    // root, and walks up the parents would not end.
    n->SetParent(deep);
    EXPECT_EQ(n->parent(), &scene.root());
}

TEST(NodeTransform, ContainsWorldPointHonoursPivotRotationAndScale) {
    eng::Scene scene({640, 1136});
    Node* parent = scene.CreateNode("parent");
    parent->SetLocalPosition({100, 0, 0});
    Node* n = parent->AddChild("bar");
    // Centred at x = 100 this covers 50 to 150 across and -10 to 10 up. After a quarter turn it is
    // 90 to 110 across and -50 to 50 up, and a scale of 2 doubles that about the pivot.
    n->SetSize({100, 20});
    struct Case {
        const char* what;
        float rot, scale;
        Vec2 pivot;
        Vec2 point;
        bool inside;
    };
    // Points lie just inside or just outside an edge. The last case has a scale of 0, which cannot
    // be inverted, and must answer false even for the node's own position.
    const Case cases[] = {
        {"centre", 0, 1, {0.5f, 0.5f}, {100, 0}, true},
        {"right end", 0, 1, {0.5f, 0.5f}, {149, 9}, true},
        {"past the right end", 0, 1, {0.5f, 0.5f}, {151, 0}, false},
        {"upright after a quarter turn", 90, 1, {0.5f, 0.5f}, {100, 45}, true},
        {"no longer wide after a quarter turn", 90, 1, {0.5f, 0.5f}, {140, 0}, false},
        {"scaled twice as long", 90, 2, {0.5f, 0.5f}, {100, 95}, true},
        {"beyond the scaled length", 90, 2, {0.5f, 0.5f}, {100, 105}, false},
        {"pivot at the left edge", 0, 1, {0, 0.5f}, {190, 0}, true},
        {"left of a left pivot", 0, 1, {0, 0.5f}, {95, 0}, false},
        {"scaled to nothing", 0, 0, {0.5f, 0.5f}, {100, 0}, false},
    };
    // Each case sets rotation, scale and pivot anew, so none depends on the one before it.
    for (const Case& c : cases) {
        n->SetRotation(c.rot);
        n->SetLocalScale(c.scale);
        n->SetPivot(c.pivot);
        EXPECT_EQ(n->ContainsWorldPoint(c.point), c.inside) << c.what;
    }
    // The rectangle starts at minus pivot times size: -0.25 * 100 = -25 and -1 * 20 = -20.
    n->SetPivot({0.25f, 1});
    EXPECT_EQ(n->LocalRect(), (eng::Rect{-25, -20, 100, 20}));
}

// --- hierarchy -------------------------------------------------------------------

TEST(NodeHierarchy, PathLookupSiblingsAndIds) {
    eng::Scene scene({640, 1136});
    Node* canvas = scene.CreateNode("Canvas");
    Node* board = canvas->AddChild("Board");
    Node* a = board->AddChild("Cell");
    Node* b = board->AddChild("Cell");
    Node* c = board->AddChild("Other");
    Node* deep = c->AddChild("Deep");

    // Two siblings are called Cell; the first in sibling order is found. A path from the scene
    // starts with a top node's name, one from a node starts with a child's name.
    EXPECT_EQ(scene.Find("Canvas/Board/Cell"), a);
    EXPECT_EQ(canvas->Find("Board/Other/Deep"), deep);
    // Empty parts of a path are skipped, so leading, doubled and trailing slashes do no harm, and
    // an empty path gives the node itself.
    EXPECT_EQ(canvas->Find("/Board//Other/"), c);
    EXPECT_EQ(canvas->Find(""), canvas);
    EXPECT_EQ(canvas->Find("Board/Missing"), nullptr);
    // Find follows the path step by step and does not search below it. FindDeep does search the
    // descendants, but leaves out the node it starts from.
    EXPECT_EQ(canvas->Find("Deep"), nullptr);
    EXPECT_EQ(canvas->FindDeep("Deep"), deep);
    EXPECT_EQ(canvas->FindDeep("Canvas"), nullptr);

    EXPECT_EQ(b->siblingIndex(), 1);
    // Moving one child shifts the others along: the order becomes c, a, b, then a, b, c after the
    // next move.
    c->SetSiblingIndex(0);
    EXPECT_EQ(board->child(0), c);
    EXPECT_EQ(board->child(1), a);
    c->SetAsLastSibling();
    EXPECT_EQ(board->child(2), c);
    // An index past the end is clamped to the last place, giving b, c, a.
    a->SetSiblingIndex(99);
    EXPECT_EQ(board->child(2), a);

    EXPECT_NE(a->id(), b->id());
    // The six nodes made above; the scene's own root is not counted.
    EXPECT_EQ(scene.nodeCount(), 6u);
}

// A node keeps its own flag when an ancestor is switched off, so switching the ancestor on again
// brings back the former state without touching the child.
TEST(NodeHierarchy, ActiveInHierarchyFollowsEveryAncestor) {
    eng::Scene scene({640, 1136});
    Node* a = scene.CreateNode("a");
    Node* b = a->AddChild("b");
    EXPECT_TRUE(b->activeInHierarchy());
    a->SetActive(false);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    a->SetActive(true);
    EXPECT_TRUE(b->activeInHierarchy());
}

// Hears when its node starts and stops being shown.
struct ShownProbe : eng::Component {
    ShownProbe(std::vector<std::string>* log, std::string tag) : log(log), tag(std::move(tag)) {}
    std::vector<std::string>* log;
    std::string tag;
    void OnShown() override { log->push_back(tag + ".shown"); }
    void OnHidden() override { log->push_back(tag + ".hidden"); }
};

TEST(NodeHierarchy, ComponentsHearWhenTheirNodeIsShownOrHiddenThroughAnyAncestor) {
    eng::Scene scene({640, 1136});
    std::vector<std::string> log;
    Node* a = scene.CreateNode("a");
    Node* b = a->AddChild("b");
    Node* off = a->AddChild("off");
    off->SetActive(false);
    a->AddComponent<ShownProbe>(&log, "a");
    b->AddComponent<ShownProbe>(&log, "b");
    off->AddComponent<ShownProbe>(&log, "off");  // added hidden: hears nothing
    // No frame has been stepped, so the first notice comes from AddComponent itself, for a node
    // that is showing at that moment.
    EXPECT_EQ(log, (std::vector<std::string>{"a.shown", "b.shown"}));
    log.clear();
    a->SetActive(false);
    b->SetActive(false);  // already hidden through a: no news
    // A change at the top is heard by the parent first and then by its descendants. The node off
    // stays silent throughout, because its own flag keeps it hidden.
    EXPECT_EQ(log, (std::vector<std::string>{"a.hidden", "b.hidden"}));
    log.clear();
    b->SetActive(true);  // still hidden through a
    a->SetActive(true);
    a->SetActive(true);  // no change
    EXPECT_EQ(log, (std::vector<std::string>{"a.shown", "b.shown"}));
}

TEST(NodeHierarchy, SettersMarkTheSceneChangedOnlyOnRealChanges) {
    eng::Scene scene({640, 1136});
    Node* n = scene.CreateNode("n");
    auto* img = n->AddComponent<eng::Image>();
    auto* txt = n->AddComponent<eng::Text>();
    uint64_t rev = scene.revision();
    // Compares with the revision at the previous call and then moves that mark, so each check
    // covers only the setters called since the last one.
    auto changed = [&] {
        const bool c = scene.revision() != rev;
        rev = scene.revision();
        return c;
    };
    n->SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(changed());
    // From here to the check, each call writes a value already in place, some of them the
    // defaults: no rotation, scale 1, empty text, active. Together they must leave the revision
    // alone.
    n->SetLocalPosition({1, 2, 3});
    n->SetRotation(0);
    n->SetLocalScale(1);
    n->SetSize(n->size());
    img->SetColor(img->color());
    txt->SetText("");
    n->SetActive(true);
    EXPECT_FALSE(changed());
    img->SetAlpha(0.5f);
    EXPECT_TRUE(changed());
    txt->SetText("héllo");
    EXPECT_TRUE(changed());
    // Counts characters and not bytes: the accented letter takes two bytes in UTF-8, so the string
    // has six bytes but five characters.
    EXPECT_EQ(txt->CharacterCount(), 5u);
    n->SetActive(false);
    EXPECT_TRUE(changed());
}

// The template is kept inactive, as templates usually are, and its copy has to come out active,
// independent and free of components that are not cloneable.
TEST(NodeClone, CopiesTheTemplateSubtreeWithItsWidgetsButNotGameComponents) {
    std::vector<std::string> log;  // outlives the scene, whose end runs OnDestroy
    int awakes = 0;
    eng::Scene scene({640, 1136});
    Node* list = scene.CreateNode("List");
    Node* tpl = list->AddChild("cell");
    tpl->SetActive(false);
    tpl->SetLocalPosition({5, 6, 0});
    tpl->SetSize({80, 40});
    auto* img = tpl->AddComponent<eng::Image>();
    img->SetColor({1, 0, 0, 1});
    auto* w = tpl->AddComponent<CopiedWidget>();
    w->awakes = &awakes;
    w->value = 7;
    // Probe is a plain Component, so the copy must come without it. Its Awake runs here although
    // the node is inactive.
    tpl->AddComponent<Probe>(&log, "game");
    Node* label = tpl->AddChild("Label");
    label->AddComponent<eng::Text>()->SetText("1");
    label->AddComponent<eng::Button>();
    Node* hidden = tpl->AddChild("Hidden");
    hidden->SetActive(false);
    // Sets the count to a known zero, so that what follows counts only the clone's Awake.
    awakes = 0;

    Node* copy = tpl->Clone(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), list);
    // The copy goes after the existing children, here behind the template itself.
    EXPECT_EQ(copy->siblingIndex(), 1);
    EXPECT_EQ(copy->name(), "cell");
    EXPECT_NE(copy->id(), tpl->id());
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(tpl->activeSelf());
    EXPECT_EQ(copy->localPosition(), (Vec3{5, 6, 0}));
    EXPECT_EQ(copy->size(), (Vec2{80, 40}));
    ASSERT_NE(copy->GetComponent<eng::Image>(), nullptr);
    EXPECT_NE(copy->GetComponent<eng::Image>(), img);
    EXPECT_EQ(copy->GetComponent<eng::Image>()->node(), copy);
    EXPECT_EQ(copy->GetComponent<eng::Image>()->color(), (eng::Color{1, 0, 0, 1}));
    ASSERT_NE(copy->GetComponent<CopiedWidget>(), nullptr);
    EXPECT_EQ(copy->GetComponent<CopiedWidget>()->value, 7);
    // Reaching the counter at all shows that the copied fields are in place before the clone's
    // Awake runs.
    EXPECT_EQ(awakes, 1);
    EXPECT_EQ(copy->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"game.awake"});  // the template's own, only

    Node* copyLabel = copy->Find("Label");
    ASSERT_NE(copyLabel, nullptr);
    ASSERT_NE(copyLabel->GetComponent<eng::Button>(), nullptr);
    // Writes to the copy and then reads the template, to show that the two labels do not share
    // their text.
    copyLabel->GetComponent<eng::Text>()->SetText("2");
    EXPECT_EQ(label->GetComponent<eng::Text>()->text(), "1");
    // Only the top of the copy is switched on; nodes below it keep the flags they have in the
    // template.
    EXPECT_FALSE(copy->Find("Hidden")->activeSelf());

    // A copy made inside its own template is not copied again.
    Node* nested = tpl->Clone(tpl, false);
    EXPECT_EQ(nested->parent(), tpl);
    // Label and Hidden only. The copy is by now a child of the template too, and counting it here
    // would mean the cloning had walked into its own result.
    EXPECT_EQ(nested->childCount(), 2u);
    EXPECT_FALSE(nested->activeSelf());
}

// --- destruction -----------------------------------------------------------------

// Destroys a node from inside its Update, as game code does.
struct DestroyNodeOnUpdate : eng::Component {
    // Null until a test arms it, so the component can already be running for a frame before it
    // destroys anything.
    Node* target = nullptr;
    bool sawItDuringTheFrame = false;
    void Update(float) override {
        if (!target) return;
        target->Destroy();
        // Within the frame a destroyed node is still attached and can be read through its pointer,
        // but it counts as inactive and can no longer be found by name.
        sawItDuringTheFrame = target->destroyed() && !target->activeInHierarchy() &&
                              target->parent() != nullptr &&
                              target->parent()->Find("doomed") == nullptr;
        // The node is freed at the end of this frame, so the pointer must not be used by the next
        // Update.
        target = nullptr;
    }
};

// Has no end of its own, so it can only go away by being stopped.
eng::Routine WaitForever(int* resumes) {
    for (;;) {
        co_await eng::WaitFrame{};
        ++*resumes;
    }
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Node* holder = scene().CreateNode("holder");
    auto* killer = holder->AddComponent<DestroyNodeOnUpdate>();
    Node* doomed = holder->AddChild("doomed");
    doomed->AddComponent<Probe>(&log, "parent");
    doomed->AddChild("child")->AddComponent<Probe>(&log, "child");
    auto* grandProbe = doomed->child(0)->AddChild("grand")->AddComponent<Probe>(&log, "grand");
    const size_t before = scene().nodeCount();

    // Ten seconds long and on a node below the destroyed one, as is the routine's owner. Neither
    // would end by itself in two frames, so their end shows that the destroy reaches the whole
    // subtree.
    auto move = engine->tweens().MoveLocal(doomed->child(0), {100, 0, 0}, 10);
    int resumes = 0;
    const eng::RoutineId rid = engine->routines().Start(WaitForever(&resumes), grandProbe);

    // Clears the awake, start and first update lines out of the way, so that the log afterwards
    // holds only what the destroying frame wrote.
    engine->Step();  // starts and updates everything, nothing destroyed yet
    log.clear();
    killer->target = doomed;
    engine->Step();
    EXPECT_TRUE(killer->sawItDuringTheFrame);
    EXPECT_EQ(holder->childCount(), 0u);
    // The doomed node and its two descendants are gone; the holder stays.
    EXPECT_EQ(scene().nodeCount(), before - 3);
    EXPECT_FALSE(move.active());
    EXPECT_FALSE(engine->routines().running(rid));
    // Parent first, and no update after the destroy in the same frame.
    const std::vector<std::string> want = {"parent.destroy", "child.destroy", "grand.destroy"};
    EXPECT_EQ(log, want);
}

// The tweens end inside Destroy, before any step, on the node itself and on a widget of its child.
TEST_F(EngineTest, DestroyedNodesTweensAreKilledAtOnce) {
    Node* n = scene().CreateNode("n");
    Node* child = n->AddChild("c");
    auto* img = child->AddComponent<eng::Image>();
    auto move = engine->tweens().MoveLocal(n, {10, 0, 0}, 1);
    auto fade = engine->tweens().Fade(img, 0, 1);
    n->Destroy();
    EXPECT_FALSE(move.active());
    EXPECT_FALSE(fade.active());
    // One and not two: a subtree waits for its end as a single entry, under its top node.
    EXPECT_EQ(scene().pendingDestroyCount(), 1u);
    engine->Step();
    EXPECT_EQ(scene().pendingDestroyCount(), 0u);
    EXPECT_EQ(scene().Find("n"), nullptr);
}

// Unlike a node's destruction this does not wait for the end of the frame, and a later step must
// not run OnDestroy a second time.
TEST_F(EngineTest, RemoveComponentRunsOnDestroyAtOnce) {
    Node* n = scene().CreateNode("n");
    auto* p = n->AddComponent<Probe>(&log, "p");
    engine->Step();
    log.clear();
    n->RemoveComponent(p);
    EXPECT_EQ(log, std::vector<std::string>{"p.destroy"});
    EXPECT_EQ(n->GetComponent<Probe>(), nullptr);
    engine->Step();
    EXPECT_EQ(log.size(), 1u);
}

// Counts how many of its kind are alive, as a registry of services would.
struct Service : eng::Component {
    // Shared by the whole test program, so each test that uses it has to bring it back to zero.
    static inline int live = 0;
    void Awake() override { ++live; }
    void OnDestroy() override { --live; }
};

// An engine makes itself current when it is built and gives the place back when it goes. The last
// checks need no other engine to be alive while this test runs.
TEST(EngineLifetime, DestroyingTheEngineRunsEveryOnDestroyAndRestoresTheCurrentEngine) {
    auto outer = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>());
    EXPECT_EQ(&eng::Engine::Current(), outer.get());
    {
        eng::Engine inner(std::make_unique<eng::HeadlessBackend>());
        EXPECT_EQ(&eng::Engine::Current(), &inner);
        Node* main = inner.scene().CreateNode("Main");
        main->AddComponent<Service>();
        main->AddChild("panel")->AddComponent<Service>();
        Node* off = inner.scene().CreateNode("off");
        off->SetActive(false);
        off->AddComponent<Service>();
        // Three before any step and with one node inactive: Awake depends on neither. OnDestroy
        // must then match it, or the count would not return to zero.
        EXPECT_EQ(Service::live, 3);
        inner.Step();
    }
    EXPECT_EQ(Service::live, 0);
    EXPECT_EQ(&eng::Engine::Current(), outer.get());

    // Out of order: the older engine goes first; the newer stays current.
    auto newer = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>());
    // When the newer engine goes afterwards it must not bring this dead one back as current, hence
    // the null pointer expected at the end.
    outer.reset();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), newer.get());
    newer.reset();
    EXPECT_EQ(eng::Engine::CurrentOrNull(), nullptr);
}

}  // namespace
