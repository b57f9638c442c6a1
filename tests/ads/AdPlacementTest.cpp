// The placements and the event bridge through the real game: videos that pay for a continue,
// coins and double coins, results that never come, the pause and resume ads by their rules,
// and the share, store page and leaderboard hooks.
#include <filesystem>

#include "localization/Localization.h"
#include "tests/ads/AdPlay.h"

namespace {

using F = LocalAdNetwork::Format;
using S = LocalAdNetwork::Surface;

// No full-screen ad comes between unless a test wants one.
class AdPlacements : public AdPlay {
protected:
    // A test that assigns configure replaces this whole function. It must then repeat the
    // interstitial line itself and call Relaunch, or the old settings stay in force.
    AdPlacements() {
        configure = [](LocalAdNetwork& n) { n.config(F::Interstitial).fill = 0; };
    }
    void SetUp() override {
        AdPlay::SetUp();
        Relaunch();
    }
    // The continue offer's video, up to the video on screen.
    void StartContinueVideo() {
        // The wait comes before the loss so that a video is ready when the offer opens. A failed
        // ASSERT in this helper ends only the helper, and the calling test runs on.
        Seconds(3);  // the first video has loaded
        Lose();
        ASSERT_TRUE(Showing("VideoContinue"));
        ASSERT_TRUE(Click("VideoContinue"));
        // Waits for the surface and not for a fixed time, since an animation and a short cover
        // come between the click and the video.
        SettleUntil([&] { return adNetwork().surface() != S::None; }, 300);
    }
};

TEST_F(AdPlacements, AContinueVideoWatchedToTheEndContinuesTheGame) {
    StartContinueVideo();
    // The continue video goes by the name test; the type returns to unknow once the result has
    // been handled.
    EXPECT_EQ(controller().VideoType(), GAEvent::EAdName::test);
    EXPECT_EQ(State(), GameState::Pause) << "the board waits under the video";
    WatchToTheEnd();
    RunUntilPlay();
    EXPECT_EQ(play().ContinueGameTime(), 1);
    // 2 means that the result has arrived. While a result is still missing after the return to the
    // game, the value is 1.
    EXPECT_EQ(controller().IsCallBack(), 2);
    EXPECT_EQ(controller().VideoType(), GAEvent::EAdName::unknow);
}

// Skipping reports false, so the game goes straight to its end and no continue is counted.
TEST_F(AdPlacements, AContinueVideoClosedEarlyEndsTheGame) {
    StartContinueVideo();
    Seconds(2);
    ASSERT_TRUE(adNetwork().Skip());
    SettleUntil([&] { return ui().IsUIState(EUIWindow::GameOver); });
    EXPECT_EQ(State(), GameState::GameOver);
    EXPECT_EQ(play().ContinueGameTime(), 0);
}

TEST_F(AdPlacements, TheSurfaceTakesThePointerWhileItShows) {
    StartContinueVideo();
    // A copy of the columns, so the comparison after the taps is with the board as it was.
    const auto board = Board();
    Tap(2);  // under the video: the board gets nothing
    Tap(2);
    EXPECT_EQ(Board(), board);
    EXPECT_EQ(adNetwork().surface(), S::Video);
}

TEST_F(AdPlacements, TheAppPausedDuringAVideoHoldsItsCountdownAndKeepsItsReward) {
    StartContinueVideo();
    Seconds(2);
    // About 2 s of the video have run, so there is still a countdown to hold.
    const float left = adNetwork().remaining();
    QueueEvent(eng::AppEvent::FocusLost);
    QueueEvent(eng::AppEvent::Paused);
    // Longer than the whole video needs, so a countdown that went on in the background would have
    // reached its end.
    Seconds(20);
    EXPECT_FLOAT_EQ(adNetwork().remaining(), left);
    QueueEvent(eng::AppEvent::Resumed);
    QueueEvent(eng::AppEvent::FocusGained);
    // The check for a lost result ends the game 3 s after a return. Passing that point in Pause
    // shows that it leaves a video still on screen alone.
    Seconds(4);  // longer than the lost-outcome check's wait
    EXPECT_EQ(State(), GameState::Pause) << "still watching: the game has not ended";
    WatchToTheEnd();
    RunUntilPlay();
    EXPECT_EQ(play().ContinueGameTime(), 1);
}

TEST_F(AdPlacements, AVideoResultThatNeverComesEndsTheGameThreeSecondsAfterTheReturn) {
    // The second service has to load, or there would be no video to ask for, and then fail at the
    // show, so that no result ever comes.
    configure = [](LocalAdNetwork& n) {
        n.config(F::Interstitial).fill = 0;
        n.config(F::Video).fill = 0;
        n.config(F::Video2).showFails = true;  // offered, but it never plays
    };
    Relaunch();
    Seconds(4);
    Lose();
    ASSERT_TRUE(Click("VideoContinue"));
    // The heart flies, the short cover shows, and the video is asked for.
    SettleUntil([&] { return controller().m_ShowAd; });
    Seconds(1);
    EXPECT_EQ(adNetwork().surface(), S::None);
    // Losing and regaining the focus stands for the return from an ad. The 3 s are counted from
    // here and not from the click.
    QueueEvent(eng::AppEvent::FocusLost);
    QueueEvent(eng::AppEvent::FocusGained);
    EXPECT_EQ(controller().IsCallBack(), 1);
    // At 2.8 s after the return the game still waits; the next half second takes it to 3.3 s, past
    // the limit.
    Seconds(2.8f);
    EXPECT_NE(State(), GameState::GameOver);
    Seconds(0.5f);
    SettleUntil([&] { return ui().IsUIState(EUIWindow::GameOver); });
    EXPECT_EQ(controller().VideoType(), GAEvent::EAdName::unknow);
}

TEST_F(AdPlacements, ACoinVideoPaysTwentyFiveCoinsAndCountsForTheDay) {
    Seconds(3);
    // Both values are read before the click, so the test does not depend on what the player starts
    // with.
    const int money = data().Money();
    const int watched = data().WatchCoinVideoTimes();
    ASSERT_TRUE(Click("WatchButton"));  // home's coin video
    SettleUntil([&] { return adNetwork().surface() == S::Video; }, 120);
    WatchToTheEnd();
    // The reward is paid some time after the video closes, so the purse is read only after a wait.
    Seconds(3);
    EXPECT_EQ(data().Money(), money + 25);
    EXPECT_EQ(data().WatchCoinVideoTimes(), watched + 1);
}

TEST_F(AdPlacements, ACoinVideoWithNoVideoReadyOpensTheWaitAndPaysOnceOneLoads) {
    configure = [](LocalAdNetwork& n) {
        n.config(F::Interstitial).fill = 0;
        // A load of 6 s makes the first click come too early, and the second service is off so
        // that it cannot step in.
        n.config(F::Video).load = 6;
        n.config(F::Video2).fill = 0;
    };
    Relaunch();
    const int money = data().Money();
    ASSERT_TRUE(Click("WatchButton"));
    SettlePanels();
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOverWatch));
    Seconds(4);  // the video has loaded by now
    // The first click only opened the wait panel. This one finds a loaded video and starts it.
    ASSERT_TRUE(Click("WatchButton"));
    SettleUntil([&] { return adNetwork().surface() == S::Video; }, 120);
    WatchToTheEnd();
    Seconds(3);
    // Two clicks but one video watched, so 25 coins are paid once, and the wait panel closes as
    // well.
    EXPECT_EQ(data().Money(), money + 25);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::GameOverWatch));
}

