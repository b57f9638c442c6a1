// The small dialogs as a player meets them: the rating prompt after a fifth finished game, the
// offer to unlock level mode for coins, the coin panel's daily videos, and a skin change
// recolouring the screens.
#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Text.h"
#include "tests/screens/PanelPlay.h"

#include <string>

namespace {

// On a store file, so that what an earlier run stored is what the next run reads.
class Dialogs : public PanelPlay {
protected:
    Dialogs() : PanelPlay(Store::File) {}
    // Loses a classic game and declines the offer: the game ends.
    void FinishAGame() {
        Lose();
        if (ui().IsUIState(EUIWindow::Continue)) {
            ASSERT_TRUE(Click("CloseButton"));
        }
        SettleUntil([&] { return ui().IsUIState(EUIWindow::GameOver) && !AnyPanelMoving(); });
    }
    // The coin panel's own video button (home has one of its own under the panel).
    bool ClickCoinVideo() {
        eng::Node* n = ui().Panel(EUIWindow::Purchase)->node()->FindDeep("WatchButton");
        auto* b = n && n->activeInHierarchy() ? n->GetComponent<eng::Button>() : nullptr;
        if (!b || !b->interactable()) return false;
        b->Click();
        Frames(1);
        return true;
    }
    std::vector<std::string>& Urls() {
        return dynamic_cast<eng::RecordingPlatform&>(engine().platform()).urls;
    }
};

TEST_F(Dialogs, TheRatingPromptComesAfterTheFifthFinishedGame) {
    struct Case {
        int stars;
        bool opensStorePage;
    };
    for (const Case c : {Case{3, false}, Case{4, true}, Case{5, true}}) {
        SCOPED_TRACE(c.stars);
        StoreThenReopen([](eng::PrefStore& p) {
            p.SetInt("GRADETIMERNEW", 4);
            p.SetInt("GRADE", 0);
        });
        Urls().clear();
        FinishAGame();
        ASSERT_TRUE(ui().IsUIState(EUIWindow::Grade)) << "the fifth finished game asks";
        SettlePanels();
        ASSERT_TRUE(Click("Star" + std::to_string(c.stars)));
        SettleUntil([&] { return !ui().IsUIState(EUIWindow::Grade) && !AnyPanelMoving(); });
        Frames(2);
        EXPECT_TRUE(data().Grade()) << "rated";
        EXPECT_EQ(Urls().size(), c.opensStorePage ? 1u : 0u);
        EXPECT_TRUE(ui().IsUIState(EUIWindow::GameOver)) << "the result stays";
    }
}

TEST_F(Dialogs, ARatedGameOrAnotherCountIsNotAsked) {
    struct Case {
        int finished, rated;
    };
    for (const Case c : {Case{3, 0}, Case{9, 1}, Case{5, 0}}) {
        SCOPED_TRACE(c.finished);
        StoreThenReopen([&](eng::PrefStore& p) {
            p.SetInt("GRADETIMERNEW", c.finished);
            p.SetInt("GRADE", c.rated);
        });
        FinishAGame();
        // The sixth finished game (5 stored), the tenth of a rated player, the fourth: none.
        EXPECT_FALSE(ui().IsUIState(EUIWindow::Grade));
    }
}

TEST_F(Dialogs, LaterClosesThePromptAndAsksAgainFiveGamesOn) {
    StoreThenReopen([](eng::PrefStore& p) { p.SetInt("GRADETIMERNEW", 4); });
    FinishAGame();
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Grade));
    SettlePanels();
    ASSERT_TRUE(Click("GradeLater"));
    SettlePanels();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Grade));
    EXPECT_FALSE(data().Grade());
    EXPECT_TRUE(Urls().empty());
    EXPECT_EQ(prefs().GetInt("GRADETIMERNEW"), 5);
}

TEST_F(Dialogs, UnlockingLevelModeTakesTenCoinsOrOpensTheCoinPanel) {
    struct Case {
        int coins;
        bool unlocks;
    };
    for (const Case c : {Case{9, false}, Case{10, true}, Case{25, true}}) {
        SCOPED_TRACE(c.coins);
        StoreThenReopen([&](eng::PrefStore& p) {
            p.SetInt("MONEY", c.coins);
            p.SetInt("C_HARDUNLOCK", 0);
        });
        ASSERT_EQ(data().LevelUnlock(), 0);
        ASSERT_TRUE(Showing("LevelLock"));
        ASSERT_TRUE(Click("LevelLock"));
        SettlePanels();
        ASSERT_TRUE(ui().IsUIState(EUIWindow::MessageBox));
        EXPECT_EQ(TextOf("MessageBox", "Price"), "10  ");
        ASSERT_TRUE(Click("SureButton"));
        SettlePanels();
        EXPECT_EQ(data().Money(), c.unlocks ? c.coins - 10 : c.coins);
        EXPECT_EQ(data().LevelUnlock() > 0, c.unlocks);
        EXPECT_FALSE(ui().IsUIState(EUIWindow::MessageBox) && c.unlocks);
        EXPECT_EQ(ui().IsUIState(EUIWindow::Purchase), !c.unlocks) << "too few: the coin panel";
        EXPECT_EQ(Showing("LevelLock"), !c.unlocks);
    }
}

TEST_F(Dialogs, TheCoinVideoPaysTenTimesADay) {
    ASSERT_TRUE(Click("CoinButton"));
    SettlePanels();
    ASSERT_TRUE(ui().IsUIState(EUIWindow::Purchase));
    EXPECT_EQ(TextOf("Purchase", "WatchNum"), "X10");
    for (int watched = 1; watched <= 10; ++watched) {
        SCOPED_TRACE(watched);
        const int before = data().Money();
        ASSERT_TRUE(ClickCoinVideo());
        SettleUntil([&] { return data().Money() == before + 25 && !AnyPanelMoving(); }, 1800);
        Run(3);  // the coins' flight and count-up
        EXPECT_EQ(data().WatchCoinVideoTimes(), watched);
        EXPECT_EQ(TextOf("Purchase", "WatchNum"), "X" + std::to_string(10 - watched));
        ASSERT_TRUE(ui().IsUIState(EUIWindow::Purchase));
    }
    // The eleventh: the button is off and pays nothing.
    const int before = data().Money();
    EXPECT_FALSE(ClickCoinVideo());
    Run(5);
    EXPECT_EQ(data().Money(), before);
    EXPECT_EQ(data().WatchCoinVideoTimes(), 10);
    EXPECT_EQ(TextOf("Purchase", "WatchNum"), "X0");
}

TEST_F(Dialogs, ASkinChangeRecoloursTheScreens) {
    StoreThenReopen([](eng::PrefStore& p) { p.SetString("UNLOCKSKIN", ":1:2:3:4:5"); });
    auto* money = Find("MoneyText")->GetComponent<eng::Text>();
    const eng::Color before = money->color();
    controller().UseSkin(SkinType::NIGHT, false);
    Frames(1);
    const eng::Color night = money->color();
    EXPECT_FALSE(night.r == before.r && night.g == before.g && night.b == before.b);
    // NIGHT's coin count is its light text colour on the dark bar.
    EXPECT_GT(night.r + night.g + night.b, 2.4f);
    controller().UseSkin(SkinType::Crop, false);
    Frames(1);
    EXPECT_FLOAT_EQ(money->color().r, before.r);
    EXPECT_FLOAT_EQ(money->color().g, before.g);
    EXPECT_FLOAT_EQ(money->color().b, before.b);
}

}  // namespace
