// The ad driver over our local ad network, played headless: loads, retries, the full-screen
// interval, rewarded videos from either service, and what every request carries.
#include "ads/AdmobManager.h"
#include "tests/ads/AdPlay.h"

namespace {

using F = LocalAdNetwork::Format;

class AdDriver : public AdPlay {};

TEST_F(AdDriver, AFailingBannerIsTriedThreeTimesThenAgainOnTheNextShow) {
    // A fill of 0 makes every banner load fail, and a load time of 0.2 s leaves room for all the
    // tries within the 3 s below.
    configure = [](LocalAdNetwork& n) {
        n.config(F::Banner).fill = 0;
        n.config(F::Banner).load = 0.2f;
    };
    Relaunch();
    Seconds(3);
    // NumTryLoad limits the retries and not the loads, so the total is one more: 1 + 2 = 3.
    EXPECT_EQ(adDriver().ApiInfor.NumTryLoad, 2);
    EXPECT_EQ(adNetwork().loads(F::Banner), 3);  // the first load and two retries
    EXPECT_FALSE(adNetwork().bannerShown());
    adDriver().ShowBanner();
    Seconds(3);
    // A new show starts the count afresh: 3 loads from the launch and 3 more make 6.
    EXPECT_EQ(adNetwork().loads(F::Banner), 6);
}

// Counted from the first ad's start, it closes at 10 s, the second request comes at about 15 s and
// the third at about 30.5 s. An interval counted from the close would still refuse the third.
TEST_F(AdDriver, TheFullScreenIntervalCountsFromTheStartOfTheLastAd) {
    Relaunch();
    Seconds(2);
    int closed = 0;
    adDriver().ShowFull([&] { ++closed; });  // the first one may show at once
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::Interstitial);
    EXPECT_EQ(closed, 0);
    Seconds(10);
    ASSERT_TRUE(adNetwork().Close());
    Frames(1);
    EXPECT_EQ(closed, 0);  // on the frame after the close
    Frames(1);
    EXPECT_EQ(closed, 1);
    Seconds(5);  // a new ad has loaded; 15 s since the last one started
    adDriver().ShowFull([&] { ++closed; });
    // A refused request runs its callback inside ShowFull, so the count rises with no frame in
    // between and a caller that waits for the callback can go on.
    EXPECT_EQ(closed, 2) << "refused at once, within the interval";
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::None);
    Seconds(15.5f);  // 30 s since the last start, though only 20 since its close
    adDriver().ShowFull([&] { ++closed; });
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::Interstitial);
    // Still 2, because the third ad is on screen and its callback waits for the close.
    EXPECT_EQ(closed, 2);
}

TEST_F(AdDriver, AFullScreenRequestWhileLoadingAnswersAtOnceAndStartsNoSecondLoad) {
    // The load takes 5 s and the request comes after 1 s, so it is sure to meet a load in
    // progress.
    configure = [](LocalAdNetwork& n) { n.config(F::Interstitial).load = 5; };
    Relaunch();
    Seconds(1);
    int closed = 0;
    adDriver().ShowFull([&] { ++closed; });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(adNetwork().loads(F::Interstitial), 1);
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::None);
}

TEST_F(AdDriver, ARewardedVideoReportsWhetherItWasWatchedToTheEnd) {
    Relaunch();
    Seconds(3);
    // Keeps each answer in order, so a callback that ran twice for one video would fail the
    // comparison too.
    std::vector<bool> outcomes;
    ASSERT_TRUE(adDriver().IsRewardLoaded());
    adDriver().ShowReward([&](bool r) { outcomes.push_back(r); });
    ASSERT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::Video);
    // The refused close leaves the video running, so the wait below carries on to its reward.
    EXPECT_FALSE(adNetwork().Close()) << "no close before the end";
    Seconds(10.2f);
    ASSERT_TRUE(adNetwork().Close());  // after the reward
    Frames(2);
    EXPECT_EQ(outcomes, (std::vector<bool>{true}));

    Seconds(3);  // the next video has loaded
    ASSERT_TRUE(adDriver().IsRewardLoaded());
    adDriver().ShowReward([&](bool r) { outcomes.push_back(r); });
    Seconds(4);
    ASSERT_TRUE(adNetwork().Skip());  // before the reward
    Frames(2);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
}

