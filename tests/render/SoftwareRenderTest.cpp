// The offscreen software renderer draws scenes exactly where and how the window would.
#include <gtest/gtest.h>

#include "engine/OpacityGroup.h"
#include "engine/ParticleEffect.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "tests/render/RenderFixture.h"

namespace {

using eng::Color;
using eng::Vec2;
using render_test::LoadPicture;
using render_test::Near;
using render_test::Rgba;
using render_test::ToRgba;

// Renders small scenes into memory and compares single output pixels with colours worked out by
// hand or read from the source pictures. Each test builds nodes, draws the whole scene with a
// renderer of its own, then samples points picked so that a wrong position, size, blend or clip
// changes the colour. Root-space points go through the helpers here, which hold only for 640 x
// 1136 output; tests at other sizes work out their pixels themselves. A change to the scene shows
// only after another draw, so order matters wherever a test draws more than once.
class SoftwareRender : public render_test::EngineTest {
protected:
    // Output pixel of a root-space point at 640 x 1136 (one pixel per design pixel).
    static int Px(float x) { return static_cast<int>(320 + x); }
    // Root space has y pointing up while output rows count down, so y is subtracted: y = 30 lands
    // on row 538. The cast drops any fraction.
    static int Py(float y) { return static_cast<int>(568 - y); }
    Rgba At(eng::sdl::SoftwareRenderer& r, float x, float y) {
        return ToRgba(r.PixelAt(Px(x), Py(y)));
    }

    // Covers the whole design area. Tests add it first, so that what they add later is drawn over
    // it.
    void Background(Color c) { AddImage("Background", {0, 0}, {640, 1136}, c); }
};

// Samples a point 30 above each brick's centre, where the face is one plain colour, so small
// scaling differences cannot matter.
TEST_F(SoftwareRender, BricksAndBackgroundWhereTheyStand) {
    const Color bg{0.125f, 0.1875f, 0.25f, 1};
    Background(bg);
    struct Brick {
        const char* sprite;
        Vec2 pos;
        Color tint;
    };
    const Brick bricks[] = {
        {"UI/Crop/2", {-200, 300}, {1, 1, 1, 1}},
        {"UI/NIGHT/1024", {150, -200}, {1, 1, 1, 1}},
        {"UI/Flat/64", {0, 0}, {1, 0, 0, 1}},  // tinted red
    };
    for (const Brick& b : bricks) AddImage(b.sprite, b.pos, {101, 101}, b.tint, b.sprite);
    eng::sdl::SoftwareRenderer r(640, 1136);
    ASSERT_TRUE(r.ok());
    r.Draw(scene());

    // Output pixel (20, 1068), clear of all three bricks.
    EXPECT_TRUE(Near(At(r, -300, -500), ToRgba(bg), 1));
    for (const Brick& b : bricks) {
        SCOPED_TRACE(b.sprite);
        const auto png = LoadPicture(render_test::AssetDir() / (std::string(b.sprite) + ".png"));
        ASSERT_TRUE(png.ok());
        // On the face, above the digits: 30 design pixels up is 60 picture pixels up.
        Rgba want = png.At(png.w / 2, png.h / 2 - 60);
        // The face must be opaque here: otherwise the background would show through and the tinted
        // picture colour alone would be the wrong expectation.
        ASSERT_EQ(want.a, 255);
        // A tint multiplies channel by channel, so the red brick keeps its red value and loses
        // green and blue.
        want = {static_cast<int>(want.r * b.tint.r), static_cast<int>(want.g * b.tint.g),
                static_cast<int>(want.b * b.tint.b), 255};
        EXPECT_TRUE(Near(At(r, b.pos.x, b.pos.y + 30), want, 10));
    }
}

// Both squares end at a quarter of white by different routes. White passes two groups, 0.5 * 0.5;
// HalfWhite passes one group and has its own alpha of 0.5. Over black that is 255 * 0.25, about
// 64.
TEST_F(SoftwareRender, OpacityGroupsMultiplyDownTheTree) {
    Background(Color::black());
    eng::Node* outer = scene().CreateNode("Outer");
    outer->AddComponent<eng::OpacityGroup>()->SetAlpha(0.5f);
    eng::Node* inner = scene().CreateNode("Inner", outer);
    inner->AddComponent<eng::OpacityGroup>()->SetAlpha(0.5f);
    AddImage("White", {0, 0}, {100, 100}, {1, 1, 1, 1}, {}, inner);
    AddImage("HalfWhite", {200, 0}, {100, 100}, {1, 1, 1, 0.5f}, {}, outer);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {64, 64, 64, 255}, 2));
    EXPECT_TRUE(Near(At(r, 200, 0), {64, 64, 64, 255}, 2));
}

