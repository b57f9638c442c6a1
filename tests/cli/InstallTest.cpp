// `cmake --install` into a temporary prefix: the program, its data, the generated assets, the
// desktop entry, the icons and the AppStream file land where the desktop looks, the files
// pass the desktop's validators, and the installed program plays from its own data, even
// once the prefix has been moved.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "nlohmann/json.hpp"
#include "tests/cli/Plinkoro.h"

namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string text;  // standard output and error
};

// Runs a shell command (paths quoted by the caller) and collects what it printed.
Output Shell(const std::string& command) {
    Output o;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return o;
    std::array<char, 4096> buf;
    size_t n = 0;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) o.text.append(buf.data(), n);
    const int st = pclose(p);
    o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return o;
}

std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The state line a run printed, or null.
nlohmann::json StateOf(const std::string& text) {
    size_t at = 0;
    while ((at = text.find("{\"frame\"", at)) != std::string::npos) {
        const size_t end = text.find('\n', at);
        auto j = nlohmann::json::parse(text.substr(at, end - at), nullptr, false);
        if (!j.is_discarded()) return j;
        at = end;
    }
    return nullptr;
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new cli_test::TempDir("plinkoro-install");
        prefix_ = *dir_ / "usr";
        installed_ = Shell(Quote(PLINKORO_CMAKE) + " --install " + Quote(PLINKORO_TEST_BIN_DIR) +
                           " --prefix " + Quote(prefix_));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed_.status, 0) << installed_.text; }

    static cli_test::TempDir* dir_;
    static fs::path prefix_;
    static Output installed_;
};

cli_test::TempDir* Install::dir_ = nullptr;
fs::path Install::prefix_;
Output Install::installed_;

TEST_F(Install, PutsEveryFileWhereTheDesktopLooks) {
    const fs::path share = prefix_ / "share";
    for (const fs::path& f : {
             prefix_ / "bin/plinkoro",
             share / "applications/org.plinkoro.Plinkoro.desktop",
             share / "metainfo/org.plinkoro.Plinkoro.metainfo.xml",
             share / "plinkoro/data/Json/Level.json",
             share / "plinkoro/data/layouts/Board.json",
             share / "plinkoro/assets/UI/Crop/2.png",
             share / "plinkoro/assets/Audio/merge0.wav",
         })
        EXPECT_TRUE(fs::is_regular_file(f)) << f;
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string px = std::to_string(size);
        EXPECT_TRUE(fs::is_regular_file(share / "icons/hicolor" / (px + "x" + px) /
                                        "apps/org.plinkoro.Plinkoro.png"))
            << px;
    }
    EXPECT_FALSE(fs::exists(share / "plinkoro/assets/icons")) << "icons go to the theme only";
    EXPECT_FALSE(fs::exists(share / "plinkoro/assets/.artgen.stamp"));
}

TEST_F(Install, TheDesktopEntryAndTheAppStreamFilePassTheirValidators) {
    const fs::path share = prefix_ / "share";
    const Output desktop = Shell("desktop-file-validate " +
                                 Quote(share / "applications/org.plinkoro.Plinkoro.desktop"));
    EXPECT_EQ(desktop.status, 0) << desktop.text;
    EXPECT_EQ(desktop.text, "") << "no warnings either";
    const Output meta = Shell("appstreamcli validate --no-net " +
                              Quote(share / "metainfo/org.plinkoro.Plinkoro.metainfo.xml"));
    EXPECT_EQ(meta.status, 0) << meta.text;
}

TEST_F(Install, TheInstalledProgramPlaysFromItsOwnDataWhereverThePrefixIs) {
    const std::string run =
        " --headless --prefs :memory: --pref COURSE=i:1 --start level:2 "
        "--frames 300 --state";
    // Moved after the install: nothing may point back at the install or the build folder.
    const fs::path moved = *dir_ / "elsewhere";
    fs::rename(prefix_, moved);
    const Output played = Shell(Quote(moved / "bin/plinkoro") + run);
    const Output version = Shell(Quote(moved / "bin/plinkoro") + " --version");
    // Without its level table the installed program has none, though the build has one.
    const fs::path table = moved / "share/plinkoro/data/Json/Level.json";
    fs::rename(table, table.string() + ".away");
    const Output without = Shell(Quote(moved / "bin/plinkoro") + run);
    fs::rename(table.string() + ".away", table);
    fs::rename(moved, prefix_);

    ASSERT_EQ(played.status, 0) << played.text;
    const auto state = StateOf(played.text);
    ASSERT_TRUE(state.is_object()) << played.text;
    EXPECT_EQ(state["mode"], 2);
    EXPECT_EQ(state["level"], 2);
    EXPECT_EQ(state["state"], "StartWait");
    EXPECT_EQ(version.text, "plinkoro " PLINKORO_VERSION "\n");

    const std::string missing = "level table \"Json/Level\" is missing";
    EXPECT_EQ(played.text.find(missing), std::string::npos) << played.text;
    EXPECT_NE(without.text.find(missing), std::string::npos) << without.text;
}

}  // namespace