TEST_F(AdPlacements, DoubleCoinsAfterAWatchedVideoOnlyWhenWatched) {
    Seconds(3);
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    // Sets up a game that earned 35 coins: GetMoney is the sum to be doubled, and AddMoney puts
    // the same sum in the purse as already paid.
    play().GetMoney = 35;
    data().AddMoney(35);
    const int before = data().Money();
    ASSERT_TRUE(Click("DoubleButton"));
    SettleUntil([&] { return adNetwork().surface() == S::Video; }, 120);
    Seconds(1);
    ASSERT_TRUE(adNetwork().Skip());
    Seconds(3);
    EXPECT_EQ(data().Money(), before) << "skipped: nothing";
}

TEST_F(AdPlacements, DoubleCoinsPayOnceMoreWhenTheVideoIsWatched) {
    Seconds(3);
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    play().GetMoney = 35;
    data().AddMoney(35);
    // Already includes the first 35, so only the video's share can raise it.
    const int before = data().Money();
    ASSERT_TRUE(Click("DoubleButton"));
    SettleUntil([&] { return adNetwork().surface() == S::Video; }, 120);
    WatchToTheEnd();
    Seconds(3);
    EXPECT_EQ(data().Money(), before + 35);
    // The panel shows the doubled sum, 35 + 35 = 70, while the purse grows by only 35 here.
    EXPECT_EQ(TextOf("GameOver", "GetMoney"), "+70");
}

