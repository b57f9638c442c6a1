/*
 * Turns an item button's id into one of three items held as members, so m_CurItem only points at
 * them and owns nothing. Items 1 and 2 act within OnclickItem, while item 3 raises m_IsUseState
 * and waits for UseItemUpdate, which uses it once and lowers the flag.
 */
#include "board/ItemManager.h"

#include "save/GameDataManager.h"
#include "save/PlayLink.h"

void AddTimeItem::ItemFunction() {
    play_link::AddGameTime(AddSecond);
}

void MoveStopItem::ItemFunction() {
    GameDataManager* data = GameDataManager::Instance();
    // Read before the speed is zeroed, or the old value would be lost.
    m_oldSpped = data->DownSpeed();
    data->SetDownSpeedZero();
}

ItemManager::ItemManager() {
    m_AddTimeItem.m_ItemID = 1;
    m_MoveStopItem.m_ItemID = 2;
    m_ExplosionOneItem.m_ItemID = 3;
}

void ItemManager::ClearData() {
    m_CurItem = nullptr;
    m_IsOpenBag = false;
    m_IsUseState = false;
}

void ItemManager::OnclickItem(int id) {
    switch (id) {
        case 1:
            m_CurItem = &m_AddTimeItem;
            m_CurItem->UseItem();
            break;
        case 2:
            m_CurItem = &m_MoveStopItem;
            m_CurItem->UseItem();
            break;
        case 3:
            m_CurItem = &m_ExplosionOneItem;
            m_IsUseState = true;
            break;
        default:
            m_CurItem = nullptr;
            break;
    }
}

void ItemManager::UseItemUpdate() {
    if (!m_IsUseState) return;
    if (m_CurItem) m_CurItem->UseItem();
    m_IsUseState = false;
}