// A square of side 200 turned by 45 degrees reaches 141 along each axis. So (0, 130) is inside
// only when turned, and (90, 90), where the two coordinates add up to 180, is inside only when not
// turned.
TEST_F(SoftwareRender, RotatedRectangleCoversItsTurnedShape) {
    Background(Color::black());
    eng::Node* sq = AddImage("Diamond", {0, 0}, {200, 200}, {0, 1, 0, 1});
    sq->SetRotation(45);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 130), {0, 255, 0, 255}, 2));  // a tip of the diamond
    EXPECT_TRUE(Near(At(r, 90, 90), {0, 0, 0, 255}, 2));    // a corner of the unturned square
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 255, 0, 255}, 2));
}

TEST_F(SoftwareRender, PicturesFollowRotationAndMirroring) {
    // A full-screen picture turned or mirrored must show the matching picture pixel.
    struct Case {
        float rotation;
        eng::Vec3 scale;
        bool flipX, flipY;
    };
    const Case cases[] = {{180, {1, 1, 1}, true, true},
                          {0, {-1, 1, 1}, true, false},
                          {0, {1, -1, 1}, false, true},
                          {0, {1, 1, 1}, false, false}};
    const auto png = LoadPicture(render_test::AssetDir() / "UI/NIGHT/Background.png");
    ASSERT_TRUE(png.ok());
    // Output and picture columns must match one to one, since the samples below use the same x for
    // both.
    ASSERT_EQ(png.w, 640);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rotation " << c.rotation << " scale " << c.scale.x << "," << c.scale.y);
        // Clears the last case's picture, so that only the one under test is on screen.
        scene().DestroyAll();
        eng::Node* n = AddImage("Bg", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/NIGHT/Background");
        n->SetRotation(c.rotation);
        n->SetLocalScale(c.scale);
        eng::sdl::SoftwareRenderer r(640, 1136);
        r.Draw(scene());
        // These are output pixels counted from the top left, not root-space points, so they go
        // straight to PixelAt.
        for (auto [x, y] : {std::pair{40, 30}, {600, 1100}, {320, 900}, {100, 1000}}) {
            // Mirrors the index within the picture: at 180 degrees, x = 40 must show column 640 -
            // 1 - 40 = 599.
            const int sx = c.flipX ? png.w - 1 - x : x, sy = c.flipY ? png.h - 1 - y : y;
            EXPECT_TRUE(Near(ToRgba(r.PixelAt(x, y)), png.At(sx, sy), 12))
                << "at " << x << "," << y;
        }
    }
}

