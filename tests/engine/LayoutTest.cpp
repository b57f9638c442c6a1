/*
 * Writes JSON layouts into a temporary resource root, loads them on a headless engine and checks
 * the node trees and warnings that come out. The fixture opens the engine on that root; a test
 * then writes its files, calls `eng::LoadLayout` with a path that has no `.json` ending, and walks
 * the returned tree by name or index. Files have to be on disk before the load that reads them.
 * Problems in a layout show up as text in the shared `warnings` list, so a test can check both
 * what was built and what was reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/OpacityGroup.h"
#include "engine/ParticleEffect.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::Node;
namespace fs = std::filesystem;

// A resource root of its own, with the files each test writes, and the log it produced.
struct Layout : ::testing::Test {
    // Declared first because `root` and `warnings` are references into it, and members are
    // initialised in the order they are declared.
    test_support::HeadlessEngine run;
    const test_support::TempDir& root = run.Folder();
    std::vector<std::string>& warnings = run.warnings;
    // Set from the reference `Open` returns, so the fixture never deletes it.
    eng::Engine* engine = nullptr;

    Layout() {
        // An output stream does not create missing folders, so both must exist before the first
        // `Write` or `WritePng`.
        fs::create_directories(root / "layouts");
        fs::create_directories(root / "UI");
        WritePng("UI/bg.png", 64, 32);
        eng::EngineConfig config;
        config.resourceRoots = {root.path()};
        engine = &run.Open(std::move(config));
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load on the next line sees all of it. An existing file is replaced, which the edited style
    // test relies on.
    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel) << text;
    }
    // Just the header a picture loader reads for the size.
    void WritePng(const std::string& rel, uint32_t w, uint32_t h) {
        // The eight signature bytes, then a chunk length of 13, the type IHDR, and width and
        // height with the highest byte first: a width of 64 becomes 0, 0, 0, 64. No pixels follow,
        // so the file is good for its size alone.
        const unsigned char head[24] = {0x89,
                                        'P',
                                        'N',
                                        'G',
                                        '\r',
                                        '\n',
                                        0x1A,
                                        '\n',
                                        0,
                                        0,
                                        0,
                                        13,
                                        'I',
                                        'H',
                                        'D',
                                        'R',
                                        uint8_t(w >> 24),
                                        uint8_t(w >> 16),
                                        uint8_t(w >> 8),
                                        uint8_t(w),
                                        uint8_t(h >> 24),
                                        uint8_t(h >> 16),
                                        uint8_t(h >> 8),
                                        uint8_t(h)};
        // Binary mode keeps the line-end bytes of the signature unchanged, and the explicit length
        // is needed because the data contains zero bytes.
        std::ofstream(root / rel, std::ios::binary).write(reinterpret_cast<const char*>(head), 24);
    }
    // Matches a fragment anywhere in a warning, so the wording around it can change without
    // breaking a test.
    bool Logged(const std::string& part) const {
        for (auto& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Layout, BuildsNodesWidgetsTemplatesAndIncludes) {
    Write("layouts/Cell.json", R"({
        "name": "CellBase", "size": [80, 80], "image": {"color": "#123456"}, "button": {},
        "children": [{"name": "Label", "text": {"text": "OK"}}]
    })");
    Write("layouts/Home.json", R"({
        // comments are allowed
        "name": "Home", "pos": [0, 100], "size": [640, 400],
        "image": {"sprite": "UI/bg", "color": "#ff000080", "raycast": false},
        "children": [
            {"name": "Title", "pos": [0, 50, 2], "scale": [2, 3], "rot": 15, "pivot": [0, 1],
             "text": {"text": "Plinkoro", "size": 48, "color": [0, 0, 1], "align": "left",
                      "bold": true, "spacing": 2, "raycast": true}},
            {"name": "Logo", "image": {"sprite": "UI/bg"}},
            {"name": "Cell", "template": true, "button": {"interactable": false}, "image": {}},
            {"include": "layouts/Cell", "name": "Ok", "pos": [10, 20],
             "children": [{"name": "Extra"}]},
            {"name": "Group", "active": false,
             "group": {"alpha": 0.5, "interactable": false, "blocksRaycasts": false},
             "scroll": {"content": "Strip"},
             "particles": {"duration": 2, "loop": true, "color": "#ffffff"}}
        ]
    })");
    Node* parent = engine->scene().CreateNode("Canvas");
    Node* home = eng::LoadLayout(*engine, "layouts/Home", parent);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->parent(), parent);
    EXPECT_EQ(home->name(), "Home");
    // Two numbers in "pos" leave z at 0; Title below gives three and sets z to 2.
    EXPECT_EQ(home->localPosition(), (eng::Vec3{0, 100, 0}));
    EXPECT_EQ(home->size(), (eng::Vec2{640, 400}));
    auto* bg = home->GetComponent<eng::Image>();
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->sprite(), nullptr);
    EXPECT_EQ(bg->sprite()->name(), "UI/bg");
    EXPECT_FALSE(bg->raycastTarget());
    // The last two hex digits are alpha: 80 is 128 of 255, about half.
    EXPECT_EQ(bg->color(), (eng::Color{1, 0, 0, 128 / 255.f}));

    Node* title = home->Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->localPosition(), (eng::Vec3{0, 50, 2}));
    // A scale of two numbers keeps z at 1, not 0.
    EXPECT_EQ(title->localScale(), (eng::Vec3{2, 3, 1}));
    EXPECT_EQ(title->rotation(), 15);
    EXPECT_EQ(title->pivot(), (eng::Vec2{0, 1}));
    auto* txt = title->GetComponent<eng::Text>();
    ASSERT_NE(txt, nullptr);
    EXPECT_EQ(txt->text(), "Plinkoro");
    EXPECT_EQ(txt->fontSize(), 48);
    // A color given as three numbers is opaque.
    EXPECT_EQ(txt->color(), (eng::Color{0, 0, 1, 1}));
    EXPECT_EQ(txt->align(), eng::TextAlign::Left);
    EXPECT_TRUE(txt->bold());
    EXPECT_EQ(txt->letterSpacing(), 2);
    EXPECT_TRUE(txt->raycastTarget());

    // Without a size, an image takes its picture's.
    EXPECT_EQ(home->Find("Logo")->size(), (eng::Vec2{64, 32}));

    // "template" loads the node switched off, and cloning it gives an active copy that keeps its
    // settings, here the button that is not interactable.
    Node* tpl = home->Find("Cell");
    ASSERT_NE(tpl, nullptr);
    EXPECT_FALSE(tpl->activeSelf());
    Node* copy = tpl->Clone(home);
    EXPECT_TRUE(copy->activeSelf());
    ASSERT_NE(copy->GetComponent<eng::Button>(), nullptr);
    EXPECT_FALSE(copy->GetComponent<eng::Button>()->interactable());

    // The include's top node, renamed and moved by the including entry, with both sets
    // of children.
    Node* ok = home->Find("Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->localPosition(), (eng::Vec3{10, 20, 0}));
    EXPECT_EQ(ok->size(), (eng::Vec2{80, 80}));
    // Button, image and size are absent from the including entry, so they can only come from
    // Cell.json.
    EXPECT_NE(ok->GetComponent<eng::Button>(), nullptr);
    EXPECT_EQ(ok->GetComponent<eng::Image>()->color(),
              (eng::Color{0x12 / 255.f, 0x34 / 255.f, 0x56 / 255.f, 1}));
    // The included file's own children come first, then those of the including entry: Label is 0
    // and Extra is 1.
    ASSERT_EQ(ok->childCount(), 2u);
    EXPECT_EQ(ok->child(0)->GetComponent<eng::Text>()->text(), "OK");
    EXPECT_EQ(ok->child(1)->name(), "Extra");

    Node* group = home->Find("Group");
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->activeSelf());
    auto* g = group->GetComponent<eng::OpacityGroup>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->alpha(), 0.5f);
    EXPECT_FALSE(g->interactable());
    EXPECT_FALSE(g->blocksRaycasts());
    // No node named Strip exists while the layout loads. The scroll view still finds one added
    // later, so the content name is looked up after loading, and its absence at load time gives no
    // warning.
    group->AddChild("Strip");
    EXPECT_EQ(group->GetComponent<eng::ScrollView>()->content(), group->Find("Strip"));
    auto* fx = group->GetComponent<eng::ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->duration(), 2);
    EXPECT_TRUE(fx->loop());
    EXPECT_EQ(fx->startColor(), eng::Color::white());
    // The message is evaluated only when the check fails, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(Layout, StylesImportsAndNodeData) {
    Write("layouts/Styles.json", R"({"styles": {
        "Caption": {"size": [200, 40], "text": {"size": 30, "color": "#112233", "bold": true}},
        "Wide": {"size": [400, 40]}
    }})");
    Write("layouts/Part.json", R"({
        "name": "Part", "styles": {"Caption": {"text": {"size": 12}}},
        "children": [{"name": "Inner", "style": "Caption", "text": {"text": "in"}}]
    })");
    Write("layouts/Panel.json", R"({
        "name": "Panel", "import": "layouts/Styles",
        "children": [
            {"name": "A", "style": "Caption", "text": {"text": "a", "size": 40}},
            {"name": "B", "style": ["Caption", "Wide"], "text": {"text": "b"}},
            {"include": "layouts/Part"},
            {"name": "C", "style": "Caption", "data": {"move": [1, 2]}},
            {"name": "D", "style": "Nope"}
        ]
    })");
    Node* top = eng::LoadLayout(*engine, "layouts/Panel");
    ASSERT_NE(top, nullptr);
    // Each path must lead to an existing node, since the result of `Find` is used directly. A
    // slash steps down one level, as in Part/Inner.
    auto text = [&](const char* path) { return top->Find(path)->GetComponent<eng::Text>(); };
    // The node's own members win, one property at a time.
    EXPECT_EQ(text("A")->fontSize(), 40);
    // The node's "text" object does not replace the style's: size 40 is its own, while bold still
    // comes from Caption.
    EXPECT_TRUE(text("A")->bold());
    EXPECT_EQ(top->Find("A")->size(), eng::Vec2(200, 40));
    // Later styles of a list win over earlier ones.
    EXPECT_EQ(top->Find("B")->size(), eng::Vec2(400, 40));
    // Wide has no "text", so Caption's size of 30 remains even though Wide's node size of 400 by
    // 40 replaced 200 by 40.
    EXPECT_EQ(text("B")->fontSize(), 30);
    // An included file's style of the same name serves its own nodes only.
    EXPECT_EQ(text("Part/Inner")->fontSize(), 12);
    // C comes after the include and still gets 30, so Part's Caption of 12 did not leak back. C
    // has no "text" of its own; the style alone gives it the component.
    EXPECT_EQ(text("C")->fontSize(), 30);
    // The data is handed on as compact JSON, without the space written after the comma.
    EXPECT_EQ(top->Find("C")->layoutData(), R"({"move":[1,2]})");
    EXPECT_TRUE(top->Find("A")->layoutData().empty());
    // An unknown style is only a warning; the rest of the panel was built.
    EXPECT_TRUE(Logged("no style \"Nope\""));
}

// Every layout imports the shared style file; one edited while the game runs is seen by the
// next layout built.
TEST_F(Layout, AnEditedStyleFileIsReadAgain) {
    Write("layouts/Looks.json", R"({"styles": {"Caption": {"size": [200, 40]}}})");
    Write("layouts/Card.json",
          R"({"name": "Card", "import": "layouts/Looks", "style": "Caption"})");
    // Two loads before the edit, so that the style file has already been used repeatedly when it
    // changes.
    for (int i = 0; i < 2; ++i) {
        Node* card = eng::LoadLayout(*engine, "layouts/Card");
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->size(), eng::Vec2(200, 40));
    }
    // The new text is also longer, so the two versions differ in length even if both are written
    // within one tick of the file clock.
    Write("layouts/Looks.json", R"({"styles": {"Caption": {"size": [300, 50], "rot": 5}}})");
    Node* card = eng::LoadLayout(*engine, "layouts/Card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->size(), eng::Vec2(300, 50));
    fs::remove(root / "layouts/Looks.json");
    card = eng::LoadLayout(*engine, "layouts/Card");
    ASSERT_NE(card, nullptr);
    // With its style file gone the card is still built, at the default size of 100 by 100 rather
    // than the last size it had.
    EXPECT_EQ(card->size(), eng::Vec2(100, 100));
    EXPECT_TRUE(Logged("style file \"layouts/Looks\" missing"));
}

TEST_F(Layout, MalformedPartsAreSkippedAndLogged) {
    // Including itself would recurse without end if the loader did not stop it.
    Write("layouts/Loop.json", R"({"name": "Loop", "include": "layouts/Loop"})");
    Write("layouts/Bad.json", R"({
        "name": "Bad",
        "children": [
            {"name": "Broken", "pos": "left", "scale": [1], "size": [1, 2, 3], "rot": "x",
             "image": {"sprite": "UI/none", "color": "#zz0000"}, "text": 5, "children": 7,
             "wobble": 1},
            42,
            {"name": 3, "text": {"size": -4, "align": "middle"}},
            {"include": "layouts/Loop"},
            {"include": "layouts/Nowhere", "name": "Fallback"},
            {"name": "Last"}
        ]
    })");
    Node* bad = eng::LoadLayout(*engine, "layouts/Bad");
    ASSERT_NE(bad, nullptr);
    // Six entries give five nodes, because 42 is not an object and is dropped. Indexes after it
    // shift down by one: the third entry is child 1.
    ASSERT_EQ(bad->childCount(), 5u);
    Node* broken = bad->child(0);
    EXPECT_EQ(broken->name(), "Broken");
    EXPECT_EQ(broken->localPosition(), (eng::Vec3{}));
    EXPECT_EQ(broken->localScale(), eng::Vec3::one());
    // A list of the wrong length is rejected as a whole; the first two of the three numbers are
    // not used.
    EXPECT_EQ(broken->size(), (eng::Vec2{100, 100}));
    // A bad sprite or color costs only that property and the image is still added, whereas "text":
    // 5 is no object and adds no component.
    ASSERT_NE(broken->GetComponent<eng::Image>(), nullptr);
    EXPECT_EQ(broken->GetComponent<eng::Image>()->sprite(), nullptr);
    EXPECT_EQ(broken->GetComponent<eng::Image>()->color(), eng::Color::white());
    EXPECT_EQ(broken->GetComponent<eng::Text>(), nullptr);
    EXPECT_EQ(broken->childCount(), 0u);

    Node* unnamed = bad->child(1);
    // A name that is not a string falls back to "Node"; its text keeps the defaults of 32 and
    // centered for the two bad values.
    EXPECT_EQ(unnamed->name(), "Node");
    EXPECT_EQ(unnamed->GetComponent<eng::Text>()->fontSize(), 32);
    EXPECT_EQ(unnamed->GetComponent<eng::Text>()->align(), eng::TextAlign::Center);
    // The self-including file still yields its own node once, without the nested copy.
    EXPECT_EQ(bad->child(2)->name(), "Loop");
    // A missing include leaves a node built from the including entry alone.
    EXPECT_EQ(bad->child(3)->name(), "Fallback");
    EXPECT_EQ(bad->child(4)->name(), "Last");

    // Fragments that must each turn up in some warning, in no particular order.
    for (const char* part :
         {"\"pos\"", "\"scale\"", "\"size\"", "\"rot\"", "UI/none", "#zz0000",
          "\"text\" is not an object", "\"children\" is not an array", "wobble", "not an object",
          "name is not a text", "font size", "middle", "includes itself", "layouts/Nowhere"})
        EXPECT_TRUE(Logged(part)) << part;
}

TEST_F(Layout, MissingOrInvalidFilesGiveNothing) {
    // One file is cut off in the middle, the other is valid JSON whose top level is a list instead
    // of an object.
    Write("layouts/NotJson.json", "{\"name\": ");
    Write("layouts/List.json", "[{\"name\": \"a\"}]");
    // Taken before the failed loads, to show that none of them leaves a partly built node in the
    // scene.
    const size_t nodes = engine->scene().nodeCount();
    EXPECT_EQ(eng::LoadLayout(*engine, "layouts/Absent"), nullptr);
    EXPECT_EQ(eng::LoadLayout(*engine, "layouts/NotJson"), nullptr);
    EXPECT_EQ(eng::LoadLayout(*engine, "layouts/List"), nullptr);
    EXPECT_EQ(eng::LoadLayout(*engine, "../escape"), nullptr);
    EXPECT_EQ(engine->scene().nodeCount(), nodes);
    EXPECT_TRUE(Logged("layouts/Absent"));
    EXPECT_TRUE(Logged("not valid JSON"));
    EXPECT_TRUE(Logged("top level"));
}

}  // namespace
