// Bundle files: packing a folder, reading it back in the background with the results
// handed over on the main thread, and refusing damaged files without crashing.
#include <atomic>
#include <thread>

#include "SkinFixture.h"
#include "engine/MainThreadQueue.h"
#include "engine/PngBytes.h"

using skintest::MakePng;
using skintest::ReadFile;
using skintest::WriteFile;

namespace {

template <class T>
void PutLe(std::string& s, size_t at, T v) {
    for (size_t i = 0; i < sizeof(T); ++i)
        s[at + i] = static_cast<char>((uint64_t(v) >> (8 * i)) & 0xFF);
}

}  // namespace

using BundleTest = SkinFixture;

TEST_F(BundleTest, PackedFolderLoadsInTheBackgroundAndArrivesOnTheMainThread) {
    const auto folder = dir_ / "Crop";
    WriteFile(folder / "2.png", MakePng(4, 4));
    WriteFile(folder / "Background.png", MakePng(8, 6, 0x20));
    WriteFile(folder / "readme.txt", "not a picture");
    const auto file = dir_ / "neon.assetbundle";
    std::string error;
    size_t count = 0;
    ASSERT_TRUE(eng::PackBundleFolder(folder, file, &error, &count)) << error;
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "neon.assetbundle.tmp"));

    eng::BundleLoader loader;
    int calls = 0;
    auto read = loader.LoadBundleAsync(file, [&](eng::BundleLoader::BundleRequest& r) {
        ++calls;
        EXPECT_TRUE(r.done());
    });
    // However long the worker takes, nothing is handed over between frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(read->done());
    ASSERT_TRUE(StepUntil([&] { return read->done(); }));
    EXPECT_EQ(calls, 1);
    std::shared_ptr<eng::Bundle> bundle = read->bundle();
    ASSERT_TRUE(bundle);
    ASSERT_EQ(bundle->entries().size(), 2u);
    EXPECT_EQ(bundle->entries()[0].name, "2");
    EXPECT_EQ(bundle->entries()[1].name, "Background");

    auto pictures = loader.LoadAllPicturesAsync(bundle, "UI/Crop/");
    // Released at once: the job keeps what it needs, the pictures read theirs from the file.
    bundle->Unload();
    EXPECT_FALSE(bundle->loaded());
    ASSERT_TRUE(StepUntil([&] { return pictures->done(); }));
    const auto& pics = pictures->pictures();
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0]->name(), "UI/Crop/2");
    EXPECT_EQ(pics[1]->name(), "UI/Crop/Background");
    EXPECT_EQ(pics[1]->width(), 8);
    EXPECT_EQ(pics[1]->height(), 6);
    EXPECT_TRUE(pics[1]->file().empty());
    ASSERT_TRUE(pics[1]->bytes());
    EXPECT_EQ(*pics[1]->bytes(), ReadFile(folder / "Background.png"));
    EXPECT_EQ(loader.openRequests(), 0u);
    EXPECT_TRUE(warnings.empty());
    // The bytes are read from the bundle file when asked for, not kept beside the decoded
    // picture: a file gone since gives none (the picture is then reported unreadable where
    // it is drawn).
    std::filesystem::remove(file);
    EXPECT_TRUE(pics[1]->inBundle());
    EXPECT_FALSE(pics[1]->bytes());
}

