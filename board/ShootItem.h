#pragma once
// Record of the item table "Item". The game defines the table but does not load it.
#include "core/DataJsonBase.h"
#include "core/JsonFields.h"

enum class ItemType : int {
    start = 1,
    game = 2,
};

enum class ItemFunc : int {
    slow = 1,
    add = 2,
    distance = 3,
    stop = 4,
    horizontal = 5,
    one = 6,
};

struct ShootItem {
    int key = 0;
    ItemType Position = ItemType::start;
    ItemFunc Effectdetail = ItemFunc::slow;
    float value = 0;
    int Price = 0;
};
PLK_JSON_RECORD(ShootItem, key, Position, Effectdetail, value, Price)

using ShootItemJson = DataJsonBase<ShootItem>;