TEST_F(AdDriver, TheSecondServiceServesWhenTheFirstHasNoVideo) {
    // With no fill for the first service, only the second can make IsRewardLoaded true.
    configure = [](LocalAdNetwork& n) { n.config(F::Video).fill = 0; };
    Relaunch();
    Seconds(4);
    ASSERT_TRUE(adDriver().IsRewardLoaded());
    std::vector<bool> outcomes;
    adDriver().ShowReward([&](bool r) { outcomes.push_back(r); });
    ASSERT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::Video2);
    Seconds(10.2f);
    ASSERT_TRUE(adNetwork().Close());
    Frames(2);
    // Gives the second service time to load its next video, as the last one is used up.
    Seconds(4);
    adDriver().ShowReward([&](bool r) { outcomes.push_back(r); });
    ASSERT_TRUE(adNetwork().Skip());
    Frames(2);
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));

    // A show that fails reports nothing.
    adNetwork().config(F::Video2).showFails = true;
    // showFails acts on the show and not on the load, so a video is still offered here.
    Seconds(4);
    ASSERT_TRUE(adDriver().IsRewardLoaded());
    adDriver().ShowReward([&](bool r) { outcomes.push_back(r); });
    Seconds(12);
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::None);
    // Still the two earlier answers after 12 s. A caller that must have an answer needs its own
    // time limit, as the continue video has in AdPlacementTest.
    EXPECT_EQ(outcomes.size(), 2u);
}

TEST_F(AdDriver, NothingToServeMeansNoVideoAndNoCallback) {
    // Both services must be empty, since either one alone would have a video to offer.
    configure = [](LocalAdNetwork& n) {
        n.config(F::Video).fill = 0;
        n.config(F::Video2).fill = 0;
    };
    Relaunch();
    Seconds(8);
    EXPECT_FALSE(adDriver().IsRewardLoaded());
    bool called = false;
    adDriver().ShowReward([&](bool) { called = true; });
    Seconds(1);
    // Unlike a refused ShowFull, ShowReward with nothing loaded never calls back, so callers check
    // IsRewardLoaded first.
    EXPECT_FALSE(called);
    EXPECT_EQ(adNetwork().surface(), LocalAdNetwork::Surface::None);
}

// One row of input and the request expected from it. The rows below fill the fields by position,
// so a change of their order must be made there too.
struct RequestCase {
    const char* name;
    std::vector<std::string> devices, words;
    MaxAdContentRating rating;
    std::vector<std::string> wantDevices, wantWords;
    std::vector<std::pair<std::string, std::string>> wantExtras;
};

class AdRequests : public AdPlay, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(AdRequests, CarryTheNonEmptyEntriesAndTheRating) {
    const RequestCase& c = GetParam();
    ApiInfor infor;
    infor.TestDevices = c.devices;
    infor.KeyWords = c.words;
    infor.MaxAdContentRating = c.rating;
    // A manager of its own with callbacks that do nothing. InitAdmob has to come before
    // GetAdRequest, because it brings in the entries the request is built from.
    AdmobManager admob(
        adNetwork().ads(), [](AdmobManager::Action) {}, [](const std::string&) {});
    admob.InitAdmob(infor);
    const eng::AdRequest r = admob.GetAdRequest();
    EXPECT_EQ(r.testDevices, c.wantDevices);
    EXPECT_EQ(r.keywords, c.wantWords);
    EXPECT_EQ(r.extras, c.wantExtras);
}

// Empty strings are dropped and the others kept, so {"", "dev1"} gives {"dev1"}, and the rating
// None adds no extra. The row's name becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdRequests,
    ::testing::Values(
        RequestCase{"empty", {"", ""}, {""}, MaxAdContentRating::None, {}, {}, {}},
        RequestCase{"some",
                    {"", "dev1"},
                    {"puzzle", ""},
                    MaxAdContentRating::PG,
                    {"dev1"},
                    {"puzzle"},
                    {{"max_ad_content_rating", "PG"}}},
        RequestCase{
            "mature", {}, {}, MaxAdContentRating::MA, {}, {}, {{"max_ad_content_rating", "MA"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
