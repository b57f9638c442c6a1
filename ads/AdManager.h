#pragma once
// The one front of the ad driver: the ads service through `Admob` and, when the first has
// no rewarded video, the second video service through `VideoAds`. With no ads service (the
// ad network switched off) it behaves as a development host: a full-screen request is
// answered at once, a rewarded video is always there and counts as watched at once, and no
// ad ever shows.
#include <functional>
#include <memory>
#include <string>

#include "ads/AdmobManager.h"
#include "ads/ApiInfor.h"
#include "ads/VideoAdsManager.h"
#include "engine/AdsService.h"
#include "engine/Component.h"

class AdManager : public eng::Component {
public:
    using Action = std::function<void()>;

    // The instance; null before one was attached.
    static AdManager* Instance() { return s_Instance; }

    // Before InitAds: the services to drive (both null: the ad network is off).
    void SetServices(eng::AdsService* ads, eng::VideoAdsService* video);
    void InitAds();

    void ShowFull(Action onClosed);
    bool IsRewardLoaded();
    void ShowReward(std::function<void(bool)> onClosed);
    bool IsInterLoaded() const;
    void ShowBanner();
    void HideBanner();
    void ApiDebug(const std::string& content) const;
    bool IsEditor() const { return m_Ads == nullptr; }

    void Awake() override;
    void OnDestroy() override;

    bool IsEnableDebug = false;
    ::ApiInfor AndroidApiInfor;
    ::ApiInfor IosApiInfor;
    ::ApiInfor ApiInfor;
    std::unique_ptr<AdmobManager> Admob;
    std::unique_ptr<VideoAdsManager> VideoAds;
    static inline bool IsBannerShowing = true;

private:
    static inline AdManager* s_Instance = nullptr;
    bool m_Duplicate = false;
    eng::AdsService* m_Ads = nullptr;
    eng::VideoAdsService* m_Video = nullptr;
};
