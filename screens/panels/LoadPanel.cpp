/*
 * Runs the loading screen: Show starts a wait of ShowTime and keeps the closing callback, and
 * Update animates the dots and the bar until the wait is over and the bundles are in, then closes
 * the panel. m_Show holds the close back during the wait, and m_Closed turns later updates into
 * no-ops.
 */
#include "screens/panels/LoadPanel.h"

#include <algorithm>

#include "board/GamePlayManager.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"

void LoadPanel::Bind(eng::Binder& b) {
    b(m_Text, "LoadText")(m_BarFill, "BarFill");
}

void LoadPanel::Show(Callback openCallBack, Callback closeCallBack) {
    m_Show = true;
    // Starting at a full interval makes the first Update write the text at once.
    m_ShowTimer = ShowIntervale;
    m_closeCall = std::move(closeCallBack);
    GameShow::Show();
    // The node moves to where it already stands, so this tween serves purely as a timer.
    eng::Current()
        .tweens()
        .MoveLocal(node(), node()->localPosition(), ShowTime)
        .OnComplete([this, open = std::move(openCallBack)] {
            m_Show = false;
            if (open) open();
        });
}

void LoadPanel::Update(float dt) {
    if (m_Closed) return;
    if (!m_Show && ConfigeManager::Instance()->IsABComplete()) {
        if (GamePlayManager::HasInstance()) GamePlayManager::Instance()->RefreshMap();
        Close(m_closeCall, 0);
        m_Show = true;
        m_Closed = true;
        return;
    }
    m_Elapsed += dt;
    // Capped at full width: 1.5 s gives 0.5, and 4 s still gives 1.
    if (m_BarFill) m_BarFill->SetLocalScale(eng::Vec3{std::min(1.f, m_Elapsed / ShowTime), 1, 1});
    m_ShowTimer += dt;
    if (m_ShowTimer < ShowIntervale) return;
    static constexpr const char* kDots[] = {".", "..", "..."};
    if (m_Text) m_Text->SetText(Localization::instance()->GetLable("LOAD", 0) + kDots[m_count % 3]);
    ++m_count;
    m_ShowTimer = 0;
}