TEST_F(BundleTest, PackingRefusesBadPictures) {
    const auto folder = dir_ / "bad";
    WriteFile(folder / "2.png", MakePng(4, 4));
    std::string png = MakePng(4, 4);
    png.resize(png.size() - 5);  // IEND cut off
    WriteFile(folder / "4.png", png);
    std::string error;
    EXPECT_FALSE(eng::PackBundleFolder(folder, dir_ / "out.assetbundle", &error));
    EXPECT_NE(error.find("'4'"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.assetbundle"));

    std::string out;
    EXPECT_FALSE(eng::EncodeBundle({{"a/b", MakePng(2, 2)}}, out, &error));
    EXPECT_FALSE(eng::EncodeBundle({{"7", MakePng(2, 2)}, {"7", MakePng(2, 2)}}, out, &error));
}

// Damage done to a sound bundle of the pictures "2" (4 x 4) and "4" (4 x 4). Layout: header
// 12 bytes; entry "2" at 12 (name at 14, offset 15, size 23, width 31, height 35); entry "4"
// at 39 (name at 41, offset 42); the pictures from 66 on.
struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    bool bundleOk;
    size_t pictures;
    const char* logged;
};

void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

class DamagedBundleTest : public SkinFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedBundleTest, LoadsWhatCanBeTrustedAndNeverCrashes) {
    std::string bytes;
    ASSERT_TRUE(eng::EncodeBundle({{"2", MakePng(4, 4)}, {"4", MakePng(4, 4, 0x40)}}, bytes));
    GetParam().apply(bytes);
    const auto file = dir_ / "damaged.assetbundle";
    WriteFile(file, bytes);

