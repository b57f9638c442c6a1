#pragma once
// The loading screen: the first thing on screen at start-up, with a loading line whose dots
// step every 0.4 s. It stays at least 3 s and closes once the skin bundles are in.
#include <functional>

#include "screens/GameShow.h"

namespace eng {
class Text;
}

class LoadPanel : public GameShow {
public:
    static constexpr float ShowTime = 3.0f;
    static constexpr float ShowIntervale = 0.4f;

    void Bind(eng::Binder& b) override;
    void Show(Callback openCallBack, Callback closeCallBack);
    using GameShow::Show;
    void Update(float dt) override;

    eng::Text* m_Text = nullptr;
    eng::Node* m_BarFill = nullptr;  // the loading bar's fill, widened over ShowTime
    bool m_Show = false;
    int m_count = 0;
    float m_ShowTimer = 0;
    Callback m_closeCall;

private:
    bool m_Closed = false;
    float m_Elapsed = 0;
};
