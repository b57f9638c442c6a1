// The board screen as a player sees it: real games drawn by the offscreen software renderer at
// 1080 x 1920, in every skin. Bricks and the next brick must show their skin's pictures at
// their slots, and every text must stand out from whatever is behind its letters. One
// screenshot per skin and display is kept in <build>/screenshots/ for review.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Text.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "save/Reskin.h"
#include "save/SkinType.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/GameFixture.h"

// Failure messages name the skin, not its bytes (found by argument lookup, so outside the
// unnamed namespace, as the type is).
static void PrintTo(SkinType skin, std::ostream* os) {
    *os << skin_type::Name(skin);
}

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1080, kHeight = 1920;

using render_test::Contrast;
using render_test::LoadPicture;
using render_test::Picture;
using Rgb = render_test::Rgba;
constexpr auto ToRgb = render_test::ToRgba;

int Distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The board screen of a real game, drawn in one skin.
class BoardScreen : public GameFixture, public ::testing::WithParamInterface<SkinType> {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        GameFixture::SetUp();
        renderer_ = std::make_unique<eng::sdl::SoftwareRenderer>(kWidth, kHeight);
        ASSERT_TRUE(renderer_->ok());
    }
    void TearDown() override {
        renderer_.reset();
        GameFixture::TearDown();
    }

    // The shipped level table and the generated pictures.
    std::vector<fs::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    void Arrange(eng::PrefStore& p) override {
        p.SetString("UNLOCKSKIN", "DAY:NIGHT:Crop:Crystal:Flat");
        p.SetString("USESKIN", std::string(skin_type::Name(GetParam())));
        p.SetInt("C_HARDUNLOCK", 20);
        StillBoard(p);
    }
    std::string SkinName() const { return std::string(skin_type::Name(GetParam())); }

    // The interface pictures of the board screen follow the skin in use, as they do when the
    // game applies a skin at start-up.
    void ApplySkin() {
        auto* reskin = play().Content()->AddComponent<Reskin>();
        reskin->skinType = GetParam();
        reskin->onReskin();
    }

    void Draw() { renderer_->Draw(engine().scene()); }
    void Save(const std::string& name) {
        const fs::path dir = fs::path(PLINKORO_TEST_BIN_DIR) / "screenshots";
        fs::create_directories(dir);
        EXPECT_TRUE(renderer_->SavePng(dir / (name + "-" + SkinName() + ".png")));
    }

    // Output pixel of a root-space point.
    void ToPixel(eng::Vec3 world, int& px, int& py) const {
        const auto& box = renderer_->drawer()->letterbox();
        const eng::Vec2 design = eng::Current().scene().designSize();
        px = static_cast<int>(std::floor(box.x + (world.x + design.x / 2) * box.scale));
        py = static_cast<int>(std::floor(box.y + (design.y / 2 - world.y) * box.scale));
    }
    Rgb PixelAt(eng::Vec3 world) const {
        int x = 0, y = 0;
        ToPixel(world, x, y);
        return ToRgb(renderer_->PixelAt(x, y));
    }

    // The picture a brick of `number` shows in the skin under test.
    const Picture& BrickPicture(int number) {
        const std::string name = number > 8192 ? "-1" : std::to_string(number);
        auto& pic = pictures_[name];
        if (pic.w == 0)
            pic = LoadPicture(fs::path(PLINKORO_ASSET_DIR) / "UI" / SkinName() / (name + ".png"));
        return pic;
    }

    // The drawn picture at `world` is the brick picture of `number`: its centre and a point of
    // its face above the digits match the generated picture. Colours are averaged over the
    // same small square (kProbe design pixels each way) in both, as the centre may lie on the
    // edge of a digit, where one pixel depends on how the picture was scaled.
    void ExpectBrick(eng::Vec3 world, int number, const std::string& where) {
        SCOPED_TRACE(where + " " + std::to_string(number));
        const Picture& pic = BrickPicture(number);
        ASSERT_GT(pic.w, 0);
        const float perDesign = pic.w / 101.0f;
        for (float up : {0.0f, 30.0f}) {
            const Rgb want = pic.Mean(pic.w / 2, static_cast<int>(pic.h / 2 - up * perDesign),
                                      static_cast<int>(std::lround(kProbe * perDesign)));
            EXPECT_LE(Distance(MeanAt(world + eng::Vec3{0, up, 0}), want), kTolerance)
                << (up == 0 ? "centre" : "face");
        }
    }
    Rgb MeanAt(eng::Vec3 world) const {
        int cx = 0, cy = 0;
        ToPixel(world, cx, cy);
        const int r =
            static_cast<int>(std::lround(kProbe * renderer_->drawer()->letterbox().scale));
        long sr = 0, sg = 0, sb = 0, n = 0;
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x) {
                const Rgb c = ToRgb(renderer_->PixelAt(x, y));
                sr += c.r, sg += c.g, sb += c.b, ++n;
            }
        return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
    }

    // Every letter of every shown text under `root` against what is drawn behind it (the
    // screen drawn again without texts): the worst contrast of a letter pixel's background
    // with the text colour must reach `minimum`.
    void ExpectTextsRead(eng::Node* root, double minimum) {
        std::vector<eng::Text*> texts;
        eng::Scene::Visit(*root, [&](eng::Node& n) {
            if (!n.activeInHierarchy()) return false;
            if (auto* t = n.GetComponent<eng::Text>(); t && t->enabled() && !t->text().empty())
                texts.push_back(t);
            return true;
        });
        ASSERT_FALSE(texts.empty());
        for (eng::Text* t : texts) {
            SCOPED_TRACE(t->node()->name() + " \"" + t->text() + "\"");
            Draw();
            const std::vector<Rgb> with = Region(*t->node());
            t->SetEnabled(false);
            Draw();
            const std::vector<Rgb> without = Region(*t->node());
            t->SetEnabled(true);
            const Rgb colour = ToRgb(t->color());
            double worst = 100;
            int letters = 0;
            for (size_t i = 0; i < with.size(); ++i) {
                // A letter pixel: drawing the text changed it clearly.
                if (Distance(with[i], without[i]) < 60) continue;
                ++letters;
                worst = std::min(worst, Contrast(colour, without[i]));
            }
            EXPECT_GT(letters, 20) << "the text is not drawn";
            EXPECT_GE(worst, minimum);
        }
    }

    // The output pixels of a node's rectangle (axis-aligned; scale and position applied).
    std::vector<Rgb> Region(const eng::Node& n) const {
        const eng::Rect r = n.LocalRect();
        const eng::Vec2 a = n.LocalToWorld({r.x, r.y});
        const eng::Vec2 b = n.LocalToWorld({r.x + r.w, r.y + r.h});
        int x0, y0, x1, y1;
        ToPixel({std::min(a.x, b.x), std::max(a.y, b.y), 0}, x0, y0);
        ToPixel({std::max(a.x, b.x), std::min(a.y, b.y), 0}, x1, y1);
        std::vector<Rgb> out;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x)
                out.push_back(ToRgb(renderer_->PixelAt(x, y)));
        return out;
    }

    eng::Node* Find(const char* name) { return play().Content()->FindDeep(name); }

    static constexpr int kTolerance = 24;
    static constexpr float kProbe = 3;
    std::unique_ptr<eng::sdl::SoftwareRenderer> renderer_;
    std::map<std::string, Picture> pictures_;
};

