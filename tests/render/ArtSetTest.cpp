// The generated art and sounds: every skin complete, bricks readable and told apart by
// lightness, sound cues clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Resources.h"
#include "tests/render/RenderFixture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using render_test::AssetDir;
using render_test::Contrast;
using render_test::Luminance;
using render_test::SourceDir;

// The order matters: the lightness tests treat entries next to each other as neighbours in the
// merge chain. The marker -1 must stay last, because those tests stop just before it.
const char* const kBricks[] = {"2",   "4",   "8",    "16",   "32",   "64",   "128",
                               "256", "512", "1024", "2048", "4096", "8192", "-1"};

// With exceptions turned off, broken text gives a discarded value instead of a throw. A missing
// file reads as empty text and ends the same way, so callers can check is_object before they use
// the result.
json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str(), nullptr, false);
}

// Expects a leading sign and two hex digits per channel, and skips the first character. For
// example, #FF8000 gives 1.0, about 0.502 and 0.0. Digits that cannot be read make stoi throw.
double HexLuminance(const std::string& hex) {
    auto ch = [&](int i) { return std::stoi(hex.substr(1 + 2 * i, 2), nullptr, 16) / 255.0; };
    return Luminance(ch(0), ch(1), ch(2));
}

TEST(ArtSet, EverySkinHasEveryListedPictureAtItsSize) {
    const json list = ReadJson(SourceDir() / "data/skins/pictures.json");
    ASSERT_TRUE(list.is_object());
    const std::vector<std::string> skins = list["skins"];
    // The comparison includes the order, so a new or moved skin in the list must be matched here
    // and in the skin arrays of the tests below.
    EXPECT_EQ(skins, (std::vector<std::string>{"DAY", "NIGHT", "Crop", "Crystal", "Flat"}));
    const float scale = list.value("scale", 2.0f);
    std::vector<std::string> names;
    for (const json& p : list["pictures"]) names.push_back(p["name"]);
    for (const char* b : kBricks)
        EXPECT_NE(std::find(names.begin(), names.end(), b), names.end()) << b;
    for (const std::string& skin : skins)
        for (const json& p : list["pictures"]) {
            const std::string name = p["name"];
            // A picture may carry its own scale; without one it takes the scale of the list, and
            // without that 2.
            const float s = p.value("scale", scale);
            const fs::path file = AssetDir() / "UI" / skin / (name + ".png");
            const render_test::Picture pic = render_test::LoadPicture(file);
            ASSERT_TRUE(pic.ok()) << file;
            // Adding 0.5 before the cut to int rounds to the nearest pixel: a size of 101 at scale
            // 2 gives 202.5 and so 202.
            EXPECT_EQ(pic.w, static_cast<int>(p["size"][0].get<float>() * s + 0.5f)) << file;
            EXPECT_EQ(pic.h, static_cast<int>(p["size"][1].get<float>() * s + 0.5f)) << file;
            // Not blank. The board's lanes are a faint veil by design, so "something" is
            // anything above a trace.
            size_t seen = 0;
            // The walk starts at byte 3 and steps by 4, so it reads the alpha of each pixel. The
            // check below avoids fractions: a 202 by 202 picture has 40804 pixels, so at least 409
            // of them must reach alpha 8.
            for (size_t i = 3; i < pic.px.size(); i += 4) seen += pic.px[i] >= 8;
            EXPECT_GE(seen * 100, pic.px.size() / 4) << file << " shows less than 1 %";
        }
    // Bricks are drawn at 101 design pixels, so at twice that for high-density screens.
    int w = 0, h = 0;
    ASSERT_TRUE(eng::ReadPngSize(AssetDir() / "UI/Crop/8192.png", w, h));
    EXPECT_EQ(w, 202);
    EXPECT_EQ(h, 202);
}

// The names after "_" in per-language pictures: the language member names the picture
// widgets append.
const char* const kLanguages[] = {"English", "ChineseSimplified", "ChineseTraditional"};

// Averages the absolute difference over all channel bytes, alpha included, on a scale of 0 to 255.
// If one byte of four differs by 60 in each pixel, the result is 15. Unreadable pictures or
// unequal sizes give -1, which fails both the "greater than" checks and the "equal to 0" check of
// the callers.
double MeanDifference(const render_test::Picture& a, const render_test::Picture& b) {
    if (!a.ok() || !b.ok() || a.px.size() != b.px.size()) return -1;
    double diff = 0;
    for (size_t i = 0; i < a.px.size(); ++i) diff += std::abs(a.px[i] - b.px[i]);
    return diff / a.px.size();
}

