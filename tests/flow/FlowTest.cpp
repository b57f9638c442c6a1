// The game's flow as a player meets it: the loading screen, home, starting games, the pause
// menu, the resume prompt, the app going to the background, the system prompt and the coin
// count-up, all through the panels' buttons and the pointer.
#include "engine/Node.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "screens/GameShow.h"
#include "screens/panels/HomePanel.h"
#include "tests/support/GameFixture.h"

namespace {

class Flow : public GameFixture {
protected:
    Flow() : GameFixture(Store::File) {}
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }
    // The store holds a classic game left in the middle (or of `mode` at `level`).
    void LeaveAGame(int mode = 0, int level = 1) {
        StoreBoard({{0, {64, 8}}, {3, {16}}});
        StoreThenReopen([&](eng::PrefStore& p) {
            p.SetInt("GAMEMODE", mode);
            p.SetInt("GAMELEVEL", level);
            p.SetInt("C_HARDUNLOCK", level);
            p.SetInt("LEVELCOURSE", 5);
            p.SetInt("SCORE", 40);
        });
    }
    bool Shown(EUIWindow w) { return ui().IsUIState(w); }
};

// A fresh store, as the very first launch sees it.
class FirstLaunch : public GameFixture {
protected:
    FirstLaunch() : GameFixture(Store::File) { finishStartUp = false; }
};

TEST_F(FirstLaunch, LoadingScreenThenHomeWithNoAdAndTheFirstTouchRecorded) {
    eng::Node* load = ui().Panel(EUIWindow::Load)->node();
    Frames(1);
    EXPECT_TRUE(load->activeInHierarchy());
    EXPECT_FALSE(controller().m_Resume);
    Seconds(2.9f);
    EXPECT_TRUE(load->activeInHierarchy());  // 3 s at least
    EXPECT_FALSE(ui().IsUIState(EUIWindow::Home));
    Seconds(0.5f);
    EXPECT_TRUE(controller().m_Resume);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
    Seconds(1);
    EXPECT_FALSE(load->activeInHierarchy());
    EXPECT_FALSE(play().Content()->activeSelf());
    // The first-game tutorial is not done: no full-screen ad is asked for.
    EXPECT_EQ(adBridge().m_adName, GAEvent::EAdName::unknow);
    EXPECT_FALSE(adBridge().m_FetchAd);
    // The loading screen's line steps its dots.
    EXPECT_EQ(prefs().GetInt("PROCESSOPEN"), 1);
    EXPECT_EQ(prefs().GetInt("NEWGAMER"), 1);
    EXPECT_EQ(prefs().GetInt("FIRSTTOUCH"), 0);
    backend().Press({100, 100});
    Frames(1);
    EXPECT_EQ(prefs().GetInt("FIRSTTOUCH"), 0);
    backend().Release({100, 100});
    Frames(1);
    EXPECT_EQ(prefs().GetInt("FIRSTTOUCH"), 1);
}

TEST_F(FirstLaunch, TheLoadingLineStepsItsDotsEveryFourTenths) {
    auto* text =
        ui().Panel(EUIWindow::Load)->node()->FindDeep("LoadText")->GetComponent<eng::Text>();
    std::vector<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        if (seen.empty() || seen.back() != text->text()) seen.push_back(text->text());
    }
    ASSERT_GE(seen.size(), 4u);
    const std::string load = Localization::instance()->GetLable("LOAD", 0);
    EXPECT_EQ(seen[0], load + ".");
    EXPECT_EQ(seen[1], load + "..");
    EXPECT_EQ(seen[2], load + "...");
    EXPECT_EQ(seen[3], load + ".");
}

TEST_F(Flow, HomeStartsClassicAndHardGames) {
    struct Case {
        const char* button;
        GameMode mode;
    };
    for (const Case c :
         {Case{"ClassicButton", GameMode::Classic}, Case{"HardButton", GameMode::Hard}}) {
        data().CompleteCourse();
        if (!Shown(EUIWindow::Home)) {
            ui().OpenHomePanel(nullptr, 0);
            Seconds(0.5f);
        }
        ASSERT_TRUE(Click(c.button)) << c.button;
        Seconds(3);  // hard mode first plays its banner
        EXPECT_EQ(data().GameMode(), c.mode) << c.button;
        EXPECT_EQ(State(), GameState::StartWait) << c.button;
        EXPECT_FALSE(ui().UIState()) << c.button;
        EXPECT_TRUE(play().Content()->activeSelf()) << c.button;
    }
}

