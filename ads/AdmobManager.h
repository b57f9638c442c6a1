#pragma once
// Drives the ads service: the bottom banner, full-screen ads and the shared rewarded video.
// It loads ahead of time, retries failed loads a configured number of times, keeps the
// minimum interval between the starts of two full-screen ads, and hands the end of a
// full-screen ad and the outcome of a rewarded video to the frame after the close.
#include <functional>
#include <memory>

#include "ads/ApiInfor.h"
#include "engine/AdsService.h"

class AdmobManager {
public:
    using Action = std::function<void()>;
    using Outcome = std::function<void(bool)>;
    // `nextFrame` runs a callback on the next frame (the facade's one-frame sequence);
    // `debug` writes a line of the debug log.
    AdmobManager(eng::AdsService& service, std::function<void(Action)> nextFrame,
                 std::function<void(const std::string&)> debug);

    void InitAdmob(const ApiInfor& infor);
    void RequestBanner();
    void RequestInterstitial();
    void RequestReward();
    eng::AdRequest GetAdRequest() const;

    bool IsBannerLoaded() const { return _isBannerLoaded; }
    void ShowBanner();
    void HideBanner();
    bool IsInterstitialLoaded() const;
    bool CanShowFull() const;
    void ShowInterstitial(Action onClosed);
    bool IsRewardLoaded();
    void ShowReward(Outcome onClose);

    // For the state line and tests: a load under way, per format.
    bool bannerRequesting() const { return _isBannerRequesting; }
    bool interstitialRequesting() const { return _isInterstitialAdRequesting; }
    bool rewardRequesting() const { return _isRewardRequesting; }
    bool rewardShowing() const { return _isRewardShowing; }
    bool rewardLoadedNow() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

private:
    enum class Format { Banner, Interstitial, Reward };
    void RetryAfterFailure(Format format);
    static double Now();

    eng::AdsService& service_;
    std::function<void(Action)> nextFrame_;
    std::function<void(const std::string&)> debug_;

    ApiInfor _apiInfor;
    std::unique_ptr<eng::BannerAd> _bannerView;
    bool _isBannerRequesting = false;
    bool _isBannerLoaded = false;
    int _countTryLoadBanner = 0;

    std::unique_ptr<eng::InterstitialAd> _interstitialAd;
    bool _isInterstitialAdRequesting = false;
    Action _onInterstitialClosed;
    int _countTryLoadInterstitial = 0;
    double _lastTimeShowInterstitial = 0;

    eng::RewardedVideoAd* rewardBasedVideo = nullptr;
    bool _isRewardRequesting = false;
    bool _isRewardShowing = false;
    bool _isInited = false;
    bool _isRewarded = false;
    Outcome _onRewardClosed;
    int _countTryLoadReward = 0;
};