TEST(ArtSet, PicturesWithWordsComeInEveryLanguageWithTheirOwnWords) {
    const json list = ReadJson(SourceDir() / "data/skins/pictures.json");
    std::map<std::string, std::map<std::string, json>> byBase;  // base -> language -> entry
    for (const json& p : list["pictures"]) {
        const std::string name = p["name"];
        for (const char* lang : kLanguages) {
            const std::string suffix = std::string("_") + lang;
            // The length check comes first so that the subtraction cannot wrap, and it also
            // demands a base that is not empty. Logo_English, for instance, loses its 8 last
            // characters and is filed under Logo.
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                byBase[name.substr(0, name.size() - suffix.size())][lang] = p;
        }
    }
    EXPECT_GE(byBase.size(), 3u);  // the title, the new-best ribbon, the ad mark
    for (const auto& [base, entries] : byBase) {
        SCOPED_TRACE(base);
        // This has to stop the test, because the at() calls below throw when a language is absent.
        ASSERT_EQ(entries.size(), std::size(kLanguages));
        for (const auto& [lang, p] : entries) {
            EXPECT_EQ(p["size"], entries.begin()->second["size"]) << lang;
            EXPECT_FALSE(p.value("text", std::string()).empty()) << lang;
        }
        const std::string en = entries.at("English")["text"];
        EXPECT_NE(en, entries.at("ChineseSimplified")["text"].get<std::string>());
        for (const char* skin : {"DAY", "Flat"}) {
            auto load = [&](const char* lang) {
                return render_test::LoadPicture(AssetDir() / "UI" / skin /
                                                (base + "_" + lang + ".png"));
            };
            // The words are really painted: the English and Chinese pictures differ.
            EXPECT_GT(MeanDifference(load("English"), load("ChineseSimplified")), 2) << skin;
        }
    }
}

TEST(ArtSet, EveryFolderPreviewsEverySkinInThatSkinsLook) {
    const char* skins[] = {"DAY", "NIGHT", "Crop", "Crystal", "Flat"};
    for (const char* shown : skins) {
        SCOPED_TRACE(shown);
        const std::string name = std::string("SkinPreview_") + shown + ".png";
        const auto own = render_test::LoadPicture(AssetDir() / "UI" / shown / name);
        // A preview that failed to load would make every comparison below return -1, so the test
        // stops here with a clearer failure.
        ASSERT_TRUE(own.ok());
        // The same picture whichever skin is in use...
        for (const char* folder : skins)
            EXPECT_EQ(
                MeanDifference(render_test::LoadPicture(AssetDir() / "UI" / folder / name), own), 0)
                << folder;
        // ...and unlike the other skins' previews.
        for (const char* other : skins) {
            if (std::string(other) == shown) continue;
            const auto them = render_test::LoadPicture(
                AssetDir() / "UI" / shown / ("SkinPreview_" + std::string(other) + ".png"));
            // The bar is far above the 1 used for ordinary pictures, since a preview has to show
            // at a glance which skin it stands for.
            EXPECT_GT(MeanDifference(own, them), 15) << other;
        }
    }
}

TEST(ArtSet, EveryPictureButTheTintableOnesIsPaintedInItsSkinsLook) {
    // White effect sprites and the dimming layer are alike in every skin by design, and so
    // is each skin's preview; everything else must come out of its own skin's style.
    const std::set<std::string> alike = {"Glow", "Spark",    "Particle", "Streak",
                                         "Ring", "Confetti", "Burst",    "Dim"};
    const char* skins[] = {"DAY", "NIGHT", "Crop", "Crystal", "Flat"};
    const json list = ReadJson(SourceDir() / "data/skins/pictures.json");
    int compared = 0;
    for (const json& p : list["pictures"]) {
        const std::string name = p["name"];
        // The names in the set are matched whole, while previews are recognised by their prefix. A
        // new picture that looks the same in all skins must be added to the set, or the pairs
        // below fail.
        if (alike.count(name) || name.rfind("SkinPreview_", 0) == 0) continue;
        std::vector<render_test::Picture> pics;
        for (const char* skin : skins)
            pics.push_back(render_test::LoadPicture(AssetDir() / "UI" / skin / (name + ".png")));
        // Starting b after a visits each pair once and never compares a picture with itself. Five
        // skins make ten pairs per picture.
        for (size_t a = 0; a < pics.size(); ++a)
            for (size_t b = a + 1; b < pics.size(); ++b)
                EXPECT_GT(MeanDifference(pics[a], pics[b]), 1)
                    << name << ": " << skins[a] << " vs " << skins[b];
        ++compared;
    }
    // Guards against a pass with nothing compared, as would happen with an empty list or an
    // exception set that swallowed too much.
    EXPECT_GT(compared, 100);
}

