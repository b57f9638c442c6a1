/*
 * Checks how text, bytes and pictures are found by relative path under an ordered list of root
 * folders, and how sprites are sized and cached. The fixture registers two roots in a temporary
 * folder, data before assets; a test writes small files there, asks for them by name and may count
 * the log lines that follow. Pictures are mere PNG headers, because only width and height are read
 * from them. A size can also come from a table beside the pictures, and the last test compares the
 * table of the real assets with the files it lists.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// The first 24 bytes of a PNG are all ReadPngSize looks at.
std::string PngHeader(uint32_t w, uint32_t h) {
    // The 24 bytes are the signature (8), the chunk length (4), the chunk name (4), the width (4)
    // and the height (4).
    std::string s = "\x89PNG\r\n\x1a\n";
    // PNG stores numbers with the highest byte first, so 64 becomes 00 00 00 40.
    auto be = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            s.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    // The IHDR chunk holds 13 bytes of data: width, height and the five single bytes added below.
    be(13);
    s += "IHDR";
    be(w);
    be(h);
    // The length is given because the text contains NULs, at the first of which the string would
    // otherwise end.
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be(0);  // CRC, not checked
    return s;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Neither folder exists at this point; Write creates them, so a root has to be accepted
        // before it is there. The order of these two calls is the order of the search.
        res_.AddRoot(base_ / "data");
        res_.AddRoot(base_ / "assets");
        // Keeps lines of every level, so a test that expects silence or an exact count sees
        // warnings as well as errors.
        eng::log::SetSink([this](eng::log::Level, std::string_view m) { lines_.emplace_back(m); });
    }
    void TearDown() override { eng::log::SetSink({}); }
    void Write(const std::string& rel, const std::string& bytes) {
        fs::path p = base_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }

    test_support::TempDir base_{"plk-res"};
    eng::Resources res_;
    std::vector<std::string> lines_;
};

TEST_F(ResourcesTest, TextIsFoundByRootOrderThenExtension) {
    Write("data/Json/Level.json", "data level");
    Write("assets/Json/Level.json", "asset level");
    Write("assets/Json/ColorData.txt", "colors");
    // A file with exactly the name asked for wins over one with an added extension in the same
    // root.
    Write("data/Json/Exact", "exact");
    Write("data/Json/Exact.json", "not this");
    // Makes a folder called Dir.json, which matches the name and extension but must not be
    // returned as text.
    Write("data/Json/Dir.json/inner", "a folder is not a resource");

    EXPECT_EQ(res_.LoadText("Json/Level"), "data level");
    EXPECT_EQ(res_.LoadText("Json/ColorData"), "colors");
    EXPECT_EQ(res_.LoadText("Json/Exact"), "exact");
    EXPECT_EQ(res_.LoadText("Json/Dir"), std::nullopt);
    EXPECT_EQ(res_.LoadText("Json/Missing"), std::nullopt);
    EXPECT_TRUE(lines_.empty()) << "missing text is the caller's business";
    EXPECT_EQ(res_.Resolve("Json/Level", {".json"}), base_ / "data/Json/Level.json");
}

TEST_F(ResourcesTest, TextLosesItsByteOrderMarkOnly) {
    // Only the three bytes of the mark are dropped; the line ending at the end of the file stays
    // as it is.
    Write("data/Json/Bom.json", "\xEF\xBB\xBF{\"Data\":[]}\r\n");
    EXPECT_EQ(res_.LoadText("Json/Bom"), "{\"Data\":[]}\r\n");
}

TEST_F(ResourcesTest, BytesTryTheBundleExtensions) {
    // Starts with a NUL, so the length must be given, and the loader must not treat the contents
    // as a C string.
    const std::string blob("\x00\x01\xff", 3);
    Write("assets/AssetsBundle/Android/night.assetbundle", blob);
    EXPECT_EQ(res_.LoadBytes("AssetsBundle/Android/night"), blob);
    EXPECT_EQ(res_.LoadBytes("AssetsBundle/Android/night.assetbundle"), blob);
}

TEST_F(ResourcesTest, PathsThatCouldLeaveTheRootsFindNothing) {
    // Lies beside the roots, not in them, so "../secret" would reach it from either root if such a
    // path were followed.
    Write("secret.json", "outside");
    Write("data/ok/..b.json", "dots in a name are fine");
    // Any ".." segment is refused, even in "a/..", which would stay inside the root, and
    // backslashes separate segments too. The last path is given its length of 20 to keep the NUL,
    // at which a C string would end as the harmless "Json/x".
    const std::vector<std::string> bad = {"",
                                          "/etc/passwd",
                                          "..",
                                          "../secret",
                                          "Json/../../secret",
                                          "a/..",
                                          "a\\..\\..\\secret",
                                          std::string("Json/x\0/../../secret", 20)};
    for (const std::string& p : bad) {
        EXPECT_FALSE(eng::Resources::IsSafeRelativePath(p)) << p;
        EXPECT_EQ(res_.LoadText(p), std::nullopt) << p;
    }
    // Dots are judged by whole segments: "..b" is an ordinary name, and a leading "." goes
    // nowhere.
    EXPECT_TRUE(eng::Resources::IsSafeRelativePath("ok/..b"));
    EXPECT_TRUE(eng::Resources::IsSafeRelativePath("./Json/Level"));
    EXPECT_EQ(res_.LoadText("ok/..b"), "dots in a name are fine");
}

TEST_F(ResourcesTest, SpritesAreCachedWhileReferenced) {
    Write("data/UI/Crop/2048.png", PngHeader(64, 32));
    Write("assets/UI/DAY/2.png", PngHeader(105, 105));

    eng::SpritePtr a = res_.LoadSprite("UI/Crop/2048");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 64);
    EXPECT_EQ(a->height(), 32);
    EXPECT_EQ(a->name(), "UI/Crop/2048");
    // The same pointer comes back, so the picture was not loaded a second time.
    EXPECT_EQ(res_.LoadSprite("UI/Crop/2048"), a);
    eng::SpritePtr b = res_.LoadSprite("UI/DAY/2.png");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width(), 105);
    EXPECT_EQ(res_.cachedSpriteCount(), 2u);

    // Once b is dropped only the cache holds that sprite, so the sweep removes it and leaves the
    // one a still refers to.
    b.reset();
    EXPECT_EQ(res_.UnloadUnused(), 1u);
    EXPECT_EQ(res_.cachedSpriteCount(), 1u);
    EXPECT_EQ(res_.LoadSprite("UI/Crop/2048"), a);
    a.reset();
    EXPECT_EQ(res_.UnloadUnused(), 1u);
    EXPECT_EQ(res_.cachedSpriteCount(), 0u);
}

TEST_F(ResourcesTest, MissingOrBrokenPicturesGiveNullLoggedOnce) {
    // The name has the right extension and the file is long enough, so only its signature gives it
    // away.
    Write("data/UI/DAY/fake.png", "GIF89a not a png at all, long enough to read");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(res_.LoadSprite("UI/NIGHT/8192"), nullptr);
        EXPECT_EQ(res_.LoadSprite("UI/DAY/fake"), nullptr);
        EXPECT_EQ(res_.LoadSprite("../UI/DAY/fake"), nullptr);
    }
    // Nine failed loads of three names give three lines: one for a missing file, one for a broken
    // one and one for a refused path.
    EXPECT_EQ(lines_.size(), 3u);
    EXPECT_EQ(res_.cachedSpriteCount(), 0u);
}

TEST_F(ResourcesTest, PngHeaderIsChecked) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    std::string wrongChunk = PngHeader(4, 4);
    // The chunk name starts at byte 12, after the 8-byte signature and the 4-byte length.
    wrongChunk.replace(12, 4, "IDAT");
    // Cutting at 20 bytes keeps the width, which ends there, but loses the height. 0x80000000 is
    // 2^31, one more than PNG allows and more than an int can hold.
    const std::vector<Case> cases = {
        {"png", PngHeader(640, 1136), true},
        {"truncated", PngHeader(640, 1136).substr(0, 20), false},
        {"first chunk not IHDR", wrongChunk, false},
        {"zero width", PngHeader(0, 4), false},
        {"width over 2^31", PngHeader(0x80000000u, 4), false},
        {"bad signature", "\x89PNX" + PngHeader(4, 4).substr(4), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        Write("data/p.png", c.bytes);
        int w = -1, h = -1;
        EXPECT_EQ(eng::ReadPngSize(base_ / "data/p.png", w, h), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(w, 640);
            EXPECT_EQ(h, 1136);
        }
    }
    int w = 0, h = 0;
    EXPECT_FALSE(eng::ReadPngSize(base_ / "none.png", w, h));
}

// The size table names a picture with its bytes and time; one that no longer has them (edited
// since), is not in it, or sits in a root without a table, is read from its header. The table
// is given sizes the headers do not have, so which one a picture came from shows; its lines are
// sorted as the build sorts them, with names that are prefixes of others among them.
TEST_F(ResourcesTest, PictureSizesComeFromTheTableOnlyWhileTheFileIsAsNoted) {
    // This miss must not stick: the picture is written further down, and the same name must then
    // load.
    EXPECT_EQ(res_.LoadSprite("UI/Crop/Early"), nullptr) << "the roots are not there yet";
    std::vector<std::string> noted;
    // Notes the file's size and time as they are at this moment, together with a made-up width and
    // height.
    auto note = [&](const std::string& name, int w, int h) {
        struct stat st {};
        ASSERT_EQ(::stat((base_ / "assets" / name).c_str(), &st), 0) << name;
        // Seconds and nanoseconds are joined into one number: 2 s and 5 ns become 2000000005.
        const int64_t ns = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        noted.push_back(eng::PictureSizeLine(name, static_cast<uint64_t>(st.st_size), ns, w, h));
    };
    for (int i = 1; i <= 40; ++i) {
        Write("assets/UI/Crop/" + std::to_string(i) + ".png", PngHeader(64, 32));
        note("UI/Crop/" + std::to_string(i) + ".png", i, 2 * i);
    }
    Write("assets/UI/Crop/Edited.png", PngHeader(64, 32));
    note("UI/Crop/Edited.png", 7, 9);
    // Rewritten after being noted. The extra text changes the byte count, so the entry is out of
    // date even if both writes got the same time.
    Write("assets/UI/Crop/Edited.png", PngHeader(640, 320) + "longer now");
    // In the root that has a table but not listed in it, while Other.png below is in the root that
    // has none.
    Write("assets/UI/Crop/Early.png", PngHeader(8, 8));
    Write("data/UI/Crop/Other.png", PngHeader(20, 10));
    // Whole lines are sorted as bytes, so "1.png" comes before "10.png" because '.' is less than
    // '0'.
    std::sort(noted.begin(), noted.end());
    std::string table = "# name bytes modified width height\n";
    for (const std::string& line : noted) table += line;
    Write(std::string("assets/") + eng::kPictureSizesFile, table);

    struct Case {
        std::string name;
        int w, h;
    };
    std::vector<Case> cases = {
        {"UI/Crop/Edited", 640, 320}, {"UI/Crop/Early", 8, 8}, {"UI/Crop/Other", 20, 10}};
    // Picture 5 must come out as 5 by 10, the table's size, although its header says 64 by 32.
    for (int i = 1; i <= 40; ++i) cases.push_back({"UI/Crop/" + std::to_string(i), i, 2 * i});
    for (const Case& c : cases) {
        eng::SpritePtr sp = res_.LoadSprite(c.name);
        ASSERT_NE(sp, nullptr) << c.name;
        EXPECT_EQ(sp->width(), c.w) << c.name;
        EXPECT_EQ(sp->height(), c.h) << c.name;
    }
    EXPECT_EQ(res_.LoadSprite("UI/Crop/1")->file(), base_ / "assets/UI/Crop/1.png");
}

// The table the build writes beside the painted pictures notes each one as it is now.
TEST(PictureSizeTable, TheBuiltTableNotesEveryPaintedPictureAsItIs) {
    const fs::path assets = PLINKORO_ASSET_DIR;
    std::ifstream in(assets / eng::kPictureSizesFile);
    ASSERT_TRUE(in) << "no " << eng::kPictureSizesFile << " in " << assets;
    std::set<std::string> noted;
    std::string name;
    uint64_t bytes = 0;
    int64_t modified = 0;
    int w = 0, h = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        // Fields are split at white space, so a name containing a space would fail here.
        ASSERT_TRUE(fields >> name >> bytes >> modified >> w >> h) << line;
        struct stat st {};
        ASSERT_EQ(::stat((assets / name).c_str(), &st), 0) << name;
        EXPECT_EQ(bytes, static_cast<uint64_t>(st.st_size)) << name;
        EXPECT_EQ(modified, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec)
            << name;
        int fw = 0, fh = 0;
        ASSERT_TRUE(eng::ReadPngSize(assets / name, fw, fh)) << name;
        EXPECT_EQ(w, fw) << name;
        EXPECT_EQ(h, fh) << name;
        noted.insert(name);
    }
    size_t pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(assets)) {
        if (e.path().extension() != ".png") continue;
        ++pictures;
        // The table writes names relative to the asset folder with forward slashes, so the path is
        // put in that form before it is looked up.
        EXPECT_TRUE(noted.count(e.path().lexically_relative(assets).generic_string())) << e.path();
    }
    // Every picture found is in the table, so equal counts mean that the table lists nothing else.
    EXPECT_EQ(noted.size(), pictures);
    // Keeps the test from passing on an empty folder with an empty table.
    EXPECT_GT(pictures, 100u);
}

}  // namespace
