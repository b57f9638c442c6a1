#pragma once
// The game's bridge to ads and the other outside services. It decides when a full-screen
// ad of a placement is due and waits until one has loaded; it starts rewarded videos and
// hands their outcome to the game controller; it shares a result, opens the store page,
// offers the leaderboard hooks and tells the local time.
#include <functional>
#include <string>

#include "core/JsonFields.h"
#include "core/MonoSingleton.h"
#include "engine/Platform.h"

// The app's own identity in the stores (Json/AppInfo).
struct AppInfo {
    std::string PackageId;
    std::string StorePage;
};
PLK_JSON_RECORD(AppInfo, PackageId, StorePage)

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

    void Init() override;
    void Awake() override;
    void Update(float dt) override;

    void ShowOpenAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::open, std::move(action), std::move(gaevent));
    }
    void ShowResumeAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::resume, std::move(action), std::move(gaevent));
    }
    void ShowPauseAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::pause, std::move(action), std::move(gaevent));
    }
    void ShowBigEndAd(Action action, Action gaevent) {
        FetchAndShowBigAD(EAdName::end, std::move(action), std::move(gaevent));
    }
    void FetchAndShowBigAD(EAdName ADType, Action action, Action gaevent);
    // A full-screen ad has loaded (whatever the placement).
    bool FetchBigAd(EAdName ad) const;
    void StopFetchAd();
    void ShowBigAd(EAdName ad);
    void OnBigAdCloseCallBack();
    void ResetTimer();
    bool FetchVideo() const;
    void ShowVideo();
    void OnRewardedVideoFinishCallBack();
    void OnRewardedVideoFailCallBack();
    // What the platform did with the share (a desktop has no share sheet).
    eng::ShareOutcome Share(int score);
    void OpenUrl();
    void SubmitScore(int score);
    void ShowGameCenter();
    eng::LocalDateTime GetUTC() const;
    // A rewarded video of ours is on screen still: its outcome will come when it closes.
    bool VideoOnScreen() const;

    const AppInfo& appInfo() const { return m_App; }

    eng::LocalDateTime m_PauseDate{1, 1, 1, 0, 0, 0, 1};
    float m_PauseInterval = 20;
    bool m_Pause = false;
    eng::LocalDateTime m_ResumeDate{1, 1, 1, 0, 0, 0, 1};
    float m_ResumeInterval = 15;
    bool m_Resume = false;
    Action m_ShowAdCallBack;
    Action m_GaEventCallBack;
    bool m_FetchAd = false;
    double m_StartFetchTime = 0;
    EAdName m_adName = EAdName::unknow;

private:
    void RouteVideo(bool rewarded);
    AppInfo m_App;
    bool m_AppRead = false;
};
