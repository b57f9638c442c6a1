// Where no window can be opened, a windowed run says so and leaves nothing behind: no store
// of its own, a store that was there as it was, nothing on standard output, whatever the
// run was asked to do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::RunPlinkoro;
using cli_test::TempDir;

// Sets (or, with nullopt, removes) an environment variable for the runs a test starts.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool AnyStoreFile(const std::filesystem::path& store) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (std::filesystem::exists(store.string() + suffix)) return true;
    return false;
}

constexpr const char* kMessage =
    "plinkoro: no window can be opened here (see the log); --headless runs without one\n";

struct NoWindowCase {
    const char* name;
    bool storeBefore;
    std::vector<std::string> extra;
    std::string script;  // on standard input, when not empty
};

class NoWindowTest : public ::testing::TestWithParam<NoWindowCase> {
protected:
    // SDL's X11 video, with no display to connect to.
    EnvironmentVariable driver_{"SDL_VIDEODRIVER", "x11"};
    EnvironmentVariable display_{"DISPLAY", std::nullopt};
    EnvironmentVariable wayland_{"WAYLAND_DISPLAY", std::nullopt};
    EnvironmentVariable audio_{"SDL_AUDIODRIVER", "dummy"};
};

TEST_P(NoWindowTest, FailsLeavingTheStoreAsItWas) {
    const NoWindowCase& c = GetParam();
    TempDir dir;
    const std::filesystem::path store = dir / "prefs.sqlite3";
    std::string before;
    if (c.storeBefore) {
        auto made = RunPlinkoro(
            {"--headless", "--prefs", store.string(), "--start", "classic", "--frames", "60"});
        ASSERT_EQ(made.status, 0) << made.err;
        before = Bytes(store);
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(std::filesystem::exists(store.string() + "-wal"));
    }
    std::vector<std::string> args = {"--prefs", store.string(), "--start", "classic"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    if (!c.script.empty()) args.insert(args.end(), {"--script", "-"});
    auto r = RunPlinkoro(args, c.script);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(kMessage), std::string::npos) << r.err;
    EXPECT_TRUE(r.homeFiles.empty()) << r.homeFiles.front();
    if (c.storeBefore) {
        EXPECT_EQ(Bytes(store), before);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(store.string() + suffix)) << suffix;
    } else {
        EXPECT_FALSE(AnyStoreFile(store));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, NoWindowTest,
    ::testing::Values(
        NoWindowCase{"NoStoreYet", false, {"--frames", "30"}, ""},
        NoWindowCase{"AStoreThere", true, {"--frames", "30"}, ""},
        NoWindowCase{"SettingsGiven", true, {"--frames", "30", "--pref", "COURSE=i:1"}, ""},
        NoWindowCase{"SizeGiven", false, {"--frames", "30", "--window", "1080x1920"}, ""},
        NoWindowCase{"Autoplayed", true, {"--autoplay", "--seconds", "2"}, ""},
        // Runs that would end before their first frame is drawn, or print before it.
        NoWindowCase{"NoFrames", true, {"--frames", "0", "--state"}, ""},
        NoWindowCase{"ScriptPrintsAndQuits", false, {}, "state\nquit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
