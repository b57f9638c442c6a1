#pragma once
// The board items: more play time, a 30-second stop of the sinking board, and an explosion
// item with no effect of its own (its use state is never entered by play).
#include "core/MonoSingleton.h"

class ItemBase {
public:
    virtual ~ItemBase() = default;
    virtual void ItemFunction() {}
    virtual void UseItem() {}
    int ItemID() const { return m_ItemID; }
    int Price() const { return m_Price; }

    int m_ItemID = 0;
    int m_Price = 0;
};

class AddTimeItem : public ItemBase {
public:
    static constexpr int AddSecond = 30;
    void ItemFunction() override;
    void UseItem() override {
        ItemFunction();
        ItemBase::UseItem();
    }
};

class MoveStopItem : public ItemBase {
public:
    static constexpr int StopSecond = 30;
    void ItemFunction() override;
    void UseItem() override { ItemFunction(); }

    float m_oldSpped = 0;
};

class ExplosionOneItem : public ItemBase {};

class ItemManager : public Toolkit::MonoSingleton<ItemManager> {
public:
    ItemManager();
    void Init() override { ClearData(); }
    void ClearData();

    // Entry of an item button: 1 add time, 2 stop, 3 explosion, anything else none.
    void OnclickItem(int id);
    // Every frame in the play state that uses an item.
    void UseItemUpdate();
    // The game shows no item bag of its own.
    void OnclickBag() {}
    void Open() {}
    void Close() {}

    ItemBase* CurItem() const { return m_CurItem; }
    bool IsUseState() const { return m_IsUseState; }

    AddTimeItem m_AddTimeItem;
    MoveStopItem m_MoveStopItem;
    ExplosionOneItem m_ExplosionOneItem;
    ItemBase* m_CurItem = nullptr;
    bool m_IsUseState = false;
    bool m_IsOpenBag = false;
};
