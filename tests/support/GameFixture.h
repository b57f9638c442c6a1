#pragma once
// A headless game for tests: a real engine with the headless backend, a real preference
// store, the game scene as the program builds it, games started as the game controller
// starts them, and play through scripted pointer input on the virtual clock at 30 frames per
// second.
//
//   class MyTest : public GameFixture {};
//   TEST_F(MyTest, Something) {
//       StoreBoard({{2, {8, 4}}});   // the board the next game restores
//       StartClassic();
//       Shoot(2, 4);                 // a 4 into column 2, played until the board is still
//       EXPECT_EQ(Column(2), (std::vector<int>{16}));
//   }
//
// By default the store is in memory and the board tests' small level table comes first.
// GameFixture(Store::File) plays on a store file in a temporary folder of the test's own
// with the shipped tables; Reopen() then commits, throws the engine away and builds a new
// one on the same file, which is what a new run of the program sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/GAEvent.h"
#include "ads/LocalAdNetwork.h"
#include "board/Brick.h"
#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/ItemManager.h"
#include "board/MoneyManager.h"
#include "board/Next.h"
#include "engine/Engine.h"
#include "engine/SceneQuery.h"
#include "flow/GameManager.h"
#include "flow/GameScene.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "fx/ShakeManager.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "screens/GameShow.h"
#include "screens/GameUIManager.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/PlayMoments.h"

class GameFixture : public ::testing::Test, protected test_support::HeadlessEngine {
protected:
    enum class Store { Memory, File };
    using Columns = std::map<int, std::vector<int>>;
    explicit GameFixture(Store store = Store::Memory) : store_(store) {}

    void SetUp() override { Launch(); }

    void TearDown() override {
        moments_.reset();
        Close();
    }

    // A run of the program: engine, store, scene, services. Nothing of an earlier run
    // survives but the store file, if StorePath names one.
    void Launch() override {
        moments_.reset();
        eng::EngineConfig config;
        config.seed = seed;
        config.resourceRoots = ResourceRoots();
        config.prefsPath = StorePath();
        config.platform = MakePlatform();
        Open(std::move(config));
        // The language service belongs to a run: the next one chooses its language afresh.
        Localization::DestroyInstance();
        handles_ = GameScene::Create(engine());
        moments_ = std::make_unique<test_support::PlayMoments>();
        if (LocalAdNetwork* net = LocalAdNetwork::Instance()) ArrangeAds(*net);
        Arrange(prefs());
        GameScene::StartUp(engine(), handles_);
        if (finishStartUp) FinishStartUp();
    }

    // The preference store: in memory, or the file of Store::File.
    virtual std::string StorePath() { return store_ == Store::File ? StoreFile() : ":memory:"; }
    // Null: the engine's own recording platform; with Store::File one that writes into the
    // test's folder.
    virtual std::unique_ptr<eng::Platform> MakePlatform() {
        if (store_ == Store::Memory) return nullptr;
        return std::make_unique<eng::RecordingPlatform>(Folder().path());
    }

    // Where resources are looked up: by default the board tests' small level table first,
    // then the shipped data and the generated pictures; with Store::File the engine's own
    // (the shipped tables, then the generated pictures). Override to choose others.
    virtual std::vector<std::filesystem::path> ResourceRoots() {
        if (store_ == Store::File) return {};
        return {std::filesystem::path(PLINKORO_SOURCE_DIR) / "tests/board/data", PLINKORO_DATA_DIR,
                PLINKORO_ASSET_DIR};
    }

    // Runs before the services set themselves up: write preference keys here to start from
    // a stored state (the saved state reads the store in its set-up).
    virtual void Arrange(eng::PrefStore&) {}
    // Before the ads start loading. By default the ad network is off: the driver is a
    // development host (no ad shows, every video counts as watched at once). Switch it on
    // and configure its formats here to play through the ads.
    virtual void ArrangeAds(LocalAdNetwork& net) { net.SetSwitch(false); }

    // For Arrange: the board does not sink by itself (classic and level games alike), so
    // push-backs can be checked to the unit.
    void StillBoard(eng::PrefStore& p) {
        p.SetFloat("DOWNSPEED", 0);
        GameDataManager::Instance()->m_DownSpeedDef = 0;
    }