// Full-screen ads by their placements' rules.
class FullScreenPlacements : public AdPlay {
protected:
    void SetUp() override {
        AdPlay::SetUp();
        // Assigned after the base SetUp, so it takes effect only through the Relaunch below. The
        // short load and length have an ad ready within the second and let it close soon.
        configure = [](LocalAdNetwork& n) {
            n.config(F::Interstitial).load = 0.1f;
            n.config(F::Interstitial).length = 1;
        };
        Relaunch();
        Seconds(1);
    }
    void Pause() {
        ASSERT_TRUE(Click("PauseButton"));
        SettlePanels();
    }
    void CloseAd() {
        // An ad refuses to close before its time, so the helper waits until it may.
        SettleUntil([&] { return adNetwork().canClose(); }, 300);
        ASSERT_TRUE(adNetwork().Close());
        // Covers the close callback, which comes some frames later, and the 0.1 s load of the next
        // ad.
        Seconds(1);
    }
};

TEST_F(FullScreenPlacements, PauseAdsComeByTheirIntervalsNotBefore) {
    StartClassic();
    Pause();
    Seconds(1);  // the short cover, then the ad: the first one has no wait
    EXPECT_EQ(adNetwork().surface(), S::Interstitial);
    CloseAd();
    ASSERT_TRUE(Click("ContinueButton"));
    SettlePanels();
    // The driver's own 30 s between full-screen ads is longer than the pause rule's 20 s and would
    // hide it.
    adDriver().ApiInfor.InterstitialInterval = 0;  // only the pause rule counts below
    if (adDriver().Admob) adDriver().Admob->InitAdmob(adDriver().ApiInfor);
    Seconds(2);

    Seconds(8);  // 10 s after the last pause ad ended
    Pause();
    Seconds(1);
    EXPECT_EQ(adNetwork().surface(), S::None) << "due 20 s after the last one";
    // The request is kept and not dropped: the ad comes by itself when it is due, with the pause
    // panel still open and no second pause.
    EXPECT_TRUE(adBridge().m_FetchAd);
    Seconds(8.5f);
    EXPECT_EQ(adNetwork().surface(), S::None);
    Seconds(1.5f);  // 20 s: due, then the cover
    EXPECT_EQ(adNetwork().surface(), S::Interstitial);
    CloseAd();
}

