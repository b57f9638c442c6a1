// The shipped language table against the game: every key a layout or the code asks for has
// its English and its Chinese text, and no layout shows words that are not looked up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ReadJson.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "localization/LocalizationData.h"
#include "localization/LocalizationWidgets.h"
#include "tests/support/HeadlessEngine.h"

namespace {

namespace fs = std::filesystem;

// Keys the code looks up through a variable or a table rather than a literal at the call.
const char* const kKeysOfTheCode[] = {
    "TARGET",
    "MUSTEXIST",
    "MUSTPOS",
    "ShareWords",
    "ShareWordsLast",
    "LEVELSHARE",
    "WATCHTIP",
    "WATCHEARNNOCOIN",
    "SPEEDLEVELUP",
    "SPEEDLEVELUP2",
    "SPEEDLEVELUP3",
    "SPEEDLEVELUPTIP",
    "SPEEDLEVELUPTIP2",
    "COMING",
    "GOLDNOTENOUGH",
    "LEVELNOTENOUGH",
    "LOAD",
    "UNLOCKLEVELMODE",
    "LEVEL",
    "SCORE",
    "LEVELCLEARED",
    "LEVELFAILED",
};

class LanguageTable : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    void SetUp() override {
        Open();
        auto table = ReadJson::GetT<LocalizationDataJson>("LocalizationData0");
        ASSERT_TRUE(table) << "data/Json/LocalizationData0.json is missing or broken";
        for (const LocalizationData& row : table->Data) {
            EXPECT_FALSE(rows_.count(row.Key)) << "key twice in the table: " << row.Key;
            rows_[row.Key] = row;
        }
    }

    // Fails for a key without a row or with an empty text in a language.
    void ExpectBothLanguages(const std::string& key, const std::string& where) {
        auto it = rows_.find(key);
        if (it == rows_.end()) {
            ADD_FAILURE() << where << ": key \"" << key << "\" has no row in LocalizationData0";
            return;
        }
        EXPECT_FALSE(it->second.En.empty()) << where << ": \"" << key << "\" has no English";
        EXPECT_FALSE(it->second.Zh.empty()) << where << ": \"" << key << "\" has no Chinese";
    }

    static std::vector<fs::path> LayoutFiles() {
        std::vector<fs::path> out;
        const fs::path root = fs::path(PLINKORO_DATA_DIR) / "layouts";
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.path().extension() == ".json" && e.path().filename() != "Styles.json" &&
                e.path().filename() != "Demo.json" && e.path().filename() != "BoardSettings.json")
                out.push_back(e.path());
        return out;
    }
    static std::string ResourceOf(const fs::path& file) {
        const fs::path rel = fs::relative(file, PLINKORO_DATA_DIR);
        return (rel.parent_path() / rel.stem()).generic_string();
    }

    std::map<std::string, LocalizationData> rows_;
};

// Words: a letter of any script. Numbers, signs and empty texts are not looked up.
bool HasWords(const std::string& s) {
    for (unsigned char c : s)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80) return true;
    return false;
}

TEST_F(LanguageTable, EveryLayoutLabelHasBothLanguagesAndNoLayoutShowsUnlookedWords) {
    int labels = 0;
    for (const fs::path& file : LayoutFiles()) {
        const std::string res = ResourceOf(file);
        eng::Node* top = eng::LoadLayout(engine(), res);
        ASSERT_TRUE(top) << res;
        eng::Scene::Visit(*top, [&](eng::Node& n) {
            LocalizationWidgets::LableSettings settings;
            if (LocalizationWidgets::ReadLable(n.layoutData(), settings)) {
                ++labels;
                ExpectBothLanguages(settings.key, res + " " + n.name());
            } else if (auto* t = n.GetComponent<eng::Text>(); t && HasWords(t->text())) {
                ADD_FAILURE() << res << " " << n.name() << " shows \"" << t->text()
                              << "\" without a key: give it \"data\": {\"LocalizationLable\": "
                                 "\"KEY\"} and a row in data/Json/LocalizationData0.json";
            }
            return true;
        });
        top->Destroy();
    }
    EXPECT_GT(labels, 30);
}

TEST_F(LanguageTable, EveryKeyTheCodeLooksUpHasBothLanguages) {
    for (const char* key : kKeysOfTheCode) ExpectBothLanguages(key, "code");
    // And every literal key at a lookup anywhere in the game's folders.
    const std::regex lookup(R"re(GetLable\(\s*"([^"]+)")re");
    int found = 0;
    for (const char* dir :
         {"core", "localization", "save", "fx", "board", "ads", "screens", "tutorial", "flow"}) {
        const fs::path root = fs::path(PLINKORO_SOURCE_DIR) / dir;
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            std::ifstream in(e.path());
            std::stringstream text;
            // Comments name keys as examples; only code counts.
            for (std::string line; std::getline(in, line);)
                text << line.substr(0, line.find("//")) << '\n';
            const std::string s = text.str();
            for (std::sregex_iterator m(s.begin(), s.end(), lookup), end; m != end; ++m) {
                ++found;
                ExpectBothLanguages((*m)[1], e.path().filename().string());
            }
        }
    }
    EXPECT_GT(found, 5);
}

}  // namespace
