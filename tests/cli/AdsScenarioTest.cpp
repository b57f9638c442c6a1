// The ads as a script and the built-in player meet them in the real program: the options
// and script commands that drive the local ad network, the state line's ads field, and games
// played through to their end with the network on and off.
#include <gtest/gtest.h>

#include "tests/cli/Plinkoro.h"

namespace {

using cli_test::RunPlinkoro;
using nlohmann::json;

std::vector<std::string> Classic(std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1",
                                  "--start",    "classic", "--script", "-"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

TEST(AdsCli, AScriptClosesTheOpenAdThroughItsButtonAndPlaysOn) {
    const auto r =
        RunPlinkoro(Classic(),
                    "until StartWait 30\nwait 2\nstate\nad close\nstate\nshoot 2\nuntil Handle 10\n"
                    "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 3u);
    const json& ad = r.states[0]["ads"];
    EXPECT_EQ(ad["network"], true);
    EXPECT_EQ(ad["screen"], "interstitial") << "the open ad over the new game";
    EXPECT_EQ(ad["banner"], true);
    EXPECT_EQ(ad["bannerState"], "loaded");
    EXPECT_EQ(r.states[1]["ads"]["screen"], "none");
    EXPECT_EQ(r.states[2]["columns"][2].size(), 1u) << "the shot after the ad lands";
}

TEST(AdsCli, SettingsMakeAFormatFailAndTheStateLineSaysSo) {
    const auto r = RunPlinkoro(Classic({"--ad", "interstitial:fill=0", "--ad", "video:load=0.5"}),
                               "until StartWait 30\nwait 3\nstate\nad banner:fill=0\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    const json& ad = r.states[0]["ads"];
    EXPECT_EQ(ad["screen"], "none");
    EXPECT_EQ(ad["interstitialState"], "failed");
    EXPECT_EQ(ad["videoState"], "loaded");
}

TEST(AdsCli, WatchingAndSkippingTheCoinVideo) {
    const std::vector<std::string> home = {"--headless", "--prefs", ":memory:",    "--script",
                                           "-",          "--ad",    "video:load=0"};
    // The first game's tutorial is not done: no open ad at home.
    auto r = RunPlinkoro(home,
                         "wait 5\nclick WatchButton\nwait 1\nstate\nad watch\nwait 3\n"
                         "state\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_EQ(r.states[0]["ads"]["screen"], "video");
    EXPECT_EQ(r.states[0]["video"]["type"], "overVideo");
    EXPECT_EQ(r.states[1]["money"], r.states[0]["money"].get<int>() + 25);

    r = RunPlinkoro(home, "wait 5\nclick WatchButton\nwait 2\nad skip\nwait 3\nstate\n");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["money"], 0);
    EXPECT_EQ(r.states[0]["ads"]["screen"], "none");
}

TEST(AdsCli, BadAdLinesAndSettingsAreRefused) {
    auto r = RunPlinkoro(Classic(), "ad watch\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("no rewarded video"), std::string::npos) << r.err;
    r = RunPlinkoro(Classic(), "ad video:speed=2\n");
    EXPECT_EQ(r.status, 3);
    r = RunPlinkoro({"--headless", "--ads", "maybe"});
    EXPECT_EQ(r.status, 2);
    r = RunPlinkoro({"--headless", "--frames", "1", "--ad", "poster:fill=1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("poster"), std::string::npos) << r.err;
}

// The built-in player plays through every ad to the end of a game; without the network
// nothing ever shows and the continue video is granted at once.
TEST(AdsCli, TheBuiltInPlayerPlaysThroughTheAdsAndWithoutThem) {
    for (const char* network : {"on", "off"}) {
        SCOPED_TRACE(network);
        const bool on = std::string(network) == "on";
        const auto r =
            RunPlinkoro({"--headless", "--prefs", ":memory:", "--pref", "COURSE=i:1", "--autoplay",
                         "--start", "classic", "--seed", "1", "--state", "--ads", network});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.states.size(), 1u);
        const json& s = r.states[0];
        EXPECT_EQ(s["state"], "GameOver") << "the run ends with the game";
        EXPECT_GE(s["continues"].get<int>(), 1) << "the first continue after a video";
        EXPECT_EQ(s["video"]["callback"], 2) << "the video's outcome came back";
        EXPECT_EQ(s["ads"]["network"], on);
        EXPECT_EQ(s["ads"]["screen"], "none");
        EXPECT_EQ(s["ads"]["banner"], on);
    }
}

}  // namespace