// Finds the box around the drawn text by scanning the whole output, then checks it against the
// label's rectangle and the edge its alignment should touch.
TEST_F(SoftwareRender, TextSitsInsideItsRectangleAsAligned) {
    struct Case {
        eng::TextAlign align;
        int expectLeft, expectRight;  // -1: no expectation on that edge
    };
    // The rectangle spans x = 120 .. 520 of the output.
    const Case cases[] = {{eng::TextAlign::Left, 120, -1},
                          {eng::TextAlign::Right, -1, 520},
                          {eng::TextAlign::Center, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        scene().DestroyAll();
        Background(Color::black());
        eng::Node* n = scene().CreateNode("Label");
        n->SetSize({400, 80});
        auto* t = n->AddComponent<eng::Text>();
        t->SetText("合并 Merge");
        t->SetFontSize(40);
        t->SetColor({1, 0, 0, 1});
        t->SetAlign(c.align);
        eng::sdl::SoftwareRenderer r(640, 1136);
        r.Draw(scene());
        if (!r.drawer()->texts().hasFont()) GTEST_SKIP() << "no font installed";
        // The bounds start inside out, so the first text pixel sets all four, and x1 still at -1
        // means that none was found.
        int x0 = 640, x1 = -1, y0 = 1136, y1 = -1, greenish = 0;
        for (int y = 0; y < 1136; ++y)
            for (int x = 0; x < 640; ++x) {
                const Rgba p = ToRgba(r.PixelAt(x, y));
                // Skips the background and the faint smoothed edges of the glyphs; only clearly
                // red pixels count as text.
                if (p.r < 128) continue;
                // Red text over black has no green at any blend, so green here means that the
                // colour was not applied.
                if (p.g > 60) ++greenish;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
            }
        ASSERT_GE(x1, 0) << "no text drawn";
        EXPECT_EQ(greenish, 0);  // drawn in its colour
        EXPECT_GE(x0, 120);
        EXPECT_LE(x1, 520);
        EXPECT_GE(y0, 568 - 40);
        EXPECT_LE(y1, 568 + 40);
        EXPECT_GT(x1 - x0, 140);  // two Chinese characters, a space and five letters at 40 px
        // Glyphs carry a little empty space at their sides, hence a few pixels of slack at the
        // aligned edge.
        if (c.expectLeft >= 0) {
            EXPECT_NEAR(x0, c.expectLeft, 6);
        }
        if (c.expectRight >= 0) {
            EXPECT_NEAR(x1, c.expectRight, 6);
        }
        if (c.align == eng::TextAlign::Center) {
            EXPECT_NEAR((x0 + x1) / 2.0, 320, 4);
        }
    }
}

// The view spans -100 to 100 and its content -300 to 300. The points at 250 and -250 lie on the
// content but outside the view, so they would be white without the clip; 95 is just inside.
TEST_F(SoftwareRender, ScrollViewsClipTheirContent) {
    Background(Color::black());
    eng::Node* view = scene().CreateNode("View");
    view->SetSize({200, 200});
    view->AddComponent<eng::ScrollView>();
    AddImage("Content", {0, 0}, {600, 100}, {1, 1, 1, 1}, {}, view);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {255, 255, 255, 255}, 1));
    EXPECT_TRUE(Near(At(r, 95, 0), {255, 255, 255, 255}, 1));
    EXPECT_TRUE(Near(At(r, 250, 0), {0, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(At(r, -250, 0), {0, 0, 0, 255}, 1));
}

// The child is active itself and stands clear of its parent, so only the parent's state can hide
// it.
TEST_F(SoftwareRender, InactiveNodesHideTheirSubtree) {
    Background(Color::black());
    eng::Node* parent = AddImage("Parent", {0, 0}, {100, 100}, {1, 0, 0, 1});
    AddImage("Child", {200, 0}, {100, 100}, {0, 0, 1, 1}, {}, parent);
    parent->SetActive(false);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(At(r, 200, 0), {0, 0, 0, 255}, 1));
}

TEST_F(SoftwareRender, LetterboxKeepsTheDesignShape) {
    Background({1, 0, 0, 1});
    // A square output: the canvas is 800 * 640 / 1136 = 451 pixels wide, centred.
    eng::sdl::SoftwareRenderer r(800, 800);
    r.Draw(scene());
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(400, 400)), {255, 0, 0, 255}, 1));
    // The canvas runs from about 174.7 to 625.3, so 170 and 630 fall on the black bars, while 180
    // and 620 below are just inside.
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(170, 400)), {0, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(630, 400)), {0, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(180, 400)), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(620, 400)), {255, 0, 0, 255}, 1));
    const auto& box = r.drawer()->letterbox();
    EXPECT_NEAR(box.width, 450.7f, 0.5f);
    // The pointer mapping is the inverse: the canvas centre is the design centre.
    const Vec2 centre = box.ToDesign(400, 400);
    EXPECT_NEAR(centre.x, 320, 1);
    EXPECT_NEAR(centre.y, 568, 1);
}