TEST_F(Flow, PauseThenContinue) {
    StartClassic();
    Shoot(1, 4);
    ASSERT_TRUE(Click("PauseButton"));
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_TRUE(Shown(EUIWindow::Pause));
    Seconds(0.5f);
    EXPECT_FALSE(play().Content()->activeSelf());  // the board hides under the menu
    // The menu shows the score with its caption.
    auto* score =
        ui().Panel(EUIWindow::Pause)->node()->FindDeep("ScoreText")->GetComponent<eng::Text>();
    EXPECT_EQ(score->text(), std::to_string(play().Score()));
    ASSERT_TRUE(Click("ContinueButton"));
    Seconds(0.5f);
    EXPECT_FALSE(ui().UIState());
    EXPECT_TRUE(play().Content()->activeSelf());
    Settle();
    EXPECT_EQ(State(), GameState::Handle);
    EXPECT_EQ(Column(1), (std::vector<int>{4}));
}

TEST_F(Flow, PauseThenHomeDropsTheGameWithoutRaisingTheBest) {
    StoreThenReopen([](eng::PrefStore& p) { p.SetInt("MAXSCORE", 10); });
    StoreBoard({{2, {8}}});
    StartClassic();
    Shoot(2, 8);  // 16: a score above the best
    ASSERT_GT(play().Score(), 10);
    ASSERT_TRUE(Click("PauseButton"));
    ASSERT_TRUE(Click("HomeButton"));
    EXPECT_EQ(State(), GameState::None);
    EXPECT_EQ(data().BrickCount(), 0);
    EXPECT_EQ(data().MaxScore(), 10);
    // Home comes after its 0.4 s delay.
    EXPECT_FALSE(Shown(EUIWindow::Home) && !ui().Panel(EUIWindow::Home)->Tweener());
    Seconds(1.2f);
    EXPECT_TRUE(Shown(EUIWindow::Home));
    EXPECT_FALSE(Shown(EUIWindow::Pause));
    Reopen();
    EXPECT_FALSE(Shown(EUIWindow::Pop));  // nothing left to resume
    EXPECT_EQ(prefs().GetInt("MAXSCORE"), 10);
}

TEST_F(Flow, PauseDoesNothingOverAPanelOrDuringTheMissionBanner) {
    // Home is up: the pause button's operation does nothing.
    ASSERT_TRUE(Shown(EUIWindow::Home));
    controller().OnclickGamePause();
    EXPECT_FALSE(Shown(EUIWindow::Pause));
    // A level's banner is playing.
    data().SelectLevel(2);
    data().SetLevelCourse();
    levels().RefreshLevelData(2);
    data().GameModeInit(GameMode::Level);
    data().InitCurLevelData();
    controller().GameStart(2);
    for (int i = 0; i < 60 && State() != GameState::LevelAnim; ++i) Frames(1);
    ASSERT_EQ(State(), GameState::LevelAnim);
    controller().OnclickGamePause();
    EXPECT_FALSE(Shown(EUIWindow::Pause));
}

struct PromptCase {
    const char* name;
    int mode;
    const char* button;
};

class Prompt : public Flow, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompt, EachAnswer) {
    const PromptCase& c = GetParam();
    LeaveAGame(c.mode, 3);
    ASSERT_TRUE(Shown(EUIWindow::Pop));
    EXPECT_FALSE(Shown(EUIWindow::Home));
    EXPECT_EQ(State(), GameState::Pause);
    EXPECT_TRUE(play().Content()->activeSelf());
    EXPECT_EQ(Column(0), (std::vector<int>{64, 8}));
    ASSERT_TRUE(Click(c.button));
    Seconds(3);
    const std::string answer = c.button;
    if (answer == "PopHome") {
        EXPECT_EQ(State(), GameState::None);
        EXPECT_TRUE(Shown(EUIWindow::Home));
        EXPECT_EQ(data().BrickCount(), 0);
        EXPECT_FALSE(play().Content()->activeSelf());
        EXPECT_EQ(adBridge().m_adName, GAEvent::EAdName::open);
    } else if (answer == "PopContinue") {
        EXPECT_FALSE(ui().UIState());
        EXPECT_EQ(State(), GameState::StartWait);
        EXPECT_EQ(Column(0), (std::vector<int>{64, 8}));
        EXPECT_EQ(play().Score(), 40);
        EXPECT_EQ(adBridge().m_adName, GAEvent::EAdName::open);
    } else {  // PopNewGame
        EXPECT_FALSE(ui().UIState());
        EXPECT_EQ(State(), GameState::StartWait);
        EXPECT_EQ(play().Score(), 0);
        if (c.mode == 2) {
            // The level's own start layout, not the stored board.
            EXPECT_NE(Column(0), (std::vector<int>{64, 8}));
        } else {
            EXPECT_TRUE(Column(0).empty());
        }
    }
}