TEST(ArtSet, TheSkinReadmeNamesEveryPicture) {
    // Panel builders pick picture names from the table in data/skins/README.md.
    std::ifstream in(SourceDir() / "data/skins/README.md");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string readme = ss.str();
    const json list = ReadJson(SourceDir() / "data/skins/pictures.json");
    for (const json& p : list["pictures"]) {
        const std::string name = p["name"];
        if (std::find(std::begin(kBricks), std::end(kBricks), name) != std::end(kBricks)) {
            // For a brick its name in backticks is enough, anywhere in the text; it needs no row
            // with a size.
            EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name;
            continue;
        }
        // A row of the table: name, then the size to give the node.
        const std::string row = "| `" + name + "` | " + std::to_string(p["size"][0].get<int>()) +
                                " × " + std::to_string(p["size"][1].get<int>()) + " |";
        // The match is exact down to the spaces and the multiplication sign, so padding the
        // table's columns would break it. The sizes are the unscaled ones from the list, not the
        // pixels of the file.
        EXPECT_NE(readme.find(row), std::string::npos) << row;
    }
}

TEST(ArtSet, NeighbouringBricksDifferStronglyInLightness) {
    // Hue alone fails colour-blind players: every pair of neighbours along a merge chain
    // must differ in luminance, and every number must stand out from its brick.
    for (const char* skin : {"DAY", "NIGHT", "Crop", "Crystal", "Flat"}) {
        SCOPED_TRACE(skin);
        const json style = ReadJson(SourceDir() / "data/skins" / (std::string(skin) + ".json"));
        ASSERT_TRUE(style.is_object());
        const json& bricks = style["bricks"];
        for (size_t i = 0; i + 1 < std::size(kBricks); ++i) {
            // The loop bound alone would still pair 8192 with the marker, so this ends the walk
            // after the pair 4096 and 8192. That leaves 12 pairs per skin.
            if (std::string(kBricks[i + 1]) == "-1") break;  // the marker never merges
            const double a = HexLuminance(bricks[kBricks[i]][0]),
                         b = HexLuminance(bricks[kBricks[i + 1]][0]);
            EXPECT_GE(Contrast(a, b), 2.0) << kBricks[i] << " next to " << kBricks[i + 1];
        }
        for (const char* n : kBricks) {
            // Each brick entry in the style holds its fill colour first and its number colour
            // second. The marker is included here, so a style needs an entry for -1 too.
            const double fill = HexLuminance(bricks[n][0]), text = HexLuminance(bricks[n][1]);
            EXPECT_GE(Contrast(fill, text), 3.0) << "number on brick " << n;
        }
    }
}

// Luminance of a brick's face: a patch below the digits, clear of gloss, lip and border.
double FaceLuminance(const fs::path& file) {
    // The patch is 17 pixels wide and 9 high, centred across the brick at 77 percent of its
    // height. On a 202 pixel brick that is x 93 to 109 and y 151 to 159, so 153 pixels are
    // averaged. A change to the painted digits or border may call for another spot. An unreadable
    // file gives -1, which no real luminance can be.
    const auto p = render_test::LoadPicture(file);
    if (!p.ok()) return -1;
    double sum = 0;
    int n = 0;
    for (int y = p.h * 77 / 100 - 4; y <= p.h * 77 / 100 + 4; ++y)
        for (int x = p.w / 2 - 8; x <= p.w / 2 + 8; ++x) {
            const auto c = p.At(x, y);
            sum += Luminance(c.r / 255.0, c.g / 255.0, c.b / 255.0);
            ++n;
        }
    return sum / n;
}

TEST(ArtSet, PaintedBricksKeepTheLightnessSteps) {
    // The painted bricks, with their shading, outlines and digits, still step in lightness.
    for (const char* skin : {"DAY", "NIGHT", "Crop", "Crystal", "Flat"}) {
        SCOPED_TRACE(skin);
        // A negative value means there is no brick before this one. It is set anew for each skin,
        // so the 8192 of one skin is never compared with the 2 of the next.
        double previous = -1;
        for (size_t i = 0; i + 1 < std::size(kBricks); ++i) {
            const double y =
                FaceLuminance(AssetDir() / "UI" / skin / (std::string(kBricks[i]) + ".png"));
            ASSERT_GE(y, 0) << kBricks[i];
            if (previous >= 0) {
                // Shading softens the steps a little, never away.
                EXPECT_GE(Contrast(previous, y), 1.8)
                    << kBricks[i - 1] << " next to " << kBricks[i];
            }
            previous = y;
        }
    }
}

