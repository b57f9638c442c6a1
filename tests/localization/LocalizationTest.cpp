// The language service and its widgets: the language from the device at every launch,
// lookups, formatting, line breaks, the font-size rule, localized pictures and the
// subscriptions of the widgets while they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "localization/LocalizationImage.h"
#include "localization/LocalizationLable.h"
#include "localization/LocalizationWidgets.h"
#include "tests/support/HeadlessEngine.h"

namespace {

namespace fs = std::filesystem;

// A folder, not a single file: Run puts it first among the resource roots, in place of the shipped
// data folder.
const fs::path kTable = fs::path(PLINKORO_SOURCE_DIR) / "tests/localization/data";

// A test starts with Run, which opens an engine for one device language, and then reaches the
// service through lang() or through the widgets that Label attaches to a node. The service is a
// single instance outside the engine, so Run and TearDown both drop it; one kept from an earlier
// run would still hold that run's language.
class LocalizationTest : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    // A run of the program on a device set to `language`, with the small table above (or
    // the shipped one) and the generated pictures.
    void Run(const std::string& language, bool shippedTable = false) {
        eng::EngineConfig config;
        config.prefsPath = StoreFile();
        config.resourceRoots = {shippedTable ? fs::path(PLINKORO_DATA_DIR) : kTable,
                                PLINKORO_ASSET_DIR};
        auto platform = std::make_unique<eng::RecordingPlatform>(Folder().path());
        // The language is set before the platform moves into the config, because the local pointer
        // is empty after the move.
        platform->language = language;
        config.platform = std::move(platform);
        Open(std::move(config));
        // With the old instance gone, the next lang() call builds one that reads the new device's
        // language. A second Run in the same test opens the same store file, so a stored choice
        // can outlive the service.
        Localization::DestroyInstance();
    }
    void TearDown() override {
        Close();
        Localization::DestroyInstance();
    }
    Localization& lang() { return *Localization::instance(); }

    // A text node with a label, as a layout describes it.
    eng::Node* Label(const std::string& data, int fontSize = 40) {
        eng::Node* n = scene().CreateNode("Label");
        // The Text and the layout data must both be in place before AttachAll, which builds the
        // widget from the data and lets it write into the Text. The size set here is what a widget
        // may later replace.
        n->AddComponent<eng::Text>()->SetFontSize(fontSize);
        n->SetLayoutData(data);
        LocalizationWidgets::AttachAll(*n);
        return n;
    }
    static std::string TextOf(eng::Node* n) { return n->GetComponent<eng::Text>()->text(); }
};

struct DeviceCase {
    const char* device;
    LanguageEnum language;
    const char* hello;
};

TEST_F(LocalizationTest, TheDeviceLanguageChoosesAndUnknownOnesAreEnglish) {
    // zh-Hans and zh-Hant give different enum values but the same greeting. Plain zh counts as
    // Simplified, and an empty or malformed name falls back to English just as fr does.
    for (const DeviceCase c : {DeviceCase{"en", LanguageEnum::English, "Hello"},
                               DeviceCase{"zh", LanguageEnum::ChineseSimplified, "你好"},
                               DeviceCase{"zh-Hans", LanguageEnum::ChineseSimplified, "你好"},
                               DeviceCase{"zh-Hant", LanguageEnum::ChineseTraditional, "你好"},
                               DeviceCase{"fr", LanguageEnum::English, "Hello"},
                               DeviceCase{"", LanguageEnum::English, "Hello"},
                               DeviceCase{"xx-\xff", LanguageEnum::English, "Hello"}}) {
        Run(c.device);
        EXPECT_EQ(lang().CurrentLanguage(), c.language) << c.device;
        // The default -1 marks a missing entry, so it cannot be mistaken for ChineseSimplified,
        // which is stored as 0.
        EXPECT_EQ(prefs().GetInt("Localization_Key", -1), static_cast<int>(c.language)) << c.device;
        EXPECT_EQ(lang().GetLable("HELLO", 0), c.hello) << c.device;
    }
}

TEST_F(LocalizationTest, AChangedDeviceLanguageRewritesTheStoredChoiceAtTheNextLaunch) {
    Run("zh-Hans");
    EXPECT_EQ(lang().GetLable("HELLO", 0), "你好");
    Frames(1);  // the store commits
    Run("en");
    // Nothing has called lang() since the second Run, so no service exists yet and the stored 0 is
    // still the Simplified Chinese of the first run. The lookup below creates the service, and the
    // entry changes with it.
    EXPECT_EQ(prefs().GetInt("Localization_Key", -1), 0) << "as the first run left it";
    EXPECT_EQ(lang().GetLable("HELLO", 0), "Hello");
    EXPECT_EQ(prefs().GetInt("Localization_Key", -1), static_cast<int>(LanguageEnum::English));
}

TEST_F(LocalizationTest, AMissingKeyShowsTheKeyAndIsLoggedOnce) {
    Run("en");
    EXPECT_EQ(lang().GetLable("NOSUCHKEY", 0), "NOSUCHKEY");
    // The value 7 has no text to go into, so the bare key comes back. This is the second miss of
    // the same key, yet the count below stays at one.
    EXPECT_EQ(lang().GetLable("NOSUCHKEY", "7", 0), "NOSUCHKEY");
    EXPECT_EQ(std::count_if(
                  warnings.begin(), warnings.end(),
                  [](const std::string& w) { return w.find("NOSUCHKEY") != std::string::npos; }),
              1);
    // A sheet that has no table at all: every key shows, nothing breaks.
    EXPECT_EQ(lang().GetLable("HELLO", 3), "HELLO");
    EXPECT_TRUE(Logged("LocalizationData3"));
}

