#pragma once
// STAND-IN for the ad bridge until the ads are built: it behaves as a development host with
// no ad network. No full-screen ad ever becomes due (the callbacks of the placements never
// run), a rewarded video is always there and counts as watched to the end, delivered on the
// next frame as an ads service would; the share and the store page go to the platform, the
// leaderboard hooks only write their log line.
#include <functional>
#include <string_view>

#include "core/MonoSingleton.h"
#include "engine/Routine.h"

class GAEvent : public Toolkit::MonoSingleton<GAEvent> {
public:
    enum class EAdName : int {
        unknow = 0,
        open = 1,
        resume = 2,
        pause = 3,
        end = 4,
        test = 5,
        overVideo = 6,
        doubleVideo = 7,
    };
    using Action = std::function<void()>;
    // The game's page in the app store (the share's link and the rating's destination).
    static constexpr std::string_view kStorePage =
        "https://play.google.com/store/apps/details?id=com.plinkoro.game";

    void ShowOpenAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::open, action, gaevent);
    }
    void ShowResumeAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::resume, action, gaevent);
    }
    void ShowPauseAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::pause, action, gaevent);
    }
    void ShowBigEndAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::end, action, gaevent);
    }
    // Starts waiting for a full-screen ad of the placement (none comes here).
    void FetchAndShowBigAD(EAdName ADType, Action action, Action gaevent);
    bool FetchBigAd(EAdName) const { return false; }
    void StopFetchAd();
    void ShowBigAd(EAdName ad);
    void OnBigAdCloseCallBack();
    void ResetTimer() {}
    // Whether a rewarded video is loaded; a development host always has one (a test can say
    // otherwise).
    bool FetchVideo() const { return m_VideoReady; }
    void ShowVideo();
    void OnRewardedVideoFinishCallBack();
    void OnRewardedVideoFailCallBack();
    void Share(int score);
    void OpenUrl();
    void SubmitScore(int score);
    void ShowGameCenter();

    bool m_VideoReady = true;
    bool m_FetchAd = false;
    EAdName m_adName = EAdName::unknow;
    // How many rewarded videos were asked for.
    int m_VideosShown = 0;

private:
    void RouteVideo(bool rewarded);
};