TEST(ArtSet, SkinsLookDifferent) {
    const char* skins[] = {"DAY", "NIGHT", "Crop", "Crystal", "Flat"};
    for (const char* picture : {"2", "ButtonWide", "PanelSmall"}) {
        std::vector<render_test::Picture> pics;
        for (const char* s : skins)
            pics.push_back(
                render_test::LoadPicture(AssetDir() / "UI" / s / (std::string(picture) + ".png")));
        for (size_t a = 0; a < pics.size(); ++a)
            for (size_t b = a + 1; b < pics.size(); ++b) {
                // Both pictures must have loaded before their pixels are compared, and a failure
                // here ends the whole test.
                ASSERT_TRUE(pics[a].ok() && pics[b].ok());
                double diff = 0;
                for (size_t i = 0; i < pics[a].px.size(); ++i)
                    diff += std::abs(pics[a].px[i] - pics[b].px[i]);
                EXPECT_GT(diff / pics[a].px.size(), 15)
                    << picture << ": " << skins[a] << " vs " << skins[b];
            }
    }
}

struct Wav {
    int rate = 0, channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

// Walks the chunks of a RIFF file and fills out from "fmt " and "data", passing over other chunks.
// Samples are appended, so out should come in empty. Two bytes are read per sample whatever the
// header says, and the caller checks that bits is 16.
bool ReadWav(const fs::path& file, Wav& out) {
    std::ifstream in(file, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // WAV numbers are stored low byte first: 44 AC 00 00 in hex is 44100. The casts to uint8_t
    // matter because char may be signed, and a byte such as AC would otherwise spread its sign
    // over the upper bits.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
               uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
    };
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8); };
    // The smallest usual file has 44 bytes before its samples: 12 for the RIFF header, 24 for the
    // format chunk and 8 for the head of the data chunk. Checking the size first keeps the later
    // reads of the header inside the string.
    if (d.size() < 44 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return false;
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const std::string id = d.substr(at, 4);
        const uint32_t len = u32(at + 4);
        // A chunk that claims more bytes than the file holds marks it as cut short, and the whole
        // file is refused.
        if (at + 8 + len > d.size()) return false;
        if (id == "fmt ") {
            if (u16(at + 8) != 1) return false;  // PCM
            out.channels = u16(at + 10);
            out.rate = static_cast<int>(u32(at + 12));
            out.bits = u16(at + 22);
        } else if (id == "data") {
            // The test on i + 1 drops a lone last byte when the length is odd.
            for (size_t i = 0; i + 1 < len; i += 2)
                out.samples.push_back(static_cast<int16_t>(u16(at + 8 + i)));
        }
        // Chunks start at even offsets, so an odd length is followed by one padding byte that the
        // length does not count. A length of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + len + (len & 1);
    }
    // The rate is set by the format chunk and the samples by the data chunk, so a file lacking
    // either one fails here.
    return out.rate > 0 && !out.samples.empty();
}

TEST(ArtSet, SoundCuesAreShortCleanAndEquallyLoud) {
    const fs::path dir = AssetDir() / "Audio";
    std::vector<std::string> cues{"hit", "coin", "win", "fail", "celebrate", "continue"};
    int merges = 0;
    // Counts merge0, merge1 and so on up to the first missing number. A gap in the numbering would
    // hide the clips after it from all checks below.
    while (fs::exists(dir / ("merge" + std::to_string(merges) + ".wav")))
        cues.push_back("merge" + std::to_string(merges++));
    EXPECT_GE(merges, 6);
    std::vector<int> crossings;  // of the merge clips' opening, a measure of their pitch
    for (const std::string& cue : cues) {
        SCOPED_TRACE(cue);
        Wav w;
        ASSERT_TRUE(ReadWav(dir / (cue + ".wav"), w));
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        // Samples divided by rate gives the length only for a single channel, which the check
        // above asks for.
        const double seconds = double(w.samples.size()) / w.rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 1.5);
        // No click at either end.
        EXPECT_LT(std::abs(w.samples.front()), 330);
        EXPECT_LT(std::abs(w.samples.back()), 330);
        int peak = 0;
        for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
        // Loudness is judged by the highest sample alone. The allowed band of 0.77 to 0.81 means a
        // peak between 25231 and 26541.
        EXPECT_NEAR(peak / 32767.0, 0.79, 0.02);
        if (cue.rfind("merge", 0) == 0) {
            EXPECT_GE(seconds, 0.15);
            EXPECT_LE(seconds, 0.25);
            int n = 0;
            // Counts sign changes in the first half of the clip. A steady tone crosses zero twice
            // per cycle, so 440 Hz over the first 0.1 seconds of a 0.2 second clip gives about 88.
            for (size_t i = 1; i < w.samples.size() / 2; ++i)
                n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
            crossings.push_back(n);
        }
    }
    // The merge cues were added in rising order, so index i belongs to merge i. Each clip must
    // cross zero more often than the one before, so two clips of equal pitch and length would
    // fail.
    for (size_t i = 1; i < crossings.size(); ++i)
        EXPECT_GT(crossings[i], crossings[i - 1]) << "merge" << i;
}

}  // namespace