TEST_F(Flow, TheSettingsTogglesGoBothWays) {
    ASSERT_TRUE(Shown(EUIWindow::Home));
    ASSERT_TRUE(Click("Gear"));
    Seconds(0.6f);
    struct Toggle {
        const char *off, *on;
        bool (GameDataManager::*setting)() const;
    };
    for (const Toggle& t : {Toggle{"Shake", "NoShake", &GameDataManager::PhoneShake},
                            Toggle{"Audio", "NoAudio", &GameDataManager::Audio}}) {
        SCOPED_TRACE(t.off);
        ASSERT_TRUE(Click(t.off));
        Frames(2);
        EXPECT_FALSE((data().*t.setting)());
        // The other face stands where the pressed one stood, and turns it back on.
        ASSERT_TRUE(Click(t.on));
        Frames(2);
        EXPECT_TRUE((data().*t.setting)());
    }
}

TEST_F(Flow, ATapWithinOneFrameOnTheResumePromptIsNoShot) {
    // A touch screen can deliver a tap's down and up in one frame: the button takes it, and
    // the board, playable again once the prompt closes, must not take it as a shot.
    LeaveAGame(0, 3);
    ASSERT_TRUE(Shown(EUIWindow::Pop));
    Seconds(1);
    eng::Vec2 screen;
    ASSERT_TRUE(eng::FindShownButton(engine().scene(), "PopContinue", screen));
    backend().Press(screen);
    backend().Release(screen);
    Frames(1);
    Seconds(3);
    EXPECT_EQ(State(), GameState::StartWait);
    EXPECT_EQ(Board(), (Columns{{0, {64, 8}}, {1, {}}, {2, {}}, {3, {16}}, {4, {}}}));
}

