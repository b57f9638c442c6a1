// What the window puts off or shares to show its first frame sooner: pictures decoded
// together and read by our own PNG reader, the text font taken from the note of the last
// start, sound and rumble opened after the first frame, and the environment left as found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/sdl/Compositor.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SoftwareRenderer.h"
#include "engine/sdl/TextCache.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using render_test::LoadPicture;
using render_test::Near;
using render_test::ToRgba;

using test_support::TempDir;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The two renderers' windows hold the same pixels; else the first row that differs.
::testing::AssertionResult SameRows(eng::sdl::SoftwareRenderer& r,
                                    eng::sdl::SoftwareRenderer& plain, const std::string& what) {
    SDL_Surface* a = r.surface();
    SDL_Surface* b = plain.surface();
    for (int y = 0; y < r.height(); ++y)
        if (std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<const uint8_t*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(r.width()) * 4) != 0)
            return ::testing::AssertionFailure() << what << ": row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// ARGB8888 pixels of a surface, row after row without padding.
std::vector<uint32_t> Pixels(SDL_Surface* s) {
    std::vector<uint32_t> out;
    if (!s) return out;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                            static_cast<size_t>(y) * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    SDL_UnlockSurface(s);
    return out;
}

// --- PNG files ----------------------------------------------------------------------------

