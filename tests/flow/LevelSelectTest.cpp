// The level list played through the pointer on the shipped table of 100 levels.
#include <cmath>

#include "engine/Button.h"
#include "engine/Focus.h"
#include "engine/Input.h"
#include "engine/OpacityGroup.h"
#include "engine/ScrollView.h"
#include "localization/Localization.h"
#include "screens/panels/CellObject.h"
#include "screens/panels/LevelSelectPanel.h"
#include "tests/support/GameFixture.h"

namespace {

class LevelSelectTest : public GameFixture {
protected:
    std::vector<std::filesystem::path> ResourceRoots() override {
        return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
    }
    void Arrange(eng::PrefStore& p) override {
        p.SetInt("COURSE", 1);
        p.SetInt("GAMELEVEL", 26);
        p.SetInt("C_HARDUNLOCK", 30);
        p.SetInt("LEVELCOURSE", 30);
    }
    LevelSelectPanel& list() { return *ui().m_levelSelect; }
    void OpenList() {
        ASSERT_TRUE(Click("LevelButton"));
        Settle();
        ASSERT_TRUE(ui().IsUIState(EUIWindow::LevelSelect));
    }
    void Settle() {
        for (int i = 0; i < 90; ++i) Frames(1);
    }
    // Screen point of a cell: the grid is 600 wide at x 20..620, its middle at y 628, cells
    // 112 apart across and 124 down.
    static eng::Vec2 CellAt(int col, int row) {
        return {320 + (col - 2) * 112.f, 628 - (row - 2) * 124.f};
    }
    // Drags from `from` by `dx` screen pixels in `steps` frames, then lets go.
    void Drag(eng::Vec2 from, float dx, int steps) {
        backend().Press(from);
        Frames(1);
        for (int i = 1; i <= steps; ++i) {
            backend().Move({from.x + dx * i / steps, from.y});
            Frames(1);
        }
        backend().Release({from.x + dx, from.y});
        Frames(1);
    }
    void TapAt(eng::Vec2 p) {
        backend().Press(p);
        Frames(1);
        backend().Release(p);
        Frames(1);
    }
    float Position() { return list().m_GridRoot->normalizedPosition(); }
};

TEST_F(LevelSelectTest, FourPagesOpenOnTheCurrentLevelsPage) {
    OpenList();
    EXPECT_EQ(list().PageCount(), 4);
    EXPECT_EQ(list().m_CellList.size(), 100u);
    EXPECT_EQ(list().listPageValue, (std::vector<float>{0, 1.f / 3, 2.f / 3, 1}));
    EXPECT_EQ(list().CurrentPage(), 1);  // level 26
    EXPECT_NEAR(Position(), 1.f / 3, 1e-4);
    EXPECT_FLOAT_EQ(list().m_nextBtn->node()->localPosition().x, 230);
    EXPECT_FLOAT_EQ(list().m_prevBtn->node()->localPosition().x, -230);
    EXPECT_TRUE(list().m_prevBtn->interactable());
    EXPECT_TRUE(list().m_nextBtn->interactable());
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(list().m_IndexList[i]->GetComponent<eng::OpacityGroup>()->alpha(),
                        i == 1 ? 1.f : 0.4f);
}

TEST_F(LevelSelectTest, DragsAndFlicksTurnAtMostOnePage) {
    OpenList();
    struct Case {
        const char* what;
        float dx;
        int steps;
        int page;  // from page 1 (index)
    };
    for (const Case c :
         {Case{"short drag back", -150, 10, 1}, Case{"drag left", -300, 10, 2},
          Case{"drag right", 300, 10, 0}, Case{"flick left", -260, 2, 2},
          Case{"drag across two pages", -1000, 20, 2}, Case{"flick right", 280, 1, 0}}) {
        // Back to page 1 with the page buttons first.
        while (list().CurrentPage() > 1) ASSERT_TRUE(Click("PrevPage"));
        while (list().CurrentPage() < 1) ASSERT_TRUE(Click("NextPage"));
        Settle();
        const int before = State() == GameState::None ? 0 : 1;
        // The drag starts on the playable level 15 (or 40): it must not start it.
        Drag(CellAt(4, 2), c.dx, c.steps);
        Settle();
        EXPECT_EQ(list().CurrentPage(), c.page) << c.what;
        EXPECT_NEAR(Position(), c.page / 3.f, 2e-3) << c.what;
        EXPECT_TRUE(ui().IsUIState(EUIWindow::LevelSelect)) << c.what;
        EXPECT_EQ(State() == GameState::None ? 0 : 1, before) << c.what;
    }
    // The ends hold: no page before the first.
    while (list().CurrentPage() > 0) ASSERT_TRUE(Click("PrevPage"));
    Settle();
    EXPECT_FALSE(list().m_prevBtn->interactable());
    Drag(CellAt(0, 2), 400, 10);
    Settle();
    EXPECT_EQ(list().CurrentPage(), 0);
    EXPECT_NEAR(Position(), 0, 1e-3);
}

TEST_F(LevelSelectTest, TheWheelTurnsPages) {
    OpenList();
    backend().Wheel({0, -1});
    Settle();
    EXPECT_EQ(list().CurrentPage(), 2);
    backend().Wheel({0, 1});
    Frames(1);
    backend().Wheel({0, 1});
    Settle();
    EXPECT_EQ(list().CurrentPage(), 0);
    EXPECT_NEAR(Position(), 0, 1e-3);
}

TEST_F(LevelSelectTest, ALockedLevelSaysSoAndAPlayableOneStarts) {
    OpenList();
    // Level 35 (page 2, 10th cell) is beyond level 30, the highest playable.
    TapAt(CellAt(4, 1));
    // The prompt is up for about 1.8 s (0.4 s in, 1 s held, 0.4 s out): look while it is.
    Frames(15);
    EXPECT_TRUE(ui().m_systemPrompt->activeInHierarchy());
    EXPECT_EQ(ui().PromptText(), Localization::instance()->GetLable("LEVELNOTENOUGH", 0));
    Settle();
    EXPECT_FALSE(ui().m_systemPrompt->activeInHierarchy());
    EXPECT_TRUE(ui().IsUIState(EUIWindow::LevelSelect));
    EXPECT_EQ(State(), GameState::None);
    EXPECT_EQ(data().GameLevel(), 26);

    // Level 28: the 3rd cell of the page.
    TapAt(CellAt(2, 0));
    for (int i = 0; i < 200 && State() == GameState::None; ++i) Frames(1);
    EXPECT_FALSE(ui().IsUIState(EUIWindow::LevelSelect));
    EXPECT_EQ(data().GameLevel(), 28);
    EXPECT_EQ(data().GameMode(), GameMode::Level);
    EXPECT_NE(State(), GameState::None);
}

TEST_F(LevelSelectTest, BackGoesHome) {
    OpenList();
    ASSERT_TRUE(Click("BackButton"));
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::LevelSelect));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
}

}  // namespace