TEST_F(FullScreenPlacements, NoShotGoesThroughAnAdOrTheBanner) {
    StartClassic();
    // No callback is wanted here, and the ad must still close without one.
    adDriver().ShowFull(nullptr);
    ASSERT_EQ(adNetwork().surface(), S::Interstitial);
    Tap(2);
    Seconds(1);
    EXPECT_TRUE(Column(2).empty()) << "under the full-screen ad";
    CloseAd();
    ASSERT_TRUE(adNetwork().bannerShown());
    // Heights count from the bottom of the screen, so 0.02 lies on the banner. A shot is fired on
    // release, so both press and release are sent there.
    Press(ColumnX(2), 0.02f);
    Frames(1);
    Release(ColumnX(2), 0.02f);
    Seconds(1);
    EXPECT_TRUE(Column(2).empty()) << "on the banner";
    // A normal shot lands, which shows that the empty column above was not due to a board that had
    // stopped.
    Shoot(2);
    EXPECT_EQ(Column(2).size(), 1u);
}

TEST_F(FullScreenPlacements, AResumeAdAfterAReturnButNotAfterTheLeaderboard) {
    StartClassic();
    Shoot(2);
    QueueEvent(eng::AppEvent::FocusLost);
    QueueEvent(eng::AppEvent::FocusGained);
    Seconds(1);
    EXPECT_EQ(adNetwork().surface(), S::Interstitial);
    CloseAd();
    EXPECT_FALSE(controller().m_ShowAd);

    adDriver().ApiInfor.InterstitialInterval = 0;
    if (adDriver().Admob) adDriver().Admob->InitAdmob(adDriver().ApiInfor);
    // With the driver's interval at 0 and the resume ad's own wait over, the leaderboard is the
    // only reason left for no ad below.
    Seconds(20);  // past the resume ad's own 15 s
    Pause();
    CloseAd();  // the pause ad
    controller().PauseRank();
    QueueEvent(eng::AppEvent::FocusLost);
    QueueEvent(eng::AppEvent::FocusGained);
    Seconds(2);
    EXPECT_EQ(adNetwork().surface(), S::None) << "no resume ad after the leaderboard";
    // The return has cleared the leaderboard's mark, so it does not stay set for later returns.
    EXPECT_FALSE(controller().m_OpenRank);
    EXPECT_EQ(platform().leaderboards, 1);
}

TEST_F(FullScreenPlacements, TheEndAdFollowsTheResultAndTheScoreGoesToTheLeaderboard) {
    // Seven different numbers in one column: the 1024 merges with nothing and becomes the eighth
    // brick, which loses.
    StoreBoard({{0, {2, 4, 8, 16, 32, 64, 128}}});
    StartClassic();
    Shoot(0, 1024);
    SettleUntil([&] { return ui().IsUIState(EUIWindow::Continue); });
    ASSERT_TRUE(Click("CloseButton"));
    SettleUntil([&] { return adNetwork().surface() == S::Interstitial; }, 200);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    // Comparing the whole list also shows that the score was sent only once.
    EXPECT_EQ(platform().scores, (std::vector<int>{play().Score()}));
    CloseAd();
    EXPECT_FALSE(controller().m_ShowAd);
}

TEST_F(FullScreenPlacements, AnOpenAdWaitsUntilOneLoadsUnlessThePlayerStartsFirst) {
    configure = [](LocalAdNetwork& n) { n.config(F::Interstitial).load = 8; };
    // Arrange writes this to the stored settings at launch, so it must be set before Relaunch.
    courseDone = true;
    Relaunch();
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Home));
    EXPECT_TRUE(adBridge().m_FetchAd);
    EXPECT_EQ(adBridge().m_adName, GAEvent::EAdName::open);
    Seconds(6);  // loaded now: the cover, then the ad
    EXPECT_EQ(adNetwork().surface(), S::Interstitial);
    CloseAd();

    // The same 8 s load applies to this run, so the ad is again not ready when the player starts.
    Relaunch();
    ASSERT_TRUE(adBridge().m_FetchAd);
    ASSERT_TRUE(Click("ClassicButton"));
    SettlePanels();
    Tap(2);  // the first shot stops the wait
    EXPECT_FALSE(adBridge().m_FetchAd);
    // Long enough for the ad to load, so its absence comes from the cancelled wait and not from a
    // missing ad.
    Seconds(8);
    EXPECT_EQ(adNetwork().surface(), S::None);
}