TEST(PngFile, ReadsTheGeneratedPicturesExactlyAsSdlImageDoes) {
    // One skin's set: every kind of picture the build paints, the full-screen ones too.
    int compared = 0;
    for (const auto& f : fs::directory_iterator(render_test::AssetDir() / "UI/Crop")) {
        if (f.path().extension() != ".png") continue;
        SCOPED_TRACE(f.path().string());
        std::string error;
        SDL_Surface* ours = eng::sdl::ReadPng(f.path(), error);
        ASSERT_NE(ours, nullptr) << error;
        EXPECT_EQ(ours->format->format, SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* loaded = IMG_Load(f.path().string().c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* theirs = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(ours->w, theirs->w);
        ASSERT_EQ(ours->h, theirs->h);
        EXPECT_TRUE(Pixels(ours) == Pixels(theirs));
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

TEST(PngFile, PicturesInMemoryReadLikeTheirFiles) {
    const fs::path file = render_test::AssetDir() / "UI/Crop/Background.png";
    const std::string bytes = ReadAll(file);
    std::string error;
    SDL_Surface* a = eng::sdl::ReadPng(file, error);
    SDL_Surface* b = eng::sdl::ReadPng(bytes.data(), bytes.size(), error);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(Pixels(a) == Pixels(b));
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
}

TEST(PngFile, UnreadablePicturesAreErrorsNotCrashes) {
    const std::string png = ReadAll(render_test::AssetDir() / "UI/Crop/2.png");
    const std::string json = ReadAll(render_test::SourceDir() / "data/skins/pictures.json");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a picture", json},
        {"cut short", png.substr(0, png.size() / 2)},
        {"only the signature", png.substr(0, 8)},
        {"nothing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(eng::sdl::ReadPng(c.bytes.data(), c.bytes.size(), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_EQ(eng::sdl::ReadPng(fs::path("/nonexistent/x.png"), error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST(PngFile, PicturesReadIntoGivenRowsAreTheSameAndOnlyAtTheirOwnSize) {
    const fs::path file = render_test::AssetDir() / "UI/Crop/Toast.png";
    const std::string bytes = ReadAll(file);
    std::string error;
    SDL_Surface* want = eng::sdl::ReadPng(file, error);
    ASSERT_NE(want, nullptr) << error;
    const int w = want->w, h = want->h;
    const std::string broken = bytes.substr(0, bytes.size() / 2);
    struct Case {
        const char* what;
        const std::string* bytes;  // null: the file
        int w, h, pitch;           // pitch in pixels
        eng::sdl::PngRead result;
    };
    const Case cases[] = {
        {"the file", nullptr, w, h, w, eng::sdl::PngRead::Done},
        {"its bytes, rows with room after them", &bytes, w, h, w + 3, eng::sdl::PngRead::Done},
        {"another width", &bytes, w - 1, h, w, eng::sdl::PngRead::OtherSize},
        {"another height", nullptr, w, h + 1, w, eng::sdl::PngRead::OtherSize},
        {"cut short", &broken, w, h, w, eng::sdl::PngRead::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t kUntouched = 0x12345678;
        std::vector<uint32_t> rows(static_cast<size_t>(c.pitch) * (c.h + 1), kUntouched);
        error.clear();
        const eng::sdl::PngRead r =
            c.bytes ? eng::sdl::ReadPngInto(c.bytes->data(), c.bytes->size(), rows.data(),
                                            c.pitch * 4, c.w, c.h, error)
                    : eng::sdl::ReadPngInto(file, rows.data(), c.pitch * 4, c.w, c.h, error);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(error.empty(), r == eng::sdl::PngRead::Done);
        if (r == eng::sdl::PngRead::OtherSize) {
            EXPECT_TRUE(
                std::all_of(rows.begin(), rows.end(), [&](uint32_t p) { return p == kUntouched; }));
        }
        if (r != eng::sdl::PngRead::Done) continue;
        std::vector<uint32_t> got;
        for (int y = 0; y < h; ++y) {
            got.insert(got.end(), rows.begin() + y * c.pitch, rows.begin() + y * c.pitch + w);
            EXPECT_EQ(rows[static_cast<size_t>(y) * c.pitch + w - 1 + (c.pitch > w)],
                      c.pitch > w ? kUntouched : got.back());
        }
        EXPECT_TRUE(got == Pixels(want));
    }
    SDL_FreeSurface(want);
}

// Pictures held smaller than stored are scaled down from their rows as they are decoded,
// two at hand at a time; they must come out as scaled from the whole picture.
TEST(PngFile, RowsReadOneByOneAreThePictureAndScaleDownAsTheWholeDoes) {
    TempDir dir;
    // An opaque picture written as RGB, without alpha, beside the build's RGBA ones.
    SDL_Surface* rgb = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(rgb, nullptr);
    for (int y = 0; y < rgb->h; ++y)
        for (int x = 0; x < rgb->w * 3; ++x)
            static_cast<uint8_t*>(rgb->pixels)[y * rgb->pitch + x] =
                static_cast<uint8_t>(x * 7 + y * 13);
    std::string error;
    ASSERT_TRUE(eng::sdl::WritePng(rgb, dir.path() / "written.png", error)) << error;
    SDL_FreeSurface(rgb);
    {
        // As the build paints them: only the header, the pixels and the end (the writer
        // adds a colour space chunk).
        const std::string png = ReadAll(dir.path() / "written.png");
        std::string bare = png.substr(0, 8);
        for (size_t at = 8; at + 12 <= png.size();) {
            const size_t length = size_t{static_cast<uint8_t>(png[at])} << 24 |
                                  size_t{static_cast<uint8_t>(png[at + 1])} << 16 |
                                  size_t{static_cast<uint8_t>(png[at + 2])} << 8 |
                                  static_cast<uint8_t>(png[at + 3]);
            const std::string type = png.substr(at + 4, 4);
            if (type == "IHDR" || type == "IDAT" || type == "IEND")
                bare += png.substr(at, length + 12);
            at += length + 12;
        }
        std::ofstream(dir.path() / "rgb.png", std::ios::binary) << bare;
    }
    std::vector<fs::path> files{dir.path() / "rgb.png"};
    for (const auto& f : fs::directory_iterator(render_test::AssetDir() / "UI/Crop"))
        if (f.path().extension() == ".png") files.push_back(f.path());
    ASSERT_GT(files.size(), 30u);
    eng::sdl::compose::Scratch scratch;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        SDL_Surface* s = eng::sdl::ReadPng(file, error);
        ASSERT_NE(s, nullptr) << error;
        const std::vector<uint32_t> want = Pixels(s);
        const int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        eng::sdl::PngRows png;
        ASSERT_TRUE(png.Open(file, error)) << error;
        ASSERT_EQ(png.width(), w);
        ASSERT_EQ(png.height(), h);
        std::vector<uint32_t> got(want.size());
        for (int y = 0; y < h; ++y) ASSERT_TRUE(png.Next(got.data() + y * w, error)) << error;
        EXPECT_FALSE(png.Next(got.data(), error)) << "no row past the last";
        ASSERT_TRUE(got == want);

        std::vector<uint32_t> whole = want;
        eng::sdl::compose::Premultiply(whole.data(), whole.size());
        const eng::sdl::compose::Pixels from{whole.data(), w, w, h};
        // Down both ways, across only, down only, to a single row and column.
        const int sizes[][2] = {
            {w / 2 + 1, h / 3 + 1}, {std::max(1, w - 5), h}, {w, std::max(1, h * 2 / 3)}, {1, 1}};
        for (const auto& size : sizes) {
            const int tw = size[0], th = size[1];
            SCOPED_TRACE(std::to_string(tw) + " x " + std::to_string(th));
            std::vector<uint32_t> a(static_cast<size_t>(tw) * th), b(a.size(), 0x12345678);
            eng::sdl::compose::Prepare({a.data(), tw, tw, th}, from, {}, scratch);
            eng::sdl::PngRows rows;
            ASSERT_TRUE(rows.Open(file, error)) << error;
            std::vector<uint32_t> two(static_cast<size_t>(w) * 2);
            int read = 0, lowest = 0;
            const eng::sdl::compose::Rows source{w, h, [&](int y) -> const uint32_t* {
                                                     EXPECT_GE(y, lowest - 1) << "a row gone by";
                                                     lowest = std::max(lowest, y);
                                                     for (; read <= y; ++read) {
                                                         uint32_t* row =
                                                             two.data() + (read % 2) * w;
                                                         EXPECT_TRUE(rows.Next(row, error));
                                                         eng::sdl::compose::Premultiply(row, w);
                                                     }
                                                     return two.data() + (y % 2) * w;
                                                 }};
            eng::sdl::compose::Prepare({b.data(), tw, tw, th}, source, {}, scratch);
            EXPECT_TRUE(a == b);
        }
    }
}

TEST(PngFile, RowsAreReadOnlyFromPicturesThatNeedNoConverting) {
    const fs::path file = render_test::AssetDir() / "UI/Crop/Toast.png";
    const std::string bytes = ReadAll(file);
    const std::string json = ReadAll(render_test::SourceDir() / "data/skins/pictures.json");
    // A gamma chunk (linear light) before the pixels: ReadPng converts such a picture's
    // values to the screen's.
    std::string gamma = bytes;
    const std::string chunk{"\0\0\0\4gAMA\0\x01\x86\xa0\x31\xe8\x96\x5f", 16};
    gamma.insert(33, chunk);  // after the signature and the header
    std::string error;
    SDL_Surface* converted = eng::sdl::ReadPng(gamma.data(), gamma.size(), error);
    ASSERT_NE(converted, nullptr) << error << ": the crafted chunk is not taken";
    SDL_FreeSurface(converted);
    struct Case {
        const char* what;
        const std::string& bytes;
        bool opens;
    };
    const Case cases[] = {
        {"the picture", bytes, true},
        {"with a gamma chunk", gamma, false},
        {"not a picture", json, false},
        {"only the signature", bytes.substr(0, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::sdl::PngRows png;
        error.clear();
        EXPECT_EQ(png.Open(c.bytes.data(), c.bytes.size(), error), c.opens);
        EXPECT_EQ(error.empty(), c.opens);
    }
    // Cut short: the header reads, the rows run out.
    const std::string half = bytes.substr(0, bytes.size() / 2);
    eng::sdl::PngRows png;
    ASSERT_TRUE(png.Open(half.data(), half.size(), error)) << error;
    std::vector<uint32_t> row(static_cast<size_t>(png.width()));
    int rows = 0;
    while (png.Next(row.data(), error)) ++rows;
    EXPECT_LT(rows, png.height());
    EXPECT_FALSE(error.empty());
}

TEST(PngFile, WrittenPicturesReadBackTheSame) {
    TempDir dir;
    for (Uint32 format :
         {SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        // An odd width, so RGB24 rows carry padding.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 11, 32, format);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const SDL_Rect px{x, y, 1, 1};
                SDL_FillRect(s, &px, SDL_MapRGBA(s->format, x * 7, y * 23, 255 - x, 128 + y));
            }
        const fs::path file = dir / "out.png";
        std::string error;
        ASSERT_TRUE(eng::sdl::WritePng(s, file, error)) << error;
        const auto back = LoadPicture(file);
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back.w, 37);
        ASSERT_EQ(back.h, 11);
        const bool alpha = format != SDL_PIXELFORMAT_RGB24;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const auto got = back.At(x, y);
                ASSERT_EQ(got.r, x * 7);
                ASSERT_EQ(got.g, y * 23);
                ASSERT_EQ(got.b, 255 - x);
                ASSERT_EQ(got.a, alpha ? 128 + y : 255);
            }
        SDL_FreeSurface(s);
    }
    std::string error;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_FALSE(eng::sdl::WritePng(s, dir / "no/such/folder/out.png", error));
    EXPECT_FALSE(error.empty());
    SDL_FreeSurface(s);
}

TEST(PngFile, TheWindowsOwnPixelsAreWrittenOpaqueAsTheyStand) {
    TempDir dir;
    for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
        SCOPED_TRACE(SDL_GetPixelFormatName(format));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 11, 32, format);
        ASSERT_NE(s, nullptr);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const SDL_Rect px{x, y, 1, 1};
                SDL_FillRect(s, &px, SDL_MapRGBA(s->format, x * 7, y * 23, 255 - x, 0));
            }
        const fs::path file = dir / "shot.png";
        std::string error;
        ASSERT_TRUE(eng::sdl::WriteOpaquePng(s, file, error)) << error;
        const auto back = LoadPicture(file);
        ASSERT_TRUE(back.ok());
        ASSERT_EQ(back.w, 37);
        ASSERT_EQ(back.h, 11);
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const auto got = back.At(x, y);
                ASSERT_EQ(got.r, x * 7);
                ASSERT_EQ(got.g, y * 23);
                ASSERT_EQ(got.b, 255 - x);
                ASSERT_EQ(got.a, 255);
            }
        EXPECT_FALSE(eng::sdl::WriteOpaquePng(s, dir / "no/such/folder/out.png", error));
        SDL_FreeSurface(s);
    }
}

// --- pictures decoded together ----------------------------------------------------------

class FirstFrame : public render_test::EngineTest {};

TEST_F(FirstFrame, ManyNewPicturesAreDecodedTogetherAndAllDrawn) {
    // Twelve bricks new in one frame, one picture twice, and one that is not a picture.
    const char* names[] = {"2",   "4",   "8",   "16",   "32",   "64",
                           "128", "256", "512", "1024", "2048", "4096"};
    std::vector<eng::Node*> bricks;
    for (int i = 0; i < 12; ++i) {
        const eng::Vec2 pos{-240.0f + 160 * (i % 4), 400.0f - 250 * (i / 4)};
        bricks.push_back(
            AddImage(names[i], pos, {202, 202}, {1, 1, 1, 1}, std::string("UI/Crop/") + names[i]));
    }
    AddImage("Again", {0, -400}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* ghost = AddImage("Ghost", {240, -400}, {100, 100}, {0, 0, 1, 1});
    ghost->GetComponent<eng::Image>()->SetSprite(std::make_shared<eng::Sprite>(
        "UI/Nowhere/x", render_test::SourceDir() / "data/skins/pictures.json", 10, 10));

    int reports = 0;
    eng::log::SetSink([&](eng::log::Level, std::string_view m) {
        if (m.find("pictures.json") != std::string_view::npos) ++reports;
    });
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    r.Draw(scene());
    eng::log::SetSink({});
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(r.drawer()->textureCount(), 13u);  // one per picture, the broken one included
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(names[i]);
        const auto png =
            LoadPicture(render_test::AssetDir() / "UI/Crop" / (std::string(names[i]) + ".png"));
        ASSERT_TRUE(png.ok());
        const eng::Vec3 p = bricks[i]->localPosition();
        // Drawn at its own size: a pixel of the face above the digits is the picture's own.
        const auto want = png.At(101, 41);
        ASSERT_EQ(want.a, 255);
        EXPECT_TRUE(
            Near(ToRgba(r.PixelAt(static_cast<int>(320 + p.x), static_cast<int>(568 - p.y - 60))),
                 want, 1));
    }
    EXPECT_TRUE(Near(ToRgba(r.PixelAt(320 + 240, 568 + 400)), {0, 0, 255, 255}, 1));
}

TEST_F(FirstFrame, PicturesDecodedIntoTheirTexturesLookAsThroughASurface) {
    // A sprite that states another size than its file's is decoded the old way, through a
    // surface copied into the texture: both ways must lay the very same pixels, for opaque
    // and see-through pictures, several new in a frame or one alone.
    struct Case {
        const char* what;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"several at once", {"Background", "2", "64", "2048", "Pause", "Toast"}},
        {"one alone", {"32"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint32_t> frames[2];
        for (int misstated = 0; misstated < 2; ++misstated) {
            eng::Node* holder = scene().CreateNode("Holder");
            for (size_t i = 0; i < c.names.size(); ++i) {
                const fs::path file =
                    render_test::AssetDir() / "UI/Crop" / (std::string(c.names[i]) + ".png");
                int w = 0, h = 0;
                ASSERT_TRUE(eng::ReadPngSize(file, w, h));
                const eng::Vec2 size =
                    i == 0 && c.names.size() > 1 ? eng::Vec2{640, 1136} : eng::Vec2{150, 120};
                eng::Node* n = AddImage(c.names[i], {-150.0f + 60 * i, 200.0f - 90 * i}, size,
                                        {1, 1, 1, 1}, {}, holder);
                n->GetComponent<eng::Image>()->SetSprite(
                    std::make_shared<eng::Sprite>(c.names[i], file, w + misstated, h));
            }
            eng::sdl::SoftwareRenderer r(1080, 1920);
            r.Draw(scene());
            frames[misstated] = Pixels(r.surface());
            holder->SetActive(false);
        }
        ASSERT_FALSE(frames[0].empty());
        EXPECT_TRUE(frames[0] == frames[1]);
    }
}

TEST_F(FirstFrame, HiddenPicturesWaitUntilTheyAreShown) {
    eng::Node* shown = AddImage("Shown", {-100, 0}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* hidden = AddImage("Hidden", {100, 0}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/4");
    eng::Node* clear = AddImage("Clear", {100, 300}, {202, 202}, {1, 1, 1, 0}, "UI/Crop/8");
    AddImage("Also", {-100, 300}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/16");
    hidden->SetActive(false);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.Draw(scene());
    EXPECT_EQ(r.drawer()->textureCount(), 2u);
    hidden->SetActive(true);
    clear->GetComponent<eng::Image>()->SetColor({1, 1, 1, 1});
    r.Draw(scene());
    EXPECT_EQ(r.drawer()->textureCount(), 4u);
    (void)shown;
}

// Pictures that leave the screen are let go of (here at once: no budget, no waiting) and
// decoded again when they come back; every frame looks as if they had never gone, the
// partial redraw included.
TEST_F(FirstFrame, PicturesLetGoOfAreDrawnAlikeWhenShownAgain) {
    AddImage("Back", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    eng::Node* brick = AddImage("Brick", {-100, 200}, {150, 150}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* tinted =
        AddImage("Tinted", {120, -200}, {202, 202}, {1, .5f, .5f, .8f}, "UI/Crop/4");
    eng::sdl::SoftwareRenderer r(1080, 1920);
    r.drawer()->SetPictureBudget(0, 0);
    auto frame = [&] {
        std::vector<uint32_t> px;
        for (int y = 0; y < r.height(); y += 3)
            for (int x = 0; x < r.width(); x += 3) {
                const eng::Color c = r.PixelAt(x, y);
                px.push_back(static_cast<uint32_t>(std::lround(c.r * 255)) << 24 |
                             static_cast<uint32_t>(std::lround(c.g * 255)) << 16 |
                             static_cast<uint32_t>(std::lround(c.b * 255)) << 8 |
                             static_cast<uint32_t>(std::lround(c.a * 255)));
            }
        return px;
    };
    // Twice: the second frame draws from the prepared copies.
    r.Draw(scene());
    r.Draw(scene());
    const auto before = frame();
    const size_t pictures = r.drawer()->textureCount();
    const int64_t bytes = r.drawer()->pictureBytes();
    ASSERT_EQ(pictures, 3u);

    brick->SetActive(false);
    tinted->SetActive(false);
    ASSERT_TRUE(r.DrawChanges(scene()));
    EXPECT_EQ(r.drawer()->textureCount(), 1u);
    EXPECT_EQ(r.drawer()->pictureBytes(), bytes - (202 * 202 * 4) * 2);

    // Back, drawn only where they are, over the frame without them.
    brick->SetActive(true);
    tinted->SetActive(true);
    ASSERT_TRUE(r.DrawChanges(scene()));
    EXPECT_EQ(r.drawer()->textureCount(), 3u);
    EXPECT_EQ(frame(), before);
    r.DrawChanges(scene());
    EXPECT_EQ(frame(), before);

    // Another skin's picture in its place and back again: the one let go of comes back.
    brick->GetComponent<eng::Image>()->SetSprite(engine().resources().LoadSprite("UI/NIGHT/2"));
    ASSERT_TRUE(r.DrawChanges(scene()));
    brick->GetComponent<eng::Image>()->SetSprite(engine().resources().LoadSprite("UI/Crop/2"));
    ASSERT_TRUE(r.DrawChanges(scene()));
    EXPECT_EQ(frame(), before);
    r.Draw(scene());
    EXPECT_EQ(frame(), before);
}

// A picture drawn smaller than it is stored, at one size frame after frame, is held at
// that size only; drawn at another size, turned or let go of, it is decoded again. Every
// frame, drawn whole or in its changed parts, matches a drawer that keeps no copies and
// lays every picture from its decoded pixels.
TEST_F(FirstFrame, APictureDrawnAtOneSizeIsHeldAtItAndLooksTheSame) {
    AddImage("Back", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    eng::Node* brick = AddImage("Brick", {-100, 200}, {100, 100}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* tinted = AddImage("Tinted", {120, -200}, {90, 90}, {1, .5f, .5f, .8f}, "UI/Crop/4");
    eng::sdl::SoftwareRenderer r(1080, 1920), plain(1080, 1920);
    plain.drawer()->SetCacheBudget(0);
    const auto same = [&](const char* what) {
        plain.Draw(scene());
        return SameRows(r, plain, what);
    };
    // Held at their drawn sizes (169 and 152 pixels across at 1080 x 1920) from the first
    // frame: they come as laid out, not in the middle of an animation.
    const int64_t held = int64_t{640} * 1136 * 4 + int64_t{169} * 169 * 4 + int64_t{152} * 152 * 4;
    r.Draw(scene());
    ASSERT_TRUE(same("first frame"));
    EXPECT_EQ(r.drawer()->pictureBytes(), held);
    // The background, drawn taller than stored, is held as its copy scaled across from the
    // frame that makes that copy.
    const int64_t across = held - int64_t{640} * 1136 * 4 + int64_t{1080} * 1136 * 4;
    for (int i = 0; i < 3; ++i) {
        r.DrawChanges(scene());
        ASSERT_TRUE(same("at rest"));
    }
    EXPECT_EQ(r.drawer()->pictureBytes(), across);
    EXPECT_FALSE(r.DrawChanges(scene())) << "nothing changed on screen";

    // Bigger, turned, and at rest again.
    brick->SetLocalScale({1.3f, 1.3f, 1});
    ASSERT_TRUE(r.DrawChanges(scene()));
    EXPECT_TRUE(same("bigger"));
    tinted->SetRotation(30);
    ASSERT_TRUE(r.DrawChanges(scene()));
    EXPECT_TRUE(same("turned"));
    brick->SetLocalScale({1, 1, 1});
    tinted->SetRotation(0);
    for (int i = 0; i < 4; ++i) {
        r.DrawChanges(scene());
        ASSERT_TRUE(same("at rest again"));
    }
    EXPECT_EQ(r.drawer()->pictureBytes(), across) << "held again once at one size again";

    // A fade, which tints the held picture on the fly, and a whole frame.
    for (float a = 0.9f; a > 0.3f; a -= 0.2f) {
        brick->GetComponent<eng::Image>()->SetColor({1, 1, 1, a});
        ASSERT_TRUE(r.DrawChanges(scene()));
        ASSERT_TRUE(same("fading"));
    }
    r.Draw(scene());
    EXPECT_TRUE(same("drawn whole"));
}

// A picture drawn taller than stored (the full-screen background) needs only its copy
// scaled across: once that copy is made it is all that is held, and every frame, tinted,
// drawn whole or in its changed parts, matches a drawer that keeps no copies. Wanted at
// another size, it is decoded again.
TEST_F(FirstFrame, TheBackgroundIsHeldScaledAcrossAndDecodedAgainWhenWantedAtAnotherSize) {
    eng::Node* back = AddImage("Back", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    eng::Node* brick = AddImage("Brick", {-100, 200}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::sdl::SoftwareRenderer r(1080, 1920), plain(1080, 1920);
    plain.drawer()->UseBackdrop(false);
    plain.drawer()->SetCacheBudget(0);
    const auto same = [&](const std::string& what) {
        plain.Draw(scene());
        return SameRows(r, plain, what);
    };
    const int64_t brickBytes = int64_t{202} * 202 * 4;
    const int64_t stored = int64_t{640} * 1136 * 4, across = int64_t{1080} * 1136 * 4;
    r.Draw(scene());
    ASSERT_TRUE(same("first frame"));
    EXPECT_EQ(r.drawer()->pictureBytes(), stored + brickBytes);
    brick->SetLocalPosition({-90, 200, 0});
    ASSERT_TRUE(r.DrawChanges(scene()));
    ASSERT_TRUE(same("the copy made"));
    EXPECT_EQ(r.drawer()->pictureBytes(), across + brickBytes);
    const int64_t copies = r.drawer()->cacheBytes();
    EXPECT_LT(copies, across) << "the copy is the picture now, not a copy beside it";

    const auto step = [&](const char* what) {
        r.DrawChanges(scene());
        return same(what);
    };
    eng::Image& look = *back->GetComponent<eng::Image>();
    brick->SetLocalPosition({-80, 210, 0});
    ASSERT_TRUE(step("the brick moved"));
    look.SetColor({1, .8f, .8f, 1});
    ASSERT_TRUE(step("tinted"));
    look.SetColor({1, 1, 1, .6f});
    ASSERT_TRUE(step("faded"));
    look.SetColor({1, 1, 1, 1});
    ASSERT_TRUE(step("untinted"));
    EXPECT_EQ(r.drawer()->pictureBytes(), across + brickBytes);
    back->SetLocalScale({.9f, .9f, 1});
    ASSERT_TRUE(step("smaller"));
    EXPECT_EQ(r.drawer()->pictureBytes(), stored + brickBytes) << "decoded again";
    back->SetLocalScale({1, 1, 1});
    ASSERT_TRUE(step("its own size again"));
    ASSERT_TRUE(step("at rest"));
    brick->SetLocalPosition({-100, 200, 0});
    ASSERT_TRUE(step("at rest again"));
    EXPECT_EQ(r.drawer()->pictureBytes(), across + brickBytes) << "held scaled across again";
    r.Draw(scene());
    EXPECT_TRUE(same("drawn whole"));
}

// A panel fading over a still board is laid over the backdrop: the pictures only the board
// lays give their pixels back while it lasts, and have them again, the same, once a command
// above lays one of them or the board changes.
TEST_F(FirstFrame, PicturesUnderTheBackdropGiveTheirPixelsBackUntilLaidAgain) {
    AddImage("Back", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    eng::Node* brick = AddImage("Brick", {-100, 200}, {100, 100}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* panel = AddImage("Panel", {0, 0}, {600, 1000}, {1, 1, 1, .9f}, "UI/Crop/Toast");
    // At the background's own size: drawn at another, the background is decoded again (see
    // TheBackgroundIsHeldScaledAcrossAndDecodedAgainWhenWantedAtAnotherSize).
    eng::Node* echo =
        AddImage("Echo", {150, -300}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    echo->SetActive(false);
    eng::sdl::SoftwareRenderer r(1080, 1920), plain(1080, 1920);
    plain.drawer()->UseBackdrop(false);
    plain.drawer()->SetCacheBudget(0);
    const auto same = [&](const std::string& what) {
        plain.Draw(scene());
        return SameRows(r, plain, what);
    };
    float alpha = 0.9f;
    const auto fade = [&](const std::string& what) {
        alpha = alpha > 0.3f ? alpha - 0.05f : 0.9f;
        panel->GetComponent<eng::Image>()->SetColor({1, 1, 1, alpha});
        r.DrawChanges(scene());
        return same(what);
    };
    r.Draw(scene());
    ASSERT_TRUE(same("first frame"));
    // Held as its copy scaled across (1080 pixels wide at its stored height).
    const int64_t background = int64_t{1080} * 1136 * 4;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(fade("fading " + std::to_string(i)));
    ASSERT_TRUE(r.drawer()->hasBackdrop());
    EXPECT_EQ(r.drawer()->parkedBytes(), background) << "the small brick keeps its pixels";
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(fade("fading over the backdrop " + std::to_string(i)));

    // The same picture shown above the backdrop too.
    echo->SetActive(true);
    ASSERT_TRUE(fade("the background above the panel"));
    EXPECT_TRUE(r.drawer()->hasBackdrop());
    EXPECT_EQ(r.drawer()->parkedBytes(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(fade("and fading on " + std::to_string(i)));

    // Parked again under a new backdrop, then the board changes under the panel.
    echo->SetActive(false);
    brick->SetLocalPosition({-90, 200, 0});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(fade("a new backdrop " + std::to_string(i)));
    ASSERT_TRUE(r.drawer()->hasBackdrop());
    EXPECT_EQ(r.drawer()->parkedBytes(), background);
    brick->SetLocalPosition({-100, 200, 0});
    ASSERT_TRUE(fade("the board moved"));
    EXPECT_EQ(r.drawer()->parkedBytes(), 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(fade("after " + std::to_string(i)));
    r.Draw(scene());
    EXPECT_TRUE(same("drawn whole"));
}

// A picture laid twice under the backdrop (a panel that lays the background again under
// itself, here smaller and lower as well) gives back only the rows neither copy samples in
// the bands still to come.
TEST_F(FirstFrame, APictureLaidTwiceUnderTheBackdropKeepsTheRowsEitherStillSamples) {
    AddImage("Back", {0, 0}, {640, 1136}, {1, 1, 1, 1}, "UI/Crop/Background");
    AddImage("Brick", {-100, 200}, {100, 100}, {1, 1, 1, 1}, "UI/Crop/2");
    AddImage("Again", {60, -250}, {320, 568}, {1, 1, 1, .8f}, "UI/Crop/Background");
    eng::Node* panel = AddImage("Panel", {0, 0}, {600, 1000}, {1, 1, 1, .9f}, "UI/Crop/Toast");
    eng::sdl::SoftwareRenderer r(1080, 1920), plain(1080, 1920);
    plain.drawer()->UseBackdrop(false);
    plain.drawer()->SetCacheBudget(0);
    r.Draw(scene());
    float alpha = 0.9f;
    for (int i = 0; i < 8; ++i) {
        alpha -= 0.05f;
        panel->GetComponent<eng::Image>()->SetColor({1, 1, 1, alpha});
        r.DrawChanges(scene());
        plain.Draw(scene());
        ASSERT_TRUE(SameRows(r, plain, "fading " + std::to_string(i)));
    }
    ASSERT_TRUE(r.drawer()->hasBackdrop());
    EXPECT_EQ(r.drawer()->parkedBytes(), int64_t{640} * 1136 * 4);
}

// A screen that replaces another: what the new one does not show goes before its pictures
// are decoded, though it was on screen a frame ago; without new pictures, it waits.
TEST_F(FirstFrame, ANewScreensPicturesTakeTheRoomOfTheOnesItHides) {
    eng::Node* old = AddImage("Old", {-100, 0}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/2");
    eng::Node* next = AddImage("New", {100, 0}, {202, 202}, {1, 1, 1, 1}, "UI/Crop/4");
    next->SetActive(false);
    eng::sdl::SoftwareRenderer r(640, 1136);
    r.drawer()->SetPictureBudget(0, 60000);
    r.Draw(scene());
    ASSERT_EQ(r.drawer()->textureCount(), 1u);
    old->SetActive(false);
    r.Draw(scene());
    EXPECT_EQ(r.drawer()->textureCount(), 1u) << "no new picture: kept for a while";
    old->SetActive(true);
    r.Draw(scene());
    old->SetActive(false);
    next->SetActive(true);
    r.Draw(scene());
    EXPECT_EQ(r.drawer()->textureCount(), 1u) << "only the new screen's picture";
    EXPECT_EQ(r.drawer()->pictureBytes(), 202 * 202 * 4);
}

// --- the font note ------------------------------------------------------------------------

// A software renderer of our own, for text caches made by the test.
struct Canvas {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~Canvas() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

TEST(FontNote, ReadsBackWhatWasWrittenAndRejectsWhatCannotBeUsed) {
    TempDir dir;
    const auto font = eng::sdl::FindTextFont();
    if (!font) GTEST_SKIP() << "no font installed";
    const fs::path note = dir / "deeper" / "text-font.txt";
    ASSERT_TRUE(eng::sdl::WriteFontNote(note, *font));  // the folder is made
    EXPECT_EQ(eng::sdl::ReadFontNote(note), font);

    auto write = [&](const std::string& text) { std::ofstream(note, std::ios::trunc) << text; };
    const std::string json = (render_test::SourceDir() / "data/skins/pictures.json").string();
    struct Case {
        const char* what;
        std::string text;
    };
    const Case bad[] = {
        {"font gone", "/nonexistent/font.ttf\n0\n"},
        {"not a font file", json + "\n0\n"},
        {"no face number", font->path + "\n"},
        {"negative face number", font->path + "\n-1\n"},
        {"empty", ""},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        write(c.text);
        EXPECT_EQ(eng::sdl::ReadFontNote(note), std::nullopt);
    }
    EXPECT_EQ(eng::sdl::ReadFontNote(dir / "none.txt"), std::nullopt);
    EXPECT_FALSE(eng::sdl::WriteFontNote(note, {"two\nlines.ttf", 0}));
}

TEST(FontNote, WithoutANoteFontconfigIsAskedAndTheAnswerNoted) {
    render_test::UseDummyDrivers();
    const auto font = eng::sdl::FindTextFont();
    if (!font) GTEST_SKIP() << "no font installed";
    TempDir dir;
    const fs::path note = dir / "text-font.txt";
    Canvas canvas;
    ASSERT_NE(canvas.renderer, nullptr);
    {
        eng::sdl::TextCache cache(canvas.renderer, note);
        EXPECT_TRUE(cache.hasFont());
        EXPECT_EQ(cache.fontPath(), font->path);
    }
    EXPECT_EQ(eng::sdl::ReadFontNote(note), font);
}

TEST(FontNote, TheNotedFontIsUsedAtOnceAndFontconfigRenewsTheNote) {
    render_test::UseDummyDrivers();
    const auto font = eng::sdl::FindTextFont();
    // Another installed font, standing for the one found on an earlier start.
    const auto other = eng::sdl::FindFont("DejaVu Sans");
    if (!font || !other || other == font) GTEST_SKIP() << "needs two installed fonts";
    TempDir dir;
    const fs::path note = dir / "text-font.txt";
    ASSERT_TRUE(eng::sdl::WriteFontNote(note, *other));
    Canvas canvas;
    {
        eng::sdl::TextCache cache(canvas.renderer, note);
        // Known before any lookup: the first frame does not wait for fontconfig.
        EXPECT_EQ(cache.fontPath(), other->path);
        cache.FinishStartup();
        eng::sdl::TextLook look;
        EXPECT_NE(cache.Get("12", look, 0), nullptr);
        EXPECT_EQ(cache.fontPath(), other->path);  // texts keep their face for the run
    }
    // The next start takes what fontconfig says now.
    EXPECT_EQ(eng::sdl::ReadFontNote(note), font);
    {
        eng::sdl::TextCache cache(canvas.renderer, note);
        EXPECT_EQ(cache.fontPath(), font->path);
    }
}

// With a note the face is opened on a thread before the first text, at a size of its own:
// every text then comes out pixel for pixel as from a face opened by that text.
TEST(FontNote, TextsFromTheFaceOpenedAheadAreTheSameAsWithoutANote) {
    render_test::UseDummyDrivers();
    const auto font = eng::sdl::FindTextFont();
    if (!font) GTEST_SKIP() << "no font installed";
    TempDir dir;
    const fs::path note = dir / "text-font.txt";
    ASSERT_TRUE(eng::sdl::WriteFontNote(note, *font));
    Canvas canvas;
    ASSERT_NE(canvas.renderer, nullptr);
    struct Case {
        const char* text;
        int size;
        bool bold;
        int spacing;
    };
    const Case cases[] = {
        {"Loading.", 40, false, 0}, {"CLASSIC", 52, true, 0}, {"2048", 18, false, 0},
        {"8192", 96, true, 0},      {"HARD", 32, false, 4},   {"关卡模式", 44, true, 0},
    };
    // Each case as the first text of a cache of its own, and all in a row in one cache.
    auto render = [&](const fs::path& noteFile, bool oneCache) {
        std::vector<std::vector<uint32_t>> out;
        std::optional<eng::sdl::TextCache> shared;
        for (const Case& c : cases) {
            std::optional<eng::sdl::TextCache> own;
            if (!oneCache || !shared) (oneCache ? shared : own).emplace(canvas.renderer, noteFile);
            eng::sdl::TextCache& cache = oneCache ? *shared : *own;
            eng::sdl::TextLook look;
            look.pixelSize = c.size;
            look.bold = c.bold;
            look.spacing = c.spacing;
            const auto* e = cache.Get(c.text, look, 0);
            std::vector<uint32_t> pixels;
            eng::sdl::compose::Pixels p;
            if (e && e->texture && eng::sdl::compose::Read(e->texture, p))
                for (int y = 0; y < p.h; ++y) pixels.insert(pixels.end(), p.Row(y), p.Row(y) + p.w);
            out.push_back(std::move(pixels));
        }
        return out;
    };
    for (bool oneCache : {false, true}) {
        SCOPED_TRACE(oneCache ? "one cache" : "a cache each");
        const auto ahead = render(note, oneCache);
        const auto asked = render({}, oneCache);
        ASSERT_EQ(ahead.size(), asked.size());
        for (size_t i = 0; i < ahead.size(); ++i) {
            SCOPED_TRACE(cases[i].text);
            EXPECT_FALSE(ahead[i].empty());
            EXPECT_TRUE(ahead[i] == asked[i]);
        }
    }
}

TEST(FontNote, OneFaceDrawsEverySizeAndWeight) {
    render_test::UseDummyDrivers();
    Canvas canvas;
    eng::sdl::TextCache cache(canvas.renderer);
    if (!cache.hasFont()) GTEST_SKIP() << "no font installed";
    // Heights grow with the size, whatever came before; bold is wider than regular.
    int lastHeight = 0;
    for (int size : {12, 24, 48, 96}) {
        eng::sdl::TextLook look;
        look.pixelSize = size;
        const auto* e = cache.Get("Ag", look, 0);
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->texture, nullptr);
        EXPECT_GT(e->height, lastHeight);
        lastHeight = e->height;
    }
    eng::sdl::TextLook regular, bold;
    regular.pixelSize = bold.pixelSize = 40;
    bold.bold = true;
    const int wRegular = cache.Get("mmmm", regular, 0)->width;
    const int wBold = cache.Get("mmmm", bold, 0)->width;
    EXPECT_GT(wBold, wRegular);
    // Rendered again after the bold one: regular again.
    cache.Sweep(100000, 0);
    ASSERT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.Get("mmmm", regular, 0)->width, wRegular);
}

// --- the window ---------------------------------------------------------------------------

TEST(WindowStartup, SoundAndRumbleWaitForTheFirstFrame) {
    render_test::UseDummyDrivers();
    auto b = eng::sdl::SdlBackend::Create({"test", 450, 800});
    if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
    eng::sdl::SdlBackend* window = b.get();
    eng::EngineConfig config;
    config.platform = std::make_unique<eng::RecordingPlatform>();
    eng::Engine engine(std::move(b), std::move(config));
    auto* audio = dynamic_cast<eng::sdl::SdlAudio*>(&engine.audio());
    ASSERT_NE(audio, nullptr);
    engine.scene().CreateNode("Bg")->AddComponent<eng::Image>()->SetColor({1, 0, 0, 1});
    engine.Step();  // drawn, not yet on screen
    EXPECT_EQ(window->presentedFrames(), 0u);
    EXPECT_FALSE(audio->tried());
    window->WaitUntil(window->Now());  // on screen; the rest of the start-up follows
    EXPECT_EQ(window->presentedFrames(), 1u);
    EXPECT_TRUE(audio->tried());
}

// The first frame's pictures are noted, and the next start decodes them while its window
// opens; the frame it shows is the same.
TEST(WindowStartup, TheFirstFramesPicturesAreDecodedAheadOnTheNextStart) {
    render_test::UseDummyDrivers();
    TempDir dir;
    const fs::path note = dir / "first-pictures.txt";
    // One start: the first frame on screen, captured; how many pictures came ahead.
    auto start = [&](const std::string& capture) -> size_t {
        eng::sdl::WindowOptions options;
        options.dataDir = dir.path();
        auto b = eng::sdl::SdlBackend::Create(options);
        if (!b) return SIZE_MAX;
        eng::sdl::SdlBackend* window = b.get();
        eng::EngineConfig config;
        config.platform = std::make_unique<eng::RecordingPlatform>();
        eng::Engine engine(std::move(b), std::move(config));
        for (const char* picture : {"UI/Crop/Background", "UI/Crop/2", "UI/Crop/Logo_English"}) {
            eng::Node* n = engine.scene().CreateNode(picture);
            n->SetSize({400, 300});
            n->AddComponent<eng::Image>()->SetSprite(engine.resources().LoadSprite(picture));
        }
        engine.Step();
        EXPECT_TRUE(window->Capture(dir / capture));
        window->WaitUntil(window->Now());  // on screen: the rest of the start-up follows
        return window->picturesDecodedAhead();
    };
    const size_t first = start("first.png");
    if (first == SIZE_MAX) GTEST_SKIP() << "SDL dummy video driver unavailable";
    EXPECT_EQ(first, 0u);
    std::ifstream in(note);
    std::vector<std::string> noted;
    for (std::string line; std::getline(in, line);) noted.push_back(line);
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(fs::path(noted[0]).filename(), "2.png");
    EXPECT_EQ(start("second.png"), 3u);
    EXPECT_EQ(ReadAll(dir / "first.png"), ReadAll(dir / "second.png"));

    // A note is the player's file: only absolute paths of PNG files that are regular files
    // are read ahead; the start takes what is left, and notes its own pictures again.
    fs::create_directories(dir / "folder.png");
    {
        std::ofstream out(note, std::ios::trunc);
        out << noted[0] << "\n"
            << "relative/2.png\n"
            << (dir / "missing.png").string() << "\n"
            << (dir / "folder.png").string() << "\n"
            << "/dev/zero\n"
            << noted[0] << "\n";
    }
    EXPECT_EQ(start("third.png"), 1u);
    EXPECT_EQ(ReadAll(dir / "first.png"), ReadAll(dir / "third.png"));
    std::ifstream again(note);
    std::vector<std::string> renewed;
    for (std::string line; std::getline(again, line);) renewed.push_back(line);
    EXPECT_EQ(renewed, noted);
}

TEST(WindowStartup, AnEarlyCueOpensTheSoundAtOnce) {
    render_test::UseDummyDrivers();
    auto b = eng::sdl::SdlBackend::Create({"test", 450, 800});
    if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
    eng::Engine engine(std::move(b));
    auto* audio = dynamic_cast<eng::sdl::SdlAudio*>(&engine.audio());
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->tried());
    audio->Play("Audio/win", 1);
    EXPECT_TRUE(audio->tried());
}

TEST(WindowStartup, TheComposeSettingIsLeftAsItWas) {
    render_test::UseDummyDrivers();
    for (const char* before : {static_cast<const char*>(nullptr), "/home/someone/.XCompose"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before)
            setenv("XCOMPOSEFILE", before, 1);
        else
            unsetenv("XCOMPOSEFILE");
        auto b = eng::sdl::SdlBackend::Create({"test", 450, 800});
        if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
        const char* after = std::getenv("XCOMPOSEFILE");
        if (before) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, before);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    unsetenv("XCOMPOSEFILE");
}

// Without a session bus SDL is told there is none while it starts; the environment the game
// hands on (to a browser it opens) is the one it was given.
TEST(WindowStartup, TheBusSettingIsLeftAsItWas) {
    render_test::UseDummyDrivers();
    const char* kVar = "DBUS_SESSION_BUS_ADDRESS";
    const char* given = std::getenv(kVar);
    const std::string kept = given ? given : "";
    for (const char* before : {static_cast<const char*>(nullptr), "unix:path=/run/user/1000/bus"}) {
        SCOPED_TRACE(before ? before : "unset");
        if (before)
            setenv(kVar, before, 1);
        else
            unsetenv(kVar);
        auto b = eng::sdl::SdlBackend::Create({"test", 450, 800});
        if (!b) GTEST_SKIP() << "SDL dummy video driver unavailable";
        const char* after = std::getenv(kVar);
        if (before) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, before);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    if (given)
        setenv(kVar, kept.c_str(), 1);
    else
        unsetenv(kVar);
}

}  // namespace
