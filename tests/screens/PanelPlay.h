#pragma once
// The game played through its panels: buttons are pressed by name as a player presses them
// (a shown, interactable button, through its own click), and the end of a game is reached by
// shooting the board over the fail line.
#include <functional>
#include <set>
#include <string>

#include "engine/Button.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "tests/support/GameFixture.h"

class PanelPlay : public GameFixture {
protected:
    explicit PanelPlay(Store store = Store::Memory) : GameFixture(store) {}
    void Arrange(eng::PrefStore& p) override { StillBoard(p); }

    // A shown node of this name anywhere on screen.
    eng::Node* Find(const std::string& name) {
        eng::Node* found = nullptr;
        eng::Scene::Visit(engine().scene().root(), [&](eng::Node& n) {
            if (found || !n.activeInHierarchy()) return false;
            if (n.name() == name) found = &n;
            return !found;
        });
        return found;
    }
    bool Showing(const std::string& name) { return Find(name) != nullptr; }
    // Presses the shown, interactable button of this name; false if there is none.
    bool Click(const std::string& name) {
        eng::Node* n = Find(name);
        auto* b = n ? n->GetComponent<eng::Button>() : nullptr;
        if (!b || !b->interactable()) return false;
        b->Click();
        Frames(1);
        return true;
    }
    // The text of the element `name` of a panel, shown or not.
    std::string TextOf(const std::string& panel, const std::string& name) {
        eng::Node* root = engine().scene().root().FindDeep(panel);
        eng::Node* n = root ? root->FindDeep(name) : nullptr;
        auto* t = n ? n->GetComponent<eng::Text>() : nullptr;
        return t ? t->text() : "<no text " + panel + "/" + name + ">";
    }

    void Run(float seconds) { Frames(static_cast<int>(seconds * 30)); }
    void SettlePanels() {
        for (int i = 0; i < 120 && AnyPanelMoving(); ++i) Frames(1);
    }
    void SettleUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) Frames(1);
        EXPECT_TRUE(done());
    }
    // After a continue: until the board takes shots again.
    void RunUntilPlay() {
        SettleUntil([&] {
            return !ui().UIState() && !AnyPanelMoving() &&
                   (State() == GameState::Handle || State() == GameState::StartWait);
        });
    }

    // A classic game whose next shot crosses the fail line; runs until the offer is still.
    void Lose(bool freshBoard = true) {
        if (freshBoard) {
            StoreBoard({{0, {2, 4, 8, 16, 32, 64, 128}}});
            StartClassic();
        }
        Shoot(0, 1024);
        SettleUntil(
            [&] { return ui().IsUIState(EUIWindow::Continue) || State() == GameState::GameOver; });
        SettlePanels();
    }
    // Fills column 0 again, two numbers in turn so that nothing merges, until the game stops.
    void LoseAgain() {
        for (int i = 0; i < 20 && (State() == GameState::Handle || State() == GameState::StartWait);
             ++i) {
            const auto col = Column(0);
            Shoot(0, !col.empty() && col.back() == 2 ? 4 : 2);
        }
        SettleUntil(
            [&] { return State() == GameState::ContinueWait || State() == GameState::GameOver; });
    }
    // Level 1 of the tests' table asks for one 64 made by a merge; column 4 holds a 32.
    void WinLevel() { Shoot(4, 32); }
};