    // --- services --------------------------------------------------------------------------
    GamePlayManager& play() { return *GamePlayManager::Instance(); }
    GameDataManager& data() { return *GameDataManager::Instance(); }
    GameLevelManger& levels() { return *GameLevelManger::Instance(); }
    GameUIManager& ui() { return *GameUIManager::Instance(); }
    GameManager& controller() { return *GameManager::Instance(); }
    AudioManager& audio() { return *AudioManager::Instance(); }
    EffectManager& effects() { return *EffectManager::Instance(); }
    ShakeManager& shake() { return *ShakeManager::Instance(); }
    MoneyManager& money() { return *MoneyManager::Instance(); }
    ItemManager& items() { return *ItemManager::Instance(); }
    GAEvent& adBridge() { return *GAEvent::Instance(); }
    LocalAdNetwork& adNetwork() { return *LocalAdNetwork::Instance(); }
    AdManager& adDriver() { return *AdManager::Instance(); }
    GameState State() { return play().State(); }
    // What the board has reported since the engine was opened.
    test_support::PlayMoments& moments() { return *moments_; }
    // How often the clip `clip` was played (the headless backend keeps what it was asked).
    int Played(const std::string& clip) {
        auto* rec = dynamic_cast<eng::RecordingAudio*>(&engine().audio());
        if (!rec || clip.empty()) return 0;
        return static_cast<int>(std::count_if(rec->played.begin(), rec->played.end(),
                                              [&](const auto& p) { return p.first == clip; }));
    }

    // --- games, started as the home panel's buttons start them -------------------------------
    // A classic game; `tutorialDone` false leaves the first-game tutorial to run.
    void StartClassic(bool tutorialDone = true) {
        if (tutorialDone && !data().Course()) data().CompleteCourse();
        StartPrepared(GameMode::Classic);
    }
    void StartHard() {
        if (!data().Course()) data().CompleteCourse();
        StartPrepared(GameMode::Hard);
    }
    // A game of `level`, as the level list starts it; `tutorialDone` false keeps the level
    // tutorial of levels 1, 3, 5.
    void StartLevel(int level, bool tutorialDone = true) {
        if (tutorialDone && data().LevelCourse() < level) {
            data().SelectLevel(level);
            data().SetLevelCourse();
        }
        data().GameModeInit(GameMode::Level);
        data().SelectLevel(level);
        levels().RefreshLevelData(level);
        data().InitCurLevelData();
        StartPrepared(GameMode::Level);
    }
    // The controller starts the game the saved state describes; runs until the panels have
    // closed and the board waits for its first shot (or for the tutorial's).
    void StartPrepared(GameMode mode) {
        // A game under way is left for home first, as a player would.
        if (!ui().UIState()) {
            ui().OpenHomePanel(nullptr, 0);
            for (int i = 0; i < 60 && AnyPanelMoving(); ++i) Frames(1);
        }
        controller().GameStart(static_cast<int>(mode));
        // A hard or level game first plays its mission banner.
        for (int i = 0; i < 200 && (State() == GameState::None || State() == GameState::LevelAnim);
             ++i)
            Frames(1);
        EXPECT_NE(State(), GameState::None) << "the game did not start";
    }
    // Runs start-up as a player sees it: the loading screen, then the home panel (or the
    // resume prompt) open and still.
    void FinishStartUp() {
        for (int i = 0; i < 300 && !controller().m_Resume; ++i) Frames(1);
        for (int i = 0; i < 60 && AnyPanelMoving(); ++i) Frames(1);
    }
    // Frames until the skins' bundles are in and applied: they are read on a worker in real
    // time, which the virtual clock can outrun (in a window they are in before home shows).
    bool UntilBundlesIn() {
        return StepUntil([] { return ConfigeManager::Instance()->success == 1; }, 600);
    }
    // The resume prompt's continue: the stored game goes on once the prompt has closed.
    void ResumeStoredGame() {
        EXPECT_TRUE(ui().IsUIState(EUIWindow::Pop)) << "no resume prompt";
        controller().PopContinueGame();
        for (int i = 0;
             i < 200 && (ui().UIState() || AnyPanelMoving() || State() == GameState::LevelAnim);
             ++i)
            Frames(1);
    }
    // Presses and releases the shown button named `name` through the pointer, as a player
    // would once its panel has come to rest. False when no such button shows.
    bool Click(const std::string& name) {
        for (int i = 0; i < 60 && AnyPanelMoving(); ++i) Frames(1);
        eng::Vec2 screen;
        if (!eng::FindShownButton(engine().scene(), name, screen)) return false;
        backend().Press(screen);
        Frames(1);
        backend().Release(screen);
        Frames(1);
        return true;
    }
    bool AnyPanelMoving() {
        for (int w = 0; w < 16; ++w)
            if (GameShow* p = ui().Built(static_cast<EUIWindow>(w)); p && p->Tweener()) return true;
        return false;
    }