namespace {

// A player who has won level 1 only: level 2 is the highest playable one.
class LevelSelectAfterLevelOne : public LevelSelectTest {
protected:
    void Arrange(eng::PrefStore& p) override {
        p.SetInt("COURSE", 1);
        p.SetInt("GAMELEVEL", 2);
        p.SetInt("C_HARDUNLOCK", 2);
        p.SetInt("LEVELCOURSE", 30);
    }
    bool Playable(int level) {
        const CellObject* c = list().m_CellList[static_cast<size_t>(level - 1)];
        return c->m_unlock && c->m_UnLock->activeSelf() && !c->m_Lock->activeSelf();
    }
};

TEST_F(LevelSelectAfterLevelOne, AWonLevelOpensTheNextCell) {
    OpenList();
    EXPECT_EQ(list().CurrentPage(), 0);
    EXPECT_TRUE(Playable(1));
    EXPECT_TRUE(Playable(2));
    EXPECT_FALSE(Playable(3));
    EXPECT_TRUE(list().m_CellList[1]->m_Current->activeSelf());  // level 2, the current one

    // Level 2 wants a 32 at the top of the fourth column.
    TapAt(CellAt(1, 0));
    for (int i = 0; i < 200 && State() != GameState::StartWait; ++i) Frames(1);
    ASSERT_EQ(data().GameLevel(), 2);
    Shoot(3, 32);
    ASSERT_TRUE(play().GameWin);
    for (int i = 0; i < 200 && !ui().IsUIState(EUIWindow::GameOver); ++i) Frames(1);
    ASSERT_TRUE(Click("HomeButton"));
    for (int i = 0; i < 90; ++i) Frames(1);
    OpenList();
    EXPECT_TRUE(Playable(3));
    EXPECT_FALSE(Playable(4));
    TapAt(CellAt(2, 0));
    for (int i = 0; i < 200 && State() == GameState::None; ++i) Frames(1);
    EXPECT_EQ(data().GameLevel(), 3);
    EXPECT_EQ(data().GameMode(), GameMode::Level);
}

}  // namespace

namespace {

// Level mode just unlocked, its tutorial not begun.
class LevelSelectFirstLevel : public LevelSelectTest {
protected:
    void Arrange(eng::PrefStore& p) override {
        p.SetInt("COURSE", 1);
        p.SetInt("C_HARDUNLOCK", 1);
    }
};

TEST_F(LevelSelectFirstLevel, LevelOneOpensWithTheMissionHelpThenItsTutorial) {
    OpenList();
    TapAt(CellAt(0, 0));
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_TRUE(ui().IsUIState(EUIWindow::MessageBox));
    EXPECT_FALSE(ui().IsUIState(EUIWindow::LevelSelect));
    EXPECT_EQ(State(), GameState::None);
    ASSERT_TRUE(Click("MessageBox/Box/CloseButton"));
    for (int i = 0; i < 200 && State() != GameState::LevelCourse; ++i) Frames(1);
    EXPECT_EQ(State(), GameState::LevelCourse);
    EXPECT_EQ(data().GameLevel(), 1);
}

}  // namespace

namespace {

TEST_F(LevelSelectTest, TheKeysFocusCellsOnTheirPageAndBackGoesHome) {
    OpenList();
    ASSERT_EQ(list().CurrentPage(), 1);
    // The first button of the list is level 1's cell: its page comes into view.
    backend().SendKey(eng::Key::Tab, true);
    Settle();
    ASSERT_NE(engine().focus().focused(), nullptr);
    EXPECT_EQ(list().CurrentPage(), 0);
    EXPECT_NEAR(Position(), 0, 1e-3);
    // The wheel may still turn away from the focused cell.
    backend().Wheel({0, -1});
    Settle();
    EXPECT_EQ(list().CurrentPage(), 1);
    backend().SendKey(eng::Key::Escape, true);
    Settle();
    EXPECT_FALSE(ui().IsUIState(EUIWindow::LevelSelect));
    EXPECT_TRUE(ui().IsUIState(EUIWindow::Home));
}

}  // namespace