// The share, the store page and the leaderboard go to the platform with the right data.
class Hooks : public AdPlacements {};

TEST_F(Hooks, ShareHandsTheWholeRequestToThePlatform) {
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    ASSERT_TRUE(Click("ShareButton"));
    ASSERT_EQ(platform().shareRequests.size(), 1u);
    const eng::ShareRequest& r = platform().shareRequests[0];
    const AppInfo& app = adBridge().appInfo();
    // The text is put together in this order: the opening words, the score, the closing words, the
    // tag and the store page.
    EXPECT_EQ(r.text, Localization::instance()->GetLable("ShareWords", 0) +
                          std::to_string(play().Score()) +
                          Localization::instance()->GetLable("ShareWordsLast", 0) + " #Cubolane " +
                          app.StorePage);
    // Only the file name is compared, which leaves the folder free to differ between machines.
    EXPECT_EQ(std::filesystem::path(r.picturePath).filename(), "Plinkoro-GameOver-Screen.png");
    EXPECT_EQ(r.link, app.PackageId);
    EXPECT_EQ(r.subject, "Screen");
    EXPECT_EQ(r.mimeType, "text/html");
    EXPECT_EQ(r.chooserTitle, "Select sharing app");
    EXPECT_FALSE(r.chooser);
    EXPECT_EQ(ui().PromptText(), "") << "a share sheet took it: no prompt";
}

TEST_F(Hooks, WithoutAShareSheetThePromptSaysWhereThePictureIs) {
    // Set before the click, because the outcome decides whether a prompt is shown.
    platform().shareOutcome = eng::ShareOutcome::Copied;
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    ASSERT_TRUE(Click("ShareButton"));
    EXPECT_NE(ui().PromptText().find(Localization::instance()->GetLable("SHARECOPIED", 0)),
              std::string::npos);
    EXPECT_NE(ui().PromptText().find("Plinkoro-GameOver-Screen.png"), std::string::npos);
}

TEST_F(Hooks, ALevelShareUsesTheLevelText) {
    // This share comes before the switch to level mode, so the level text is expected only in the
    // second request.
    adBridge().Share(0);
    data().GameModeInit(GameMode::Level);
    adBridge().Share(0);
    ASSERT_EQ(platform().shareRequests.size(), 2u);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with these words.
    EXPECT_EQ(platform().shareRequests[1].text.rfind(
                  Localization::instance()->GetLable("LEVELSHARE", 0) + " #Cubolane ", 0),
              0u);
}

TEST_F(Hooks, AHighRatingOpensTheStorePage) {
    controller().GradeGame(3);
    // A wait before the empty check, so that a store page opened with a delay would be noticed.
    Seconds(2);
    EXPECT_TRUE(platform().urls.empty());
    controller().GradeGame(5);
    Seconds(2);
    // Only the rating of 5 adds an address; the 3 before it left none.
    EXPECT_EQ(platform().urls, (std::vector<std::string>{adBridge().appInfo().StorePage}));
}

// With the network off the driver is a development host: no surface, rewards at once.
class NetworkOff : public PanelPlay {};

TEST_F(NetworkOff, NoAdShowsAndEveryVideoIsGrantedAtOnce) {
    EXPECT_TRUE(adDriver().IsEditor());
    Lose();
    ASSERT_TRUE(Click("VideoContinue"));
    RunUntilPlay();
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EXPECT_EQ(adNetwork().surface(), S::None);
    EXPECT_FALSE(adNetwork().bannerShown());
    // Both counts are zero, so the ads are not even requested, let alone shown.
    EXPECT_EQ(adNetwork().loads(F::Interstitial) + adNetwork().loads(F::Video), 0);
}

}  // namespace
