#pragma once
// The ads configuration of one platform: which formats to load at start, the ids of the
// ads services' units, the full-screen interval, the retries, and what every request carries.
// The values ship with the app (Json/ApiInfor); none are built in.
#include <string>
#include <vector>

#include "core/JsonFields.h"

enum class MaxAdContentRating : int { None = 0, G = 1, PG = 2, T = 3, MA = 4 };

struct ApiInfor {
    bool IsUseBanner = false;
    bool IsUseInterstitial = false;
    bool IsUseReward = false;
    std::string AppId;
    std::string BannerId;
    std::string InterstitialId;
    std::string RewardId;
    std::string VideoAdsId;
    int InterstitialInterval = 0;  // seconds between the starts of two full-screen ads
    int NumTryLoad = 0;            // immediate retries after failed loads of one format
    std::vector<std::string> TestDevices;
    std::vector<std::string> KeyWords;
    ::MaxAdContentRating MaxAdContentRating = ::MaxAdContentRating::None;
};
PLK_JSON_RECORD(ApiInfor, IsUseBanner, IsUseInterstitial, IsUseReward, AppId, BannerId,
                InterstitialId, RewardId, VideoAdsId, InterstitialInterval, NumTryLoad, TestDevices,
                KeyWords, MaxAdContentRating)

// "G", "PG", "T", "MA"; "" for None.
const char* RatingName(MaxAdContentRating rating);

// The file as shipped: one record per platform and the debug switch.
struct ApiInforFile {
    bool IsEnableDebug = false;
    ApiInfor Android;
    ApiInfor Ios;
};
PLK_JSON_RECORD(ApiInforFile, IsEnableDebug, Android, Ios)