TEST_F(LocalizationTest, ADuplicateKeyLogsOneErrorAndTheFirstTextWins) {
    Run("en");
    EXPECT_EQ(lang().GetLable("SAME", 0), "first");
    // The whole message is compared, so a change to its wording must be made here too. The count
    // is taken before the reset below loads the table again.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Localization Same Key : SAME"), 1);
    // Reloaded in another language: the same rule.
    lang().ResetLanguage(LanguageEnum::ChineseSimplified);
    EXPECT_EQ(lang().GetLable("SAME", 0), "第一");
}

TEST_F(LocalizationTest, FormattingFillsOnlyTheFirstArgument) {
    Run("zh-Hans");
    // The doubled backslash means the lookup returns a backslash and an n as two characters. The
    // label turns them into a real line break, which the next test expects as a single newline.
    EXPECT_EQ(lang().GetLable("TWOLINES", "12", 0), "目前最高\\n12");
    // A text asking for a second argument keeps that placeholder instead of failing.
    EXPECT_EQ(lang().GetLable("ODD", "3", 0), "{1}中的3");
}

TEST_F(LocalizationTest, ALabelShowsTwoLinesWithItsValue) {
    Run("en");
    eng::Node* n = Label(R"({"LocalizationLable": {"key": "TWOLINES", "value": "4096"}})");
    EXPECT_EQ(TextOf(n), "Best so far\n4096");
    auto* label = n->GetComponent<LocalizationLable>();
    label->value = "8192";
    // Refresh looks the text up again with the new value and rewrites the node's Text.
    label->Refresh();
    EXPECT_EQ(TextOf(n), "Best so far\n8192");
}

TEST_F(LocalizationTest, TheEnglishFontSizeFollowsTheDeviceLanguage) {
    const std::string data =
        R"({"LocalizationLable": {"key": "HELLO", "isFontModefy": true, "EnFontSize": 30}})";
    Run("en");
    EXPECT_EQ(Label(data, 44)->GetComponent<eng::Text>()->fontSize(), 30);
    EXPECT_EQ(Label(R"({"LocalizationLable": "HELLO"})", 44)->GetComponent<eng::Text>()->fontSize(),
              44);  // without the switch the layout's size stays
    // The switch is still on in this data, but the device is not English, so the 30 is ignored and
    // the layout's 44 stays.
    Run("zh-Hant");
    EXPECT_EQ(Label(data, 44)->GetComponent<eng::Text>()->fontSize(), 44);
}

TEST_F(LocalizationTest, WidgetsListenExactlyWhileTheyShow) {
    Run("en");
    eng::Node* panel = scene().CreateNode("Panel");
    eng::Node* label = panel->AddChild("Label");
    label->AddComponent<eng::Text>();
    label->SetLayoutData(R"({"LocalizationLable": "HELLO"})");
    LocalizationWidgets::AttachAll(*panel);
    auto* l = label->GetComponent<LocalizationLable>();
    EXPECT_TRUE(l->subscribed());
    EXPECT_EQ(lang().changeLanguageListeners(), 1u);

    // The parent is hidden, not the label itself, so this also checks that the widget reacts to a
    // change further up the tree.
    panel->SetActive(false);
    EXPECT_FALSE(l->subscribed());
    EXPECT_EQ(lang().changeLanguageListeners(), 0u);
    lang().ResetLanguage(LanguageEnum::ChineseSimplified);
    EXPECT_EQ(TextOf(label), "Hello") << "a hidden label is not told";
    panel->SetActive(true);
    EXPECT_EQ(TextOf(label), "你好") << "shown again, it reads the language";
    EXPECT_TRUE(l->subscribed());
    lang().ResetLanguage(LanguageEnum::English);
    EXPECT_EQ(TextOf(label), "Hello") << "a shown label follows a change at once";

    panel->Destroy();
    // A frame runs before the count, so the listener need not be gone the moment Destroy returns.
    Frames(1);
    EXPECT_EQ(lang().changeLanguageListeners(), 0u);
}

TEST_F(LocalizationTest, PicturesTakeTheLanguageSuffixAndAMissingOneShowsNothing) {
    Run("zh-Hant");
    eng::Node* logo = scene().CreateNode("Logo");
    logo->AddComponent<eng::Image>();
    logo->SetLayoutData(R"({"LocalizationImage": {"path": "UI/DAY", "spriteName": "Logo"}})");
    LocalizationWidgets::AttachAll(*logo);
    auto* img = logo->GetComponent<eng::Image>();
    ASSERT_TRUE(img->sprite());
    // The name is built from the path, the sprite name, an underscore and the name of the language
    // member. Its folder comes from the layout data.
    EXPECT_EQ(img->sprite()->name(), "UI/DAY/Logo_ChineseTraditional");
    EXPECT_TRUE(img->enabled());
    // Texts of a Traditional Chinese device come from the one Chinese column.
    EXPECT_EQ(lang().GetLable("HELLO", 0), "你好");

    eng::Node* none = scene().CreateNode("None");
    none->AddComponent<eng::Image>();
    none->SetLayoutData(R"({"LocalizationImage": {"spriteName": "NoSuchPicture"}})");
    LocalizationWidgets::AttachAll(*none);
    EXPECT_FALSE(none->GetComponent<eng::Image>()->sprite());
    // An enabled Image without a sprite would draw a plain rectangle, so the widget must switch
    // the Image off when it finds no picture.
    EXPECT_FALSE(none->GetComponent<eng::Image>()->enabled()) << "no plain rectangle either";
}

}  // namespace