TEST_F(SoftwareRender, HighResolutionOutputScalesTheCanvas) {
    Background({0, 0, 0, 1});
    AddImage("Brick", {100, 200}, {101, 101}, {1, 1, 1, 1}, "UI/DAY/16");
    eng::sdl::SoftwareRenderer r(1080, 1920);
    r.Draw(scene());
    const auto png = LoadPicture(render_test::AssetDir() / "UI/DAY/16.png");
    ASSERT_TRUE(png.ok());
    const float k = 1080.0f / 640;  // the width decides
    // With k = 1.6875 the canvas is 1917 pixels high, which leaves 1.5 above and below.
    const float top = (1920 - 1136 * k) / 2;
    // 230 is the brick's y of 200 plus the usual 30 up to its plain face. The sample lands on
    // pixel (708, 571).
    const int x = static_cast<int>(540 + 100 * k), y = static_cast<int>(top + (568 - 230) * k);
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(x, y)), png.At(png.w / 2, png.h / 2 - 60), 10));
}

// Steps one particle through its life by hand with Update, drawing after each step. Lifetime,
// speed and size are fixed so that its place can be worked out exactly.
TEST_F(SoftwareRender, ABurstInFlightIsDrawnAndGoneAfterItsLifetime) {
    Background(Color::black());
    eng::Node* n = scene().CreateNode("Burst");
    auto* fx = n->AddComponent<eng::ParticleEffect>();
    eng::ParticleEmitter e;
    e.duration = 0.1f;
    e.bursts = {{0, 1}};
    // Both ends of the range are equal, so nothing is left to chance.
    e.lifetime = {0.5f, 0.5f};
    e.size = {120, 120};
    e.speed = {30, 30};
    e.angle = 0;
    e.spread = 0;
    // Keeps the first draw empty; the particle may appear only after Play.
    e.playOnAwake = false;
    e.startColor = {1, 1, 0, 1};
    fx->SetEmitter(e);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 0, 0, 255}, 1));
    fx->Play();  // the burst due at the start comes out at once
    r.Draw(scene());
    Rgba lit = At(r, 0, 0);
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(lit.b, 10);
    fx->Update(0.3f);  // in flight: it has moved 9 to the right
    r.Draw(scene());
    // The particle is 120 wide, so after moving 9 it covers -51 to 69. The point at 60 is now well
    // inside, and -56, covered at the start, is free again.
    EXPECT_GT(At(r, 60, 0).r, 200);
    EXPECT_TRUE(Near(At(r, -56, 0), {0, 0, 0, 255}, 1));
    // 0.6 seconds in all, beyond both the 0.5 lifetime and the 0.1 duration, so the effect must
    // also report that it has ended.
    fx->Update(0.3f);  // past its lifetime
    EXPECT_FALSE(fx->isPlaying());
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 0, 0, 255}, 1));
    fx->Play();
    // Stop must take away the particle Play has just released, not merely end the emission.
    fx->Stop();
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 0, 0, 255}, 1));
}

TEST_F(SoftwareRender, TextTexturesAreReusedAndDroppedWhenUnused) {
    eng::Node* n = scene().CreateNode("Label");
    n->SetSize({300, 60});
    auto* t = n->AddComponent<eng::Text>();
    t->SetText("1234");
    eng::sdl::SoftwareRenderer r(640, 1136);
    auto& cache = r.drawer()->texts();
    if (!cache.hasFont()) GTEST_SKIP() << "no font installed";
    r.Draw(scene());
    r.Draw(scene());
    EXPECT_EQ(cache.size(), 1u);  // drawn twice, rendered once
    t->SetColor({0, 1, 0, 0.5f});
    r.Draw(scene());
    EXPECT_EQ(cache.size(), 1u);  // colour and fade are tints, not new renderings
    t->SetText("1235");
    r.Draw(scene());
    // The old text's rendering stays beside the new one until a sweep finds it unused.
    EXPECT_EQ(cache.size(), 2u);
    // Passes a time ten seconds ahead, so both entries count as long unused without the test
    // having to wait.
    cache.Sweep(SDL_GetTicks64() + 10000);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(SoftwareRender, MissingPictureLeavesAColouredRectangle) {
    Background(Color::black());
    eng::Node* n = AddImage("Ghost", {0, 0}, {100, 100}, {0, 0, 1, 1});
    // A sprite whose file is not a picture: drawn as its plain colour, reported once.
    n->GetComponent<eng::Image>()->SetSprite(std::make_shared<eng::Sprite>(
        "UI/Nowhere/x", render_test::SourceDir() / "data/skins/pictures.json", 10, 10));
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    // A second frame, so the plain colour must hold after the first failed attempt to load the
    // picture too.
    r.Draw(scene());
    EXPECT_TRUE(Near(At(r, 0, 0), {0, 0, 255, 255}, 1));
}

}  // namespace

