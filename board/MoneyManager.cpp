/*
 * Shows, slides and hides the board's one coin picture and remembers which slot it belongs to. The
 * picture may be found late or not at all, so the state and slot are recorded even without one.
 */
#include "board/MoneyManager.h"

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "save/PlayLink.h"

void MoneyManager::Awake() {
    MonoSingleton::Awake();
    m_State = false;
    if (m_Money) m_Money->SetActive(false);
}

eng::Node* MoneyManager::CoinNode() {
    if (!m_Money) SetCoinNode(eng::Current().scene().root().FindDeep(kCoinNodeName));
    return m_Money;
}

void MoneyManager::SetCoinNode(eng::Node* coin) {
    m_Money = coin;
    // The lookup inside Show comes after m_State is set, so a coin found there is not hidden
    // again.
    if (m_Money && !m_State) m_Money->SetActive(false);
}

void MoneyManager::Show(int array, int index) {
    m_Array = array;
    m_Index = index;
    m_State = true;
    if (eng::Node* coin = CoinNode()) {
        eng::Current().tweens().Kill(coin);
        m_Tween = false;
        coin->SetLocalPosition(play_link::BrickMapPos(array, index));
        coin->SetActive(true);
    }
}

void MoneyManager::MoveTarget(int array, int index) {
    // The slot changes at once, so during the move Array() and Index() already name the target.
    m_Array = array;
    m_Index = index;
    eng::Node* coin = CoinNode();
    if (!coin) return;
    m_Tween = true;
    eng::Current()
        .tweens()
        .MoveLocal(coin, play_link::BrickMapPos(array, index), m_Time)
        .OnComplete([this] { m_Tween = false; });
}

void MoneyManager::Hide() {
    m_State = false;
    if (eng::Node* coin = CoinNode()) {
        // A move still under way must not carry the coin anywhere once it is gone.
        eng::Current().tweens().Kill(coin);
        coin->SetActive(false);
    }
    m_Tween = false;
}
