// Every localized label of every layout fits its box in English and in Chinese, measured
// with the font and the renderer the window draws texts with, and the font has every
// character the table uses (no missing-glyph boxes).
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "core/ReadJson.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/sdl/FontLocator.h"
#include "engine/sdl/TextCache.h"
#include "localization/LocalizationData.h"
#include "localization/LocalizationWidgets.h"
#include "tests/support/HeadlessEngine.h"

namespace {

namespace fs = std::filesystem;

// Table text holds a line break as the two characters backslash and n, so `A\nB` comes out as two
// lines. The value goes in after that pass, so an escape inside the value stays as it is, and only
// the first {0} is replaced.
std::string WithLineBreaks(std::string s, const std::string& value) {
    // Each search resumes at the position just replaced, which now holds a real newline and can't
    // match again, so the loop ends.
    for (size_t at = s.find("\\n"); at != std::string::npos; at = s.find("\\n", at))
        s.replace(at, 2, "\n");
    if (size_t at = s.find("{0}"); at != std::string::npos) s.replace(at, 3, value);
    return s;
}

// UTF-8 to code points (the table is valid UTF-8; the loader checks it elsewhere).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the sequence length. For E4 B8 AD, 0xE4 >> 4 is 14,
        // so the length is 3; the mask 0x7F >> 3 keeps 4, and the two following bytes add six bits
        // each: 4, 0x138, 0x4E2D.
        const int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        // The size check keeps a sequence cut off at the end of the string from reading past it.
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// Gives each test a software renderer, an open engine and the language table indexed by key.
class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::UseDummyDrivers();
        font_ = eng::sdl::FindTextFont();
        // A skip or a failed assertion leaves SetUp early and the test body doesn't run, but
        // TearDown still does, which is why the handles start null and are checked there.
        if (!font_) GTEST_SKIP() << "no font installed";
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_TRUE(renderer_);
        engine_ = &run_.Open();
        auto table = ReadJson::GetT<LocalizationDataJson>("LocalizationData0");
        ASSERT_TRUE(table);
        // If a key occurs twice, the later row wins.
        for (const LocalizationData& row : table->Data) rows_[row.Key] = row;
    }
    void TearDown() override {
        // The renderer draws into the surface, so it has to go first.
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    test_support::HeadlessEngine run_;
    eng::Engine* engine_ = nullptr;
    std::optional<eng::sdl::FontFile> font_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::map<std::string, LocalizationData> rows_;
};

TEST_F(TextFit, EveryLabelFitsItsBoxInBothLanguages) {
    // Local to the test, so the cache is gone before TearDown destroys the renderer it was given.
    eng::sdl::TextCache texts(renderer_);
    int measured = 0;
    const fs::path root = fs::path(PLINKORO_SOURCE_DIR) / "data/layouts";
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".json" || name == "Styles.json" || name == "Demo.json" ||
            name == "BoardSettings.json")
            continue;
        const fs::path rel = fs::relative(e.path(), fs::path(PLINKORO_SOURCE_DIR) / "data");
        // Resource names are relative to the data folder, without extension and with forward
        // slashes: data/layouts/A/B.json becomes layouts/A/B.
        const std::string res = (rel.parent_path() / rel.stem()).generic_string();
        eng::Node* top = eng::LoadLayout(*engine_, res);
        ASSERT_TRUE(top) << res;
        eng::Scene::Visit(*top, [&](eng::Node& n) {
            LocalizationWidgets::LableSettings settings;
            auto* t = n.GetComponent<eng::Text>();
            if (!t || !LocalizationWidgets::ReadLable(n.layoutData(), settings)) return true;
            auto row = rows_.find(settings.key);
            if (row == rows_.end()) return true;  // the language table test names it
            const eng::Vec2 box = n.size();
            for (const bool english : {true, false}) {
                eng::sdl::TextLook look;
                // The separate English size applies only when the label's settings switch it on;
                // Chinese keeps the size of the Text component.
                look.pixelSize =
                    english && settings.isFontModefy ? settings.EnFontSize : t->fontSize();
                look.bold = t->bold();
                look.spacing = static_cast<int>(t->letterSpacing());
                look.align = t->align();
                // Text is wrapped at the box width, so a long sentence tends to show up as too
                // much height, while the width check catches a piece that can't be broken.
                look.wrapWidth = static_cast<int>(box.x);
                const std::string s =
                    WithLineBreaks(english ? row->second.En : row->second.Zh, settings.value);
                const auto* got = texts.Get(s, look, 0);
                if (!got || !got->texture) {
                    // Not fatal: the other language and the remaining labels are still measured,
                    // so one run lists all misfits.
                    ADD_FAILURE() << res << " " << n.name() << ": \"" << s << "\" not drawn";
                    continue;
                }
                // Counted per language, so one label adds up to two.
                ++measured;
                // One pixel of slack for the rasteriser's rounding.
                EXPECT_LE(got->width, box.x + 1)
                    << res << " " << n.name() << ": \"" << s << "\" is " << got->width
                    << " px wide at " << look.pixelSize << " px in a box of " << box.x;
                EXPECT_LE(got->height, box.y + 1)
                    << res << " " << n.name() << ": \"" << s << "\" is " << got->height
                    << " px high at " << look.pixelSize << " px (wrapped at " << box.x
                    << ") in a box of " << box.y;
            }
            return true;
        });
        top->Destroy();
    }
    // Without this floor the test would pass even if the walk found no layouts or no labels
    // matched the table.
    EXPECT_GT(measured, 60);
}

TEST_F(TextFit, TheFontHasEveryCharacterOfTheTable) {
    std::u32string all;
    // Keys are left out because only the En and Zh texts count here.
    for (const auto& [key, row] : rows_) all += Decode(row.En + row.Zh);
    std::set<char32_t> chars(all.begin(), all.end());
    // The backslash belongs to the line break escape, which is replaced before drawing. The n
    // stays in the set as an ordinary letter.
    chars.erase(U'\\');
    const std::u32string need(chars.begin(), chars.end());
    // The face the game draws with covers the whole table.
    const auto covering = eng::sdl::FindFont("sans-serif:lang=zh-cn", need);
    // Fatal, because the comparison below dereferences the result.
    ASSERT_TRUE(covering) << "no installed font covers the language table";
    EXPECT_EQ(*covering, *font_) << "the text font is " << font_->path << ", but only "
                                 << covering->path << " covers the table";
}

}  // namespace
