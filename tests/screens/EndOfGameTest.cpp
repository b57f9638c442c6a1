// The end of a game as a player meets it: the continue offer with its countdown, the coin and
// video continues, the result, the level results, double coins and share.
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "save/ConfigeManager.h"
#include "screens/panels/ContinuePanel.h"
#include "screens/panels/GameOverPanel.h"
#include "tests/screens/PanelPlay.h"

#include <filesystem>
#include <set>
#include "localization/Localization.h"

namespace {

class EndOfGame : public PanelPlay {
protected:
    // The result card's heading as the player reads it, and the text it should read.
    std::string Heading() {
        eng::Node* n = Find("Title");
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text() : "<no heading shown>";
    }
    static std::string Label(const char* key) { return Localization::instance()->GetLable(key, 0); }
};

// The ad network on, with no video to serve (and no full-screen ad in the way).
class EndOfGameNoVideo : public EndOfGame {
protected:
    void ArrangeAds(LocalAdNetwork& net) override {
        net.SetSwitch(true);
        for (auto f : {LocalAdNetwork::Format::Interstitial, LocalAdNetwork::Format::Video,
                       LocalAdNetwork::Format::Video2})
            net.config(f).fill = 0;
    }
};

// The ad network on, with a video ready at once.
class EndOfGameWithVideo : public EndOfGame {
protected:
    void ArrangeAds(LocalAdNetwork& net) override {
        net.SetSwitch(true);
        net.config(LocalAdNetwork::Format::Interstitial).fill = 0;
        net.config(LocalAdNetwork::Format::Video).load = 0;
    }
};

TEST_F(EndOfGameNoVideo, ContinuingWithCoinsTakesThePriceAndResetsTheBoard) {
    Lose();
    data().AddMoney(120);  // after the stored board is read
    EXPECT_TRUE(Showing("CoinContinue"));
    EXPECT_FALSE(Showing("VideoContinue"));
    EXPECT_EQ(TextOf("Continue", "Price"), "100");
    EXPECT_TRUE(Showing("Heart1"));
    EXPECT_TRUE(Showing("Heart2"));

    ASSERT_TRUE(Click("CoinContinue"));
    EXPECT_EQ(data().Money(), 20);  // at once
    RunUntilPlay();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Continue));
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EXPECT_EQ(data().CoinTime(), 1);
    EXPECT_LT(Column(0).size(), 8u);  // the board was cleared back
    EXPECT_EQ(effects().m_Hearts, 1);
}

TEST_F(EndOfGameWithVideo, ContinuingAfterAVideo) {
    Lose();
    EXPECT_TRUE(Showing("VideoContinue"));
    EXPECT_FALSE(Showing("CoinContinue"));
    ASSERT_TRUE(Click("VideoContinue"));
    // A second tap while the heart flies continues only once.
    Click("VideoContinue");
    SettleUntil([&] { return adNetwork().canClose(); }, 900);
    ASSERT_TRUE(adNetwork().Close());
    RunUntilPlay();
    EXPECT_EQ(adNetwork().shows(LocalAdNetwork::Format::Video), 1);
    EXPECT_EQ(play().ContinueGameTime(), 1);
    EXPECT_EQ(data().CoinTime(), 0);
}

TEST_F(EndOfGame, TheCountdownRunsOutIntoGameOverWithTheScore) {
    // The bundles' arrival applies the skin again, which moves the panels: the offer is
    // counted from when it has come to rest.
    ASSERT_TRUE(UntilBundlesIn());
    Lose();
    std::set<std::string> numbers;
    bool warnedEarly = false, warnedLate = false;
    int frames = 0;
    for (; frames < 400 && !ui().IsUIState(EUIWindow::GameOver); ++frames) {
        numbers.insert(TextOf("Continue", "NumberText"));
        const float left = ui().m_Continue->m_Timer;
        if (Showing("Warning")) (left >= 2 ? warnedEarly : warnedLate) = true;
        Frames(1);
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"4", "3", "2", "1", "0"}));
    EXPECT_FALSE(warnedEarly);
    EXPECT_TRUE(warnedLate);
    EXPECT_NEAR(frames, 150, 3);  // five seconds
    EXPECT_EQ(State(), GameState::GameOver);
    SettlePanels();
    EXPECT_EQ(TextOf("GameOver", "Score"), std::to_string(play().Score()));
    EXPECT_TRUE(Showing("Score"));
    EXPECT_TRUE(Showing("MaxScore"));
    EXPECT_FALSE(Showing("SucceedImage"));
    EXPECT_FALSE(Showing("FailImage"));
    EXPECT_FALSE(Showing("NextButton"));
    EXPECT_TRUE(Showing("RestartButton"));
    EXPECT_EQ(Heading(), Label("GAMEOVER"));
}

