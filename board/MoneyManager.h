#pragma once
// The coin that shows on the board after a run of merges. The play service decides when it
// is offered and detects the pick-up; this service shows it, moves it and hides it.
#include "core/MonoSingleton.h"
#include "engine/Node.h"

class MoneyManager : public Toolkit::MonoSingleton<MoneyManager> {
public:
    // Name of the coin picture in the board layout (a child of the board container).
    static constexpr std::string_view kCoinNodeName = "Money";

    void Awake() override;

    void Show(int array, int index);
    void MoveTarget(int array, int index);
    // The pick-up.
    void ShowTweener() { Hide(); }
    void Hide();

    int Array() const { return m_Array; }
    int Index() const { return m_Index; }
    bool State() const { return m_State; }
    bool Tween() const { return m_Tween; }

    // The coin picture; found in the scene by name when the layout has not handed it over.
    eng::Node* CoinNode();
    void SetCoinNode(eng::Node* coin);

    eng::Node* m_Money = nullptr;
    float m_Time = 1.f;
    int m_Array = 0;
    int m_Index = 0;
    bool m_State = false;
    bool m_Tween = false;
};