// Every picture a brick can show, one column holding a merge marker.
const std::map<int, std::vector<int>> kKnownBoard = {
    {0, {2, 4, 8}},    {1, {16, 32}},         {2, {64, 128, 256, 512}},
    {3, {1024, 2048}}, {4, {4096, 8192, -1}},
};

TEST_P(BoardScreen, BricksAndTheNextBrickShowTheirPicturesAtTheirSlots) {
    StoreBoard(kKnownBoard);
    StartClassic();
    ApplySkin();
    Frames(2);
    ASSERT_EQ(State(), GameState::StartWait);
    Draw();
    Save("board");

    const eng::Vec3 board = play().ContentRoot()->worldPosition();
    for (const auto& [column, numbers] : kKnownBoard)
        for (size_t i = 0; i < numbers.size(); ++i)
            ExpectBrick(board + GamePlayManager::GetBrickMapPos(column, static_cast<int>(i)),
                        numbers[i], "slot " + std::to_string(column) + "," + std::to_string(i));

    // The next brick waits under the middle column and follows the pointer's column.
    Next* next = play().NextDisplay();
    ExpectBrick(next->node()->worldPosition(), next->Value(), "next");
    EXPECT_EQ(next->node()->worldPosition().x, 0);
    Press(ColumnX(4), kAimY);
    Frames(1);
    Draw();
    EXPECT_EQ(next->Index(), 4);
    ExpectBrick(next->node()->worldPosition(), next->Value(), "next under column 4");
    EXPECT_EQ(next->node()->worldPosition().x, 210);
}

