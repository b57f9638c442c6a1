/*
 * Puts the cover up for m_ShowTime, then takes it down with the caller's callback. Open and Close
 * pair the cover with disabling and enabling the board, if there is one.
 */
#include "screens/panels/LoadingPanel.h"

#include "board/GamePlayManager.h"
#include "engine/Engine.h"

namespace {

void FreezeBoard(bool frozen) {
    if (GamePlayManager::HasInstance()) GamePlayManager::Instance()->SetEnabled(!frozen);
}

}  // namespace

void LoadingPanel::Show(Callback callBack, float) {
    Open(nullptr, 0);
    eng::RoutineRunner& routines = eng::Current().routines();
    // Without this stop, the earlier wait would close the cover too soon and run its old callback.
    if (m_Timer != 0) routines.Stop(m_Timer);
    m_Timer = routines.After(
        m_ShowTime,
        [this, callBack = std::move(callBack)] {
            // Cleared before Close, so that a Show made from the callback doesn't try to stop a
            // wait that has already ended.
            m_Timer = 0;
            Close(callBack, 0);
        },
        this);
}

void LoadingPanel::Open(Callback callBack, float dealy) {
    GameShow::Open(std::move(callBack), dealy);
    FreezeBoard(true);
}

void LoadingPanel::Close(Callback callBack, float dealy) {
    GameShow::Close(std::move(callBack), dealy);
    FreezeBoard(false);
}