    eng::BundleLoader loader;
    auto read = loader.LoadBundleAsync(file);
    ASSERT_TRUE(StepUntil([&] { return read->done(); }));
    EXPECT_EQ(read->bundle() != nullptr, GetParam().bundleOk);
    auto pictures = loader.LoadAllPicturesAsync(read->bundle(), "UI/Crop/");
    ASSERT_TRUE(StepUntil([&] { return pictures->done(); }));
    EXPECT_EQ(pictures->pictures().size(), GetParam().pictures);
    EXPECT_TRUE(Logged(GetParam().logged)) << "log lacks: " << GetParam().logged;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedBundleTest,
    ::testing::Values(
        Damage{"empty", [](std::string& s) { s.clear(); }, false, 0, "bad magic"},
        Damage{"magic", [](std::string& s) { s[0] = 'X'; }, false, 0, "bad magic"},
        Damage{"cut in the table", [](std::string& s) { s.resize(30); }, false, 0, "truncated"},
        Damage{"cut in the pictures", [](std::string& s) { s.resize(s.size() - 10); }, false, 0,
               "outside the data"},
        Damage{"count too high", [](std::string& s) { PutLe<uint32_t>(s, 8, 1000); }, false, 0,
               "truncated entry table"},
        Damage{"count absurd", [](std::string& s) { PutLe<uint32_t>(s, 8, 0xFFFFFFFF); }, false, 0,
               "too many entries"},
        Damage{"path in a name", [](std::string& s) { s[14] = '/'; }, false, 0, "bad name"},
        Damage{"dot name", [](std::string& s) { s[14] = '.'; }, false, 0, "bad name"},
        Damage{"control character", [](std::string& s) { s[14] = '\n'; }, false, 0, "bad name"},
        Damage{"same name twice", [](std::string& s) { s[41] = '2'; }, false, 0, "twice"},
        Damage{"offset into the table", [](std::string& s) { PutLe<uint64_t>(s, 15, 0); }, false, 0,
               "outside the data"},
        Damage{"size overflows", [](std::string& s) { PutLe<uint64_t>(s, 23, ~uint64_t{0}); },
               false, 0, "outside the data"},
        Damage{"picture bytes", [](std::string& s) { s[66 + 20] ^= 0x55; }, true, 1,
               "'2' left out"},
        Damage{"size differs from the picture", [](std::string& s) { PutLe<uint32_t>(s, 31, 5); },
               true, 1, "'2' left out"}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST_F(BundleTest, MissingFileCompletesWithNoBundle) {
    eng::BundleLoader loader;
    auto read = loader.LoadBundleAsync(dir_ / "nowhere.assetbundle");
    ASSERT_TRUE(StepUntil([&] { return read->done(); }));
    EXPECT_FALSE(read->bundle());
    EXPECT_TRUE(Logged("nowhere.assetbundle"));
}

TEST_F(BundleTest, LoaderGoneFirstDeliversNothing) {
    const auto folder = dir_ / "DAY";
    for (int i = 0; i < 20; ++i) WriteFile(folder / (std::to_string(i) + ".png"), MakePng(16, 16));
    ASSERT_TRUE(eng::PackBundleFolder(folder, dir_ / "day.assetbundle"));
    int delivered = 0;
    {
        eng::BundleLoader loader;
        for (int i = 0; i < 8; ++i)
            loader.LoadBundleAsync(dir_ / "day.assetbundle",
                                   [&](eng::BundleLoader::BundleRequest&) { ++delivered; });
        // Some jobs done and posted, some running, some queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 3; ++i) engine().Step();
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(eng::MainThreadQueue::Main().empty());
}

TEST(MainThreadQueueTest, DrainsInOrderCancelsByOwnerAndDefersWhatADrainPosts) {
    eng::MainThreadQueue q;
    int a = 0, b = 0;
    std::vector<int> order;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&q, &a, t] {
            for (int i = 0; i < 100; ++i) q.Post(&a, [&a] { ++a; });
            (void)t;
        });
    for (auto& w : workers) w.join();
    q.Post(&b, [&] { ++b; });
    q.Post(&order, [&] {
        order.push_back(1);
        q.Post(&order, [&] { order.push_back(3); });  // waits for the next drain
        q.Cancel(&b);                                 // drops b's, already in this batch
    });
    q.Post(&b, [&] { ++b; });
    q.Post(&order, [&] { order.push_back(2); });
    EXPECT_EQ(q.Drain(), 403u);
    EXPECT_EQ(a, 400);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_FALSE(q.empty());
    EXPECT_EQ(q.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(q.empty());
}

// The build packs every painted skin folder into its bundle (target plk_bundles).
TEST_F(BundleTest, BuildPacksEverySkinFolderIntoItsBundle) {
    const std::filesystem::path assets = PLINKORO_ASSET_DIR;
    if (!std::filesystem::exists(assets / "AssetsBundle"))
        GTEST_SKIP() << "the bundles have not been packed in this build";
    for (const auto& [skin, bundle] : {std::pair{"DAY", "day"},
                                       {"NIGHT", "night"},
                                       {"Crop", "neon"},
                                       {"Crystal", "notebook"},
                                       {"Flat", "summer"}}) {
        size_t painted = 0;
        for (const auto& e : std::filesystem::directory_iterator(assets / "UI" / skin))
            painted += e.path().extension() == ".png";
        std::string error;
        auto b = eng::Bundle::ReadFile(
            assets / "AssetsBundle" / "Android" / (std::string(bundle) + ".assetbundle"), &error);
        ASSERT_TRUE(b) << error;
        EXPECT_GT(painted, 0u);
        EXPECT_EQ(b->LoadAllPictures("").size(), painted) << skin;
    }
    EXPECT_TRUE(warnings.empty());
}

// The chunk CRC takes eight or 64 bytes a step: it must agree with the byte-at-a-time
// definition at every length and alignment, the known check values included.
TEST(PngCrc, AgreesWithTheBytewiseDefinition) {
    EXPECT_EQ(eng::Crc32(""), 0u);
    EXPECT_EQ(eng::Crc32("IEND"), 0xAE426082u);
    EXPECT_EQ(eng::Crc32("123456789"), 0xCBF43926u);
    auto bytewise = [](std::string_view d) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char ch : d) {
            c ^= ch;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    std::string data;
    for (int i = 0; i < 100; ++i) data.push_back(static_cast<char>(i * 37 + 11));
    for (size_t from = 0; from < 9; ++from)
        for (size_t len = 0; from + len <= data.size(); len += 7)
            EXPECT_EQ(eng::Crc32(std::string_view(data).substr(from, len)),
                      bytewise(std::string_view(data).substr(from, len)))
                << from << "+" << len;
    // Long chunks go 64 bytes a step where the processor multiplies without carries: every
    // count of whole steps, of 16-byte rests and of single bytes after them.
    std::string big;
    for (int i = 0; i < 1200; ++i) big.push_back(static_cast<char>((i * 131) ^ (i >> 3)));
    for (size_t from = 0; from < 17; from += 5)
        for (size_t len = 60; from + len <= big.size(); len += 13)
            EXPECT_EQ(eng::Crc32(std::string_view(big).substr(from, len)),
                      bytewise(std::string_view(big).substr(from, len)))
                << from << "+" << len;
}