TEST_P(BoardScreen, ClassicTextsReadOnTheirPlates) {
    StoreBoard({{2, {8, 4}}});
    StartClassic();
    ApplySkin();
    Frames(3);
    // The waiting prompt of a new game.
    ASSERT_TRUE(Find("m_TextTweener")->activeSelf());
    ExpectTextsRead(Find("m_TextTweener"), 4.5);

    // 4 + 4, then 8 + 8: two popups, a score, a new best and its badge. The first popup is
    // caught part way up.
    play().NextDisplay()->Init(2, 4);
    Tap(2);
    eng::Node* popups = Find("ScorePopups");
    for (int i = 0; i < 90 && popups->childCount() == 0; ++i) Frames(1);
    ASSERT_GT(popups->childCount(), 0u) << "no score popup";
    Frames(8);
    Draw();
    Save("popup");
    ExpectTextsRead(popups, 4.5);

    Settle();
    ASSERT_EQ(Column(2), (std::vector<int>{16}));
    ASSERT_TRUE(Find("m_newBest")->activeSelf());
    ExpectTextsRead(Find("m_ClassicUI"), 4.5);
}

TEST_P(BoardScreen, LevelTextsReadOnTheirPlates) {
    StartLevel(2);  // a cell mission: a 32 at column 3, index 0
    ApplySkin();
    Frames(3);
    ASSERT_TRUE(Find("m_LevelUI")->activeInHierarchy());
    EXPECT_TRUE(Find("m_MissionPos")->activeSelf());
    Draw();
    Save("level");
    ExpectTextsRead(Find("m_LevelUI"), 4.5);
    // The cell marker lies over its slot.
    const eng::Vec3 slot =
        play().ContentRoot()->worldPosition() + GamePlayManager::GetBrickMapPos(3, 0);
    eng::Node* sites = Find("Sites");
    ASSERT_EQ(sites->childCount(), 1u);
    const eng::Vec3 marker = sites->child(0)->worldPosition();
    EXPECT_NEAR(marker.x, slot.x, 0.5);
    EXPECT_NEAR(marker.y, slot.y, 0.5);
}

TEST_P(BoardScreen, TheSpeedUpBannerReads) {
    StartHard();
    ApplySkin();
    play().SetLevelUpContent(false);
    Tap(2);  // the first shot shows the pending banner
    Frames(3);
    ASSERT_TRUE(Find("m_levelBg")->activeSelf());
    Draw();
    Save("banner");
    ExpectTextsRead(Find("m_levelBg"), 4.5);
}

INSTANTIATE_TEST_SUITE_P(Skins, BoardScreen,
                         ::testing::Values(SkinType::DAY, SkinType::NIGHT, SkinType::Crop,
                                           SkinType::Crystal, SkinType::Flat),
                         [](const auto& info) { return std::string(skin_type::Name(info.param)); });

}  // namespace