    // A board the next set-up restores (as an interrupted game): column -> numbers, index 0
    // first, and how far it had sunk. In memory the running game reloads it; on a store file
    // a new run reads it, with the first-game tutorial done.
    void StoreBoard(const Columns& columns, float downValue = 0) {
        auto write = [&](eng::PrefStore& p) {
            int count = 0;
            for (int c = 0; c < 5; ++c) p.DeleteKey(std::to_string(c));
            for (const auto& [c, numbers] : columns) {
                p.SetString(std::to_string(c), GameDataManager::EncodeColumn(numbers));
                count += static_cast<int>(numbers.size());
            }
            p.SetInt("BRICKCOUNT", count);
            p.SetFloat("DOWNVALUE", downValue);
        };
        if (store_ == Store::Memory) {
            write(prefs());
            data().Load();
            return;
        }
        StoreThenReopen([&](eng::PrefStore& p) {
            write(p);
            p.SetInt("COURSE", 1);
        });
    }

    // The end of a game as the program ends it: the play service hands it to the controller.
    void EndGame() {
        play().StateToGameOver();
        controller().GameOver();
    }

    // --- pointer ---------------------------------------------------------------------------
    // Viewport coordinates: 0..1 across, 0 at the bottom.
    void Press(float vx, float vy) { backend().Press(Screen(vx, vy)); }
    void Move(float vx, float vy) { backend().Move(Screen(vx, vy)); }
    void Release(float vx, float vy) { backend().Release(Screen(vx, vy)); }
    static eng::Vec2 Screen(float vx, float vy) { return {vx * 640, vy * 1136}; }
    // The middle of a column, in viewport x.
    static float ColumnX(int column) { return (320.0f + (column - 2) * 105.0f) / 640.0f; }
    static constexpr float kAimY = 0.3f;

    // Aims at `column` and releases there (one frame each), without waiting.
    void Tap(int column) {
        Press(ColumnX(column), kAimY);
        Frames(1);
        Release(ColumnX(column), kAimY);
        Frames(1);
    }
    // A shot of the number on the next-brick display into `column`, played until the board
    // is still again. With `value` other than 0 the display is set to that number first.
    void Shoot(int column, int value = 0) {
        if (value != 0) play().NextDisplay()->Init(play().NextDisplay()->Index(), value);
        Tap(column);
        EXPECT_TRUE(Settle()) << "the board is still busy after a shot into column " << column;
    }
    // Runs frames while bricks move or merges resolve; false if still busy after the limit.
    bool Settle(int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            const GameState s = State();
            if (s != GameState::Tween && s != GameState::Check) return true;
            Frames(1);
        }
        return false;
    }

    // --- the board ------------------------------------------------------------------------
    std::vector<int> Column(int c) {
        std::vector<int> out;
        auto it = play().BricksDic().find(c);
        if (it != play().BricksDic().end())
            for (const Brick* b : it->second) out.push_back(b->m_Number);
        return out;
    }
    Columns Board() {
        Columns out;
        for (int c = 0; c < 5; ++c) out[c] = Column(c);
        return out;
    }

    uint64_t seed = 7;
    // Whether each run plays its loading screen through before the test goes on.
    bool finishStartUp = true;

private:
    Store store_;
    GameScene::Handles handles_;
    std::unique_ptr<test_support::PlayMoments> moments_;
};
