#pragma once
// The video wait: opened when the player asks for the coin video and none is ready. A wheel
// turns while the video is asked for again; the close button shows after three seconds. In
// its other mode it says that there is no video to watch now.
#include "engine/Ease.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "screens/GameShow.h"

namespace eng {
class Text;
}

class GameOverWatch : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    // state true: wait for a video; false: there is none.
    void ShowFetch(bool state, Callback callBack, float dealy, Callback closeCall);
    void Close(Callback callBack, float dealy) override;

    void OnClickCloseWatch();
    void OnClickFetchVideo();
    bool WatchState() const { return m_WatchState; }

    eng::Node* m_close = nullptr;
    eng::Text* m_fetchTip = nullptr;  // its first child is a small icon
    eng::Node* m_loading = nullptr;
    eng::Node* m_chrysanthemum = nullptr;
    eng::TweenRef loadingTweener;
    eng::Ease ease = eng::Ease::Linear;
    bool m_bfetch = false;
    Callback m_CloseCall;

private:
    void StartWheel();
    void StartFetch();
    eng::Routine showCloseBtn();
    eng::Routine fetchVideo();
    bool m_WatchState = false;
    eng::RoutineId m_ShowClose = 0;
    eng::RoutineId m_Fetch = 0;
};
