/*
 * Fades the wait panel in and out and runs two routines beside it: one brings back the close
 * button, the other asks for the video. ShowFetch sets up either mode, and a watch tap can turn
 * the no-video mode into the waiting one through StartFetch. A routine id is 0 while nothing is
 * pending, which tells Close what it still has to stop before the fade out. The caller's close
 * callback is kept from ShowFetch until that fade ends.
 */
#include "screens/panels/GameOverWatch.h"

#include "ads/GAEvent.h"
#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Text.h"
#include "flow/GameManager.h"
#include "localization/Localization.h"
#include "screens/PanelButtons.h"

void GameOverWatch::Bind(eng::Binder& b) {
    b(m_close, "CloseButton")(m_fetchTip, "FetchTip")(m_loading, "NoVideo");
    b(m_chrysanthemum, "Wheel");
    panel::OnClick(b, "CloseButton", [this] { OnClickCloseWatch(); });
    panel::OnClick(b, "WatchButton", [this] { OnClickFetchVideo(); });
}

void GameOverWatch::ShowFetch(bool state, Callback callBack, float dealy, Callback closeCall) {
    Refresh();
    m_Dealy = dealy;
    FadeIn(std::move(callBack));
    eng::RoutineRunner& routines = eng::Current().routines();
    if (m_close) m_close->SetActive(false);
    // A close timer left from an earlier opening is stopped, or it would show the button before
    // this opening's three seconds are over.
    if (m_ShowClose != 0) routines.Stop(m_ShowClose);
    m_ShowClose = routines.Start(showCloseBtn(), this);
    m_CloseCall = std::move(closeCall);
    m_WatchState = state;
    eng::Node* icon = m_fetchTip ? m_fetchTip->node()->child(0) : nullptr;
    if (state) {
        StartFetch();
        return;
    }
    if (m_chrysanthemum) m_chrysanthemum->SetActive(false);
    if (m_loading) m_loading->SetActive(true);
    if (m_fetchTip) m_fetchTip->SetText(Localization::instance()->GetLable("WATCHEARNNOCOIN", 0));
    if (icon) {
        icon->SetActive(true);
        // A prefix test, so "zh-CN" matches as well as plain "zh".
        const bool chinese = eng::Current().platform().SystemLanguage().rfind("zh", 0) == 0;
        icon->SetLocalPosition(chinese ? eng::Vec3{154, 0, 0} : eng::Vec3{53.7f, -16.5f, 0});
    }
}

void GameOverWatch::StartWheel() {
    if (!m_chrysanthemum) return;
    loadingTweener.Kill();
    m_chrysanthemum->SetActive(true);
    m_chrysanthemum->SetRotation(0);
    // One full turn in two seconds, repeated without end; each lap ends at the angle where the
    // next begins. It runs until Close or the next StartWheel kills it.
    loadingTweener = eng::Current()
                         .tweens()
                         .Rotate(m_chrysanthemum, -360, 2, eng::RotateMode::Beyond360)
                         .SetEase(ease)
                         .SetLoops(-1);
}

void GameOverWatch::StartFetch() {
    StartWheel();
    if (m_loading) m_loading->SetActive(false);
    if (m_fetchTip) {
        m_fetchTip->SetText(Localization::instance()->GetLable("WATCHTIP", 0));
        if (eng::Node* icon = m_fetchTip->node()->child(0)) icon->SetActive(false);
    }
    m_bfetch = true;
    eng::RoutineRunner& routines = eng::Current().routines();
    if (m_Fetch != 0) routines.Stop(m_Fetch);
    m_Fetch = routines.Start(fetchVideo(), this);
}

eng::Routine GameOverWatch::showCloseBtn() {
    co_await eng::WaitSeconds{3};
    m_ShowClose = 0;
    if (m_close) m_close->SetActive(true);
}

eng::Routine GameOverWatch::fetchVideo() {
    if (!(m_bfetch && GAEvent::Instance()->FetchVideo())) co_await eng::WaitFrame{};
    // Cleared before ShowVideo: a Close reached from there finds no id and does not stop the
    // routine it is running inside.
    m_Fetch = 0;
    m_bfetch = false;
    GameManager::Instance()->ShowVideo(GameManager::EAdName::overVideo);
}

void GameOverWatch::Close(Callback callBack, float dealy) {
    loadingTweener.Kill();
    eng::RoutineRunner& routines = eng::Current().routines();
    if (m_ShowClose != 0) routines.Stop(m_ShowClose);
    if (m_Fetch != 0) routines.Stop(m_Fetch);
    m_ShowClose = m_Fetch = 0;
    m_bfetch = false;
    m_Dealy = dealy;
    // Moved out and emptied first, so a second Close cannot run the same callback again.
    Callback closeCall = std::move(m_CloseCall);
    m_CloseCall = nullptr;
    FadeOut([callBack = std::move(callBack), closeCall = std::move(closeCall)] {
        if (callBack) callBack();
        if (closeCall) closeCall();
    });
}

void GameOverWatch::OnClickCloseWatch() {
    if (!Tweener()) Close(nullptr, 0);
}

// WatchState() keeps reporting the mode given to ShowFetch, even when this tap starts a wait.
void GameOverWatch::OnClickFetchVideo() {
    if (Tweener()) return;
    if (GAEvent::Instance()->FetchVideo()) {
        GameManager::Instance()->ShowVideo(GameManager::EAdName::overVideo);
        return;
    }
    StartFetch();
}