TEST_F(EndOfGameNoVideo, TheSecondContinueCostsMoreAndTheThirdLossEndsTheGame) {
    Lose();
    data().AddMoney(1000);  // after the stored board is read
    ASSERT_TRUE(Click("CoinContinue"));
    RunUntilPlay();

    LoseAgain();
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Continue));
    SettlePanels();
    EXPECT_EQ(TextOf("Continue", "Price"), "150");
    EXPECT_FALSE(Showing("Heart1"));
    EXPECT_TRUE(Showing("Heart2"));
    ASSERT_TRUE(Click("CoinContinue"));
    RunUntilPlay();
    EXPECT_EQ(data().Money(), 750);
    EXPECT_EQ(play().ContinueGameTime(), 2);

    LoseAgain();
    SettlePanels();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Continue));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
}

TEST_F(EndOfGameNoVideo, TooFewCoinsEndTheGameWithThePrompt) {
    Lose();
    data().AddMoney(99);  // after the stored board is read
    ASSERT_TRUE(Click("CoinContinue"));
    SettlePanels();
    EXPECT_EQ(data().Money(), 99);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver));
    EXPECT_EQ(ui().PromptText(), Localization::instance()->GetLable("GOLDNOTENOUGH", 0));
}

TEST_F(EndOfGame, DoubleCoinsPaysTheEarnedCoinsOnceMore) {
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    play().GetMoney = 35;
    data().AddMoney(35);
    ui().RefreshCurrentPanel();
    EXPECT_EQ(TextOf("GameOver", "GetMoney"), "+35");
    const int before = data().Money();
    ASSERT_TRUE(Click("DoubleButton"));
    EXPECT_FALSE(Showing("DoubleButton"));
    Run(3);
    EXPECT_EQ(data().Money(), before + 35);
    EXPECT_EQ(TextOf("GameOver", "GetMoney"), "+70");
    EXPECT_EQ(TextOf("GameOver", "MoneyText"), std::to_string(data().Money()));

    // Offered once a run: the next result has no double button.
    ASSERT_TRUE(Click("RestartButton"));
    SettlePanels();
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    EXPECT_FALSE(Showing("DoubleButton"));
}

TEST_F(EndOfGame, ShareHandsTheScoreAndTheScreenshotToThePlatform) {
    Lose();
    ASSERT_TRUE(Click("CloseButton"));
    SettlePanels();
    ASSERT_TRUE(Click("ShareButton"));
    auto& platform = dynamic_cast<eng::RecordingPlatform&>(engine().platform());
    ASSERT_EQ(platform.shares.size(), 1u);
    const auto& [text, picture] = platform.shares[0];
    EXPECT_NE(text.find(Localization::instance()->GetLable("ShareWords", 0) +
                        std::to_string(play().Score()) +
                        Localization::instance()->GetLable("ShareWordsLast", 0)),
              std::string::npos);
    EXPECT_NE(text.find(adBridge().appInfo().StorePage), std::string::npos);
    EXPECT_FALSE(adBridge().appInfo().StorePage.empty());
    EXPECT_EQ(std::filesystem::path(picture).filename(), ConfigeManager::kCaptureFile);
}

// Level 11 is a ten-second level in the tests' table; level 1 is won by its first merge.
TEST_F(EndOfGame, AWonLevelOffersTheNextOne) {
    StartLevel(1);
    WinLevel();
    SettleUntil([&] { return ui().IsUIState(EUIWindow::GameOver) && !AnyPanelMoving(); });
    EXPECT_TRUE(Showing("SucceedImage"));
    EXPECT_FALSE(Showing("FailImage"));
    EXPECT_FALSE(Showing("Score"));
    EXPECT_TRUE(Showing("NextButton"));
    EXPECT_FALSE(Showing("RestartButton"));
    EXPECT_EQ(Heading(), Label("LEVELCLEARED"));
    ASSERT_TRUE(Click("NextButton"));
    SettleUntil([&] { return State() == GameState::StartWait; });
    EXPECT_EQ(data().GameLevel(), 2);
}

TEST_F(EndOfGame, ALevelLostOnItsClock) {
    StartLevel(11);
    Shoot(0, 1024);
    SettleUntil([&] { return ui().IsUIState(EUIWindow::GameOver) && !AnyPanelMoving(); }, 900);
    EXPECT_FALSE(play().GameWin);
    EXPECT_TRUE(Showing("FailImage"));
    EXPECT_FALSE(Showing("SucceedImage"));
    EXPECT_TRUE(Showing("RestartButton"));
    EXPECT_FALSE(Showing("NextButton"));
    EXPECT_FALSE(Showing("MaxScore"));
    EXPECT_EQ(Heading(), Label("LEVELFAILED"));
}

}  // namespace
