#pragma once
// Floats "+N" coin texts: the coins a game earned, and the coin total on the home panel or
// elsewhere. A float waits a moment, then glides along its path while it fades in, and
// fades out again. The texts and their paths are in layouts/Effects (each text's parent
// holds the colour it takes); the home path is fixed.
#include <functional>

#include "core/MonoSingleton.h"
#include "engine/Ease.h"
#include "engine/Math.h"

namespace eng {
class Text;
}

class MoneyAnimManager : public Toolkit::MonoSingleton<MoneyAnimManager> {
public:
    // The three texts; m_Money and m_GetMoney are hidden, and the paths the layout gives
    // them ("data": {"float": {"from": [x, y], "to": [x, y]}}) are read.
    void Bind(eng::Text* getMoney, eng::Text* money, eng::Text* homeMoney);

    // "+num" floats for the game's coins and for the total.
    void ShowDoubleMoney(int num);
    // "+num" floats at the home panel's total while it is open, else at the total.
    void ShowAddMoney(int num);

    float Duration = 1;
    static inline float DelayShowTime = 1;
    eng::Vec3 startPos, endPos;
    eng::Vec3 allStartPos, allEndPos;
    eng::Vec3 homeStartPos{-220, 0, 0}, homeEndPos{-180, 0, 0};
    eng::Ease inEase = eng::Ease::OutQuart;
    eng::Ease outEase = eng::Ease::InQuart;
    eng::Text* m_GetMoney = nullptr;
    eng::Text* m_Money = nullptr;
    eng::Text* m_HomeMoney = nullptr;
    // Whether the home panel is open: the screens are above this layer, so the scene set-up
    // tells it.
    std::function<bool()> m_HomeShown;

    // Registered by the first access, not at creation: the hook leaves out the base's
    // registration.
    void Awake() override {}

private:
    void ShowMoney(eng::Text* text, eng::Vec3 start, eng::Vec3 end);
};
