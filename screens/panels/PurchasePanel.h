#pragma once
// The coin panel: the balance and a video that pays coins, at most ten a day.
#include "engine/Math.h"
#include "screens/GameShow.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class PurchasePanel : public GameShow {
public:
    static constexpr int MaxWatchTimes = 10;

    void Bind(eng::Binder& b) override;
    void Refresh() override;
    // World position of the coin icon: where coin flights land while the panel is shown.
    eng::Vec3 GetCoinPos() const;
    void SetTextColor(eng::Color nameColor, eng::Color btnColor, eng::Color numColor,
                      eng::Color videoColor);

    void OnClickWatchVedio();
    void OnClickClose();

    eng::Text* MoneyText = nullptr;
    eng::Node* m_Coin = nullptr;
    eng::Button* m_Watch = nullptr;
    eng::Text* m_WatchNum = nullptr;
    eng::Text* m_HeadText = nullptr;
    eng::Text* m_VideoText = nullptr;
};
