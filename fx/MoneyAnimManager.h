#pragma once
// STAND-IN for the floating coin texts until the effects are built: the amounts are only kept.
#include <vector>

#include "core/MonoSingleton.h"

class MoneyAnimManager : public Toolkit::MonoSingleton<MoneyAnimManager> {
public:
    void ShowDoubleMoney(int num) { m_Doubled.push_back(num); }
    void ShowAddMoney(int num) { m_Added.push_back(num); }

    // The amounts asked for, in order.
    std::vector<int> m_Doubled;
    std::vector<int> m_Added;

    // Registered by the first access, not at creation: the hook leaves out the base's
    // registration.
    void Awake() override {}
};
