#pragma once
// Drives the second rewarded-video service, used when the first has no video ready.
#include <functional>
#include <string>

#include "engine/AdsService.h"

class VideoAdsManager {
public:
    static constexpr const char* kPlacement = "rewardedVideo";

    explicit VideoAdsManager(eng::VideoAdsService& service) : service_(service) {}

    void Init(const std::string& id);
    bool IsRewardedAdReady() const;
    bool IsVideoAvailable() const;
    void ShowRewardedAd(std::function<void(bool)> onFinish);
    void HandleShowResult(eng::VideoShowResult result);

private:
    eng::VideoAdsService& service_;
    std::function<void(bool)> _onFinish;
};
