/*
 * Runs the desktop platform against the real environment, clock and file system, then checks the
 * recording platform that keeps calls in memory. Locale variables and the log sink belong to the
 * whole process, so a destructor and `TearDown` restore them. Links are opened through a small
 * script that writes its arguments to a file, and the tests wait for that file because the script
 * runs as a separate process.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Sets locale variables for one test and puts the old values back.
class LocaleEnv {
public:
    // Starts each test with none of the four variables set, whatever the machine's own language
    // is.
    LocaleEnv() {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // Copied into a string before `unsetenv`, which may invalidate the pointer. An empty
            // optional means the variable was not set, which is different from set to an empty
            // text.
            saved_[v] = old ? std::optional<std::string>(old) : std::nullopt;
            unsetenv(v);
        }
    }
    // Also runs when a failed assertion leaves the test early.
    ~LocaleEnv() {
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // The 1 overwrites an existing value. Use only names from `kVars`, since no others are
    // restored.
    void Set(const char* var, const char* value) { setenv(var, value, 1); }

private:
    static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Platform, LocaleNamesMapToTheGamesLanguageTags) {
    // For Chinese, a script in the name or else the region decides: TW, HK and MO give
    // Traditional, CN, SG and plain zh give Simplified. Other names shrink to the lower-case
    // language, and C, POSIX and empty mean English.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"zh_TW.UTF-8", "zh-Hant"},
        {"zh_HK", "zh-Hant"},
        {"zh_MO.UTF-8", "zh-Hant"},
        {"zh-Hant", "zh-Hant"},
        {"zh_Hant_TW", "zh-Hant"},
        {"zh-Hant-HK", "zh-Hant"},
        {"zh_CN.UTF-8", "zh-Hans"},
        {"zh_SG", "zh-Hans"},
        {"zh", "zh-Hans"},
        {"zh-Hans", "zh-Hans"},
        {"en_US.UTF-8", "en"},
        {"fr_FR@euro", "fr"},
        {"de", "de"},
        {"PT_br", "pt"},
        {"C", "en"},
        {"C.UTF-8", "en"},
        {"POSIX", "en"},
        {"", "en"},
    };
    for (auto [locale, tag] : cases) EXPECT_EQ(eng::LanguageTagFromLocale(locale), tag) << locale;
}

TEST(Platform, SystemLanguageFollowsTheLocaleVariablesInOrder) {
    LocaleEnv env;
    test_support::TempDir tmp("plk-lang");
    auto p = eng::MakeDesktopPlatform(tmp / "data");
    EXPECT_EQ(p->SystemLanguage(), "en");
    // Each step adds a stronger variable and leaves the weaker ones set, so the answer changes
    // only if the order of precedence holds.
    env.Set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(p->SystemLanguage(), "fr");
    env.Set("LC_MESSAGES", "de_DE.UTF-8");
    EXPECT_EQ(p->SystemLanguage(), "de");
    env.Set("LC_ALL", "zh_CN.UTF-8");
    EXPECT_EQ(p->SystemLanguage(), "zh-Hans");
    // LANGUAGE is a list separated by colons. The empty first entry is skipped and zh_TW is taken.
    env.Set("LANGUAGE", ":zh_TW:en");
    EXPECT_EQ(p->SystemLanguage(), "zh-Hant");
    p->SetLanguageOverride("en");
    EXPECT_EQ(p->SystemLanguage(), "en");
}

TEST(Platform, NowIsTheLocalClock) {
    test_support::TempDir tmp("plk-now");
    auto p = eng::MakeDesktopPlatform(tmp / "data");
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    eng::LocalDateTime now = p->Now();
    // The C structure counts years from 1900 and months and days of the year from 0, while
    // `LocalDateTime` starts months and days of the year at 1.
    EXPECT_EQ(now.year, tm.tm_year + 1900);
    EXPECT_EQ(now.month, tm.tm_mon + 1);
    EXPECT_EQ(now.day, tm.tm_mday);
    EXPECT_EQ(now.dayOfYear, tm.tm_yday + 1);
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = dir_ / "opened";
        // Stands in for xdg-open: records its arguments, one per line.
        opener_ = dir_ / "opener.sh";
        // Writes to a temporary name and renames it when done, so whoever waits for the file never
        // reads half of it.
        std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                               << out_.string() << ".tmp\"\nmv \"" << out_.string() << ".tmp\" \""
                               << out_.string() << "\"\n";
        // The script is started as a program, so it needs the execute bit.
        chmod(opener_.c_str(), 0755);
        // The sink captures the fixture, so `TearDown` must remove it before the fixture is
        // destroyed.
        eng::log::SetSink([this](eng::log::Level l, std::string_view m) {
            if (l != eng::log::Level::Info) warnings_.emplace_back(m);
        });
    }
    void TearDown() override { eng::log::SetSink({}); }
    // Polls for up to 5 s, 500 times 10 ms. On a timeout it returns no value, so the comparison in
    // the test fails instead of hanging.
    std::optional<std::string> WaitForOutput() {
        for (int i = 0; i < 500 && !fs::exists(out_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!fs::exists(out_)) return std::nullopt;
        std::ifstream in(out_);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    test_support::TempDir dir_{"plk-url"};
    fs::path out_, opener_;
    std::vector<std::string> warnings_;
};

TEST_F(OpenUrlTest, WebLinksReachTheOpenerAsOneArgumentWithoutAShell) {
    auto p = eng::MakeDesktopPlatform(dir_.path(), opener_.string());
    // Spaces, quotes, backquotes and `$(...)` would be split or run by a shell. Arriving as a
    // single unchanged line proves that the link was passed as one argument.
    const std::string url =
        "https://example.com/app?id=1&x=$(touch " + (dir_ / "pwned").string() + ");echo 'hi' `id`";
    p->OpenURL(url);
    EXPECT_EQ(WaitForOutput(), url + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "pwned"));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(OpenUrlTest, OtherSchemesAreRefused) {
    auto p = eng::MakeDesktopPlatform(dir_.path(), opener_.string());
    // "--help" would look like an option to the opener, and "httpx" shows that beginning with
    // "http" is not enough.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "", "/bin/sh",
                            "httpx://a", "steam://run/1"}) {
        warnings_.clear();
        p->OpenURL(url);
        EXPECT_EQ(warnings_.size(), 1u) << url;
    }
    // Scheme case does not matter; mail links are allowed.
    p->OpenURL("MAILTO:player@example.com");
    // The link is passed on as written; its scheme is not turned into lower case.
    EXPECT_EQ(WaitForOutput(), "MAILTO:player@example.com\n");
}

TEST_F(OpenUrlTest, AMissingOpenerIsLogged) {
    auto p = eng::MakeDesktopPlatform(dir_.path(), (dir_ / "no-such-program").string());
    p->OpenURL("https://example.com");
    // Checked without waiting, so the failure to start must be known by the time `OpenURL`
    // returns.
    EXPECT_EQ(warnings_.size(), 1u);
}

TEST(Platform, WritableDirIsCreatedOnDemand) {
    test_support::TempDir tmp("plk-writable");
    const fs::path dir = tmp / "shots";
    auto p = eng::MakeDesktopPlatform(dir);
    // Making the platform creates nothing; the first call to `WritableDir` does.
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(p->WritableDir(), dir);
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(RecordingPlatform, RecordsCallsAndOwnsItsTemporaryFolder) {
    fs::path dir;
    {
        eng::RecordingPlatform p;
        EXPECT_EQ(p.SystemLanguage(), "en");
        p.language = "zh-Hans";
        EXPECT_EQ(p.SystemLanguage(), "zh-Hans");
        // The override wins over the `language` field, as it wins over the locale variables on the
        // desktop.
        p.SetLanguageOverride("zh-Hant");
        EXPECT_EQ(p.SystemLanguage(), "zh-Hant");
        p.OpenURL("https://example.com");
        p.Vibrate();
        p.Share("text", "pic.png");
        EXPECT_EQ(p.urls, std::vector<std::string>{"https://example.com"});
        EXPECT_EQ(p.vibrations, 1);
        ASSERT_EQ(p.shares.size(), 1u);
        dir = p.WritableDir();
        EXPECT_TRUE(fs::is_directory(dir));
        // Two platforms alive at once must not share a folder, or one would delete the other's
        // files.
        eng::RecordingPlatform other;
        EXPECT_NE(other.WritableDir(), dir);
    }
    // The folder it made itself goes with the object, when the block above ends.
    EXPECT_FALSE(fs::exists(dir));

    test_support::TempDir tmp("plk-given");
    const fs::path given = tmp / "given";
    {
        eng::RecordingPlatform p(given);
        EXPECT_EQ(p.WritableDir(), given);
    }
    EXPECT_TRUE(fs::is_directory(given)) << "a folder given by the caller is the caller's";
}

}  // namespace