namespace {

TEST_F(SoftwareRender, LaterFramesLookLikeTheFirst) {
    // From the second frame on, pictures drawn at the same size come from a copy kept at
    // that size (and opaque ones are copied without blending): the picture must not change.
    AddImage("Background", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/DAY/Background");
    // At this output size the bricks stand 177.1875 pixels apart, so the same picture is laid at
    // several different sub-pixel offsets.
    for (int i = 0; i < 5; ++i)
        AddImage("Brick", {-210.0f + 105 * i, 100}, {101, 101}, {1, 1, 1, 1}, "UI/Crystal/2048");
    // Half transparent, so the blended path is compared as well as the opaque one.
    AddImage("Faded", {0, -200}, {101, 101}, {1, 1, 1, 0.5f}, "UI/NIGHT/64");
    eng::sdl::SoftwareRenderer r(1080, 1920);
    r.Draw(scene());
    std::vector<Rgba> first;
    // A grid of 275 rows by 216 columns gives 59400 samples, spread over the frame without reading
    // every pixel.
    for (int y = 0; y < 1920; y += 7)
        for (int x = 0; x < 1080; x += 5) first.push_back(ToRgba(r.PixelAt(x, y)));
    for (int frame = 0; frame < 3; ++frame) {
        r.Draw(scene());
        // The index restarts each frame and follows the order in which the first frame was stored,
        // so both pairs of loops must keep the same steps and nesting.
        size_t i = 0, off = 0;
        for (int y = 0; y < 1920; y += 7)
            for (int x = 0; x < 1080; x += 5)
                if (!Near(ToRgba(r.PixelAt(x, y)), first[i++], 40)) ++off;
        // Sub-pixel placement may move an edge by a pixel; nothing else differs.
        EXPECT_LT(off, first.size() / 200) << "frame " << frame;
    }
}

}  // namespace

namespace {

TEST_F(SoftwareRender, AnOutputOfAnotherPixelFormatIsDrawnThroughAConversion) {
    Background({0, 0, 1, 1});
    AddImage("Red", {0, 0}, {100, 100}, {1, 0, 0, 1});
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 640, 1136, 16, SDL_PIXELFORMAT_RGB565);
    ASSERT_NE(out, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out);
    ASSERT_NE(renderer, nullptr);
    {
        // Lives in a block of its own so that it is destroyed before the renderer it draws with.
        eng::sdl::SceneDrawer drawer(renderer);
        drawer.SetOutput(out);
        drawer.Draw(scene(), 640, 1136);
        const auto at = [&](int x, int y) {
            Uint8 r, g, b;
            // The pitch is in bytes and a pixel takes two, so half the pitch steps one row in
            // Uint16 units.
            SDL_GetRGB(static_cast<const Uint16*>(out->pixels)[y * out->pitch / 2 + x], out->format,
                       &r, &g, &b);
            return Rgba{r, g, b, 255};
        };
        // RGB565 keeps only five or six bits per channel, which makes steps of up to about 8 out
        // of 255.
        EXPECT_TRUE(Near(at(Px(0), Py(0)), {255, 0, 0, 255}, 8));
        EXPECT_TRUE(Near(at(Px(-250), Py(400)), {0, 0, 255, 255}, 8));
    }
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(out);
}

}  // namespace