INSTANTIATE_TEST_SUITE_P(Flow, Prompt,
                         ::testing::Values(PromptCase{"ClassicHome", 0, "PopHome"},
                                           PromptCase{"ClassicContinue", 0, "PopContinue"},
                                           PromptCase{"ClassicNewGame", 0, "PopNewGame"},
                                           PromptCase{"LevelHome", 2, "PopHome"},
                                           PromptCase{"LevelContinue", 2, "PopContinue"},
                                           PromptCase{"LevelNewGame", 2, "PopNewGame"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LifecycleCase {
    const char* name;
    GameState state;
    bool kept;  // the game is stored to be resumed
};

class Lifecycle : public Flow, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, PauseAndQuitSaveAsThePlayStateSays) {
    const LifecycleCase& c = GetParam();
    StartClassic();
    Shoot(0, 8);
    Shoot(3, 16);
    play().ChangeState(c.state);
    backend().SendAppEvent(eng::AppEvent::Paused);
    Frames(1);
    EXPECT_EQ(prefs().GetInt("BRICKCOUNT", -1), c.kept ? 2 : 0) << c.name;
    EXPECT_EQ(prefs().HasKey("0"), c.kept) << c.name;
    play().ChangeState(c.state);
    backend().SendAppEvent(eng::AppEvent::Quit);
    Frames(1);
    EXPECT_EQ(prefs().GetInt("BRICKCOUNT", -1), c.kept ? 2 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Flow, Lifecycle,
                         ::testing::Values(LifecycleCase{"Handle", GameState::Handle, true},
                                           LifecycleCase{"StartWait", GameState::StartWait, true},
                                           LifecycleCase{"Pause", GameState::Pause, true},
                                           LifecycleCase{"Tween", GameState::Tween, true},
                                           LifecycleCase{"ContinueWait", GameState::ContinueWait,
                                                         false},
                                           LifecycleCase{"GameOver", GameState::GameOver, false},
                                           LifecycleCase{"None", GameState::None, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirstLaunch, AnAppPauseDuringTheLoadingScreenSavesNothing) {
    Frames(10);
    backend().SendAppEvent(eng::AppEvent::Paused);
    Frames(1);
    EXPECT_FALSE(prefs().HasKey("BRICKCOUNT"));
    EXPECT_FALSE(prefs().HasKey("NORMALMAXGAMETIMES"));
}

TEST_F(Flow, TheSystemPromptGrowsHoldsAndGoes) {
    ui().SystemTips(ESystemTipType::SkinNotEnough);
    eng::Node* prompt = ui().m_systemPrompt;
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_EQ(ui().PromptText(), Localization::instance()->GetLable("GOLDNOTENOUGH", 0));
    EXPECT_EQ(prompt->size().y, 150);
    Seconds(0.2f);
    EXPECT_GT(prompt->localScale().x, 0.1f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(prompt->localScale().x, 1);  // grown after 0.4 s
    Seconds(0.7f);
    EXPECT_FLOAT_EQ(prompt->localScale().x, 1);  // held for a second
    Seconds(0.7f);
    EXPECT_FALSE(prompt->activeSelf());  // gone after about 1.8 s
    // A prompt while one shows starts again.
    ui().SystemTips(ESystemTipType::LevelUnlockNotEnough);
    Seconds(1);
    ui().SystemTips(ESystemTipType::LevelUnlockNotEnough);
    Seconds(1.5f);
    EXPECT_TRUE(prompt->activeSelf());
    EXPECT_EQ(prompt->size().y, 200);
}

TEST_F(Flow, CoinCountUpSteps) {
    ASSERT_TRUE(Shown(EUIWindow::Home));
    auto* label = ui().m_Home->MoneyText;
    ASSERT_EQ(label->text(), "0");
    data().AddMoney(150);
    ui().ShowGameOverMoneyAnim();
    std::vector<int> shown;
    for (int i = 0; i < 40 && ui().m_isNumAnim; ++i) {
        Frames(1);
        shown.push_back(std::stoi(label->text()));
    }
    EXPECT_FALSE(ui().m_isNumAnim);
    // Steps of 7 (150 / 20), one a frame; the 22nd shows 154, then the balance.
    ASSERT_EQ(shown.size(), 22u);
    EXPECT_EQ(shown[0], 14);  // the first step shows before the first wait ends
    EXPECT_EQ(shown[20], 154);
    EXPECT_EQ(shown.back(), 150);

    // A tap ends a count-up at once.
    data().AddMoney(1000);
    ui().ShowGameOverMoneyAnim();
    Frames(3);
    ASSERT_TRUE(ui().m_isNumAnim);
    backend().Press({320, 900});
    Frames(1);
    EXPECT_FALSE(ui().m_isNumAnim);
    EXPECT_EQ(label->text(), "1150");
    backend().Release({320, 900});
    Frames(1);
}

TEST_F(Flow, CloseEverythingRunsItsCallbackOncePerPanelAndLeavesTheMessageBox) {
    ASSERT_TRUE(Shown(EUIWindow::Home));
    ui().OpenPurchasePanel(nullptr, 0);
    Seconds(0.5f);
    int calls = 0;
    ui().CloseCurrentPanel([&] { ++calls; }, 0);
    Seconds(0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ui().UIState());

    ui().OpenMessageBox(EMessageType::Help);
    Seconds(0.5f);
    calls = 0;
    ui().CloseCurrentPanel([&] { ++calls; }, 0);
    Seconds(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(Shown(EUIWindow::MessageBox));
    EXPECT_FALSE(ui().IsUIState(EUIWindow::GamePoster));
}

TEST_F(Flow, EveryPanelLayoutBindsEveryElementItsPanelNames) {
    // Most panels are built when first needed: build them all to check every layout.
    ui().BuildAllPanels();
    EXPECT_EQ(ui().missingElements(), std::vector<std::string>{});
    for (size_t w = 0; w < 16; ++w)
        EXPECT_NE(ui().Panel(static_cast<EUIWindow>(w)), nullptr)
            << kEUIWindowNames.Name(static_cast<EUIWindow>(w));
    for (const std::string& line : warnings)
        EXPECT_EQ(line.find("no element"), std::string::npos) << line;
}

}  // namespace
