/*
 * Routes ad requests to one of two drivers, or answers them itself when no ads service was given.
 * SetServices must come before InitAds, which builds the drivers from the stored pointers; until
 * then Admob and VideoAds are null and the methods take their null branches. A rewarded request
 * goes to Admob first and to VideoAds when Admob has nothing loaded.
 */
#include "ads/AdManager.h"

#include "core/DebugTool.h"
#include "core/ReadJson.h"
#include "engine/Engine.h"

const char* RatingName(MaxAdContentRating rating) {
    switch (rating) {
        case MaxAdContentRating::G:
            return "G";
        case MaxAdContentRating::PG:
            return "PG";
        case MaxAdContentRating::T:
            return "T";
        case MaxAdContentRating::MA:
            return "MA";
        case MaxAdContentRating::None:
            break;
    }
    return "";
}

void AdManager::Awake() {
    if (s_Instance && s_Instance != this) {
        // One driver a run: a second one would load and show every ad twice.
        m_Duplicate = true;
        SetEnabled(false);
        DebugTool::Warn("AdManager: a second instance does nothing");
        return;
    }
    s_Instance = this;
    // The flag is static and outlives an instance, so a new driver sets it afresh.
    IsBannerShowing = true;
}

void AdManager::OnDestroy() {
    if (m_Duplicate) return;
    // Callbacks queued for the next frame belong to this object; they are stopped before the
    // drivers they serve are destroyed.
    if (eng::Engine* e = eng::Engine::CurrentOrNull()) e->routines().StopAll(this);
    VideoAds.reset();
    Admob.reset();
    if (s_Instance == this) s_Instance = nullptr;
}

void AdManager::SetServices(eng::AdsService* ads, eng::VideoAdsService* video) {
    m_Ads = ads;
    m_Video = video;
}

void AdManager::InitAds() {
    if (m_Duplicate) return;
    if (auto file = ReadJson::GetT<ApiInforFile>("ApiInfor")) {
        IsEnableDebug = file->IsEnableDebug;
        AndroidApiInfor = file->Android;
        IosApiInfor = file->Ios;
    } else {
        DebugTool::Warn("ads configuration Json/ApiInfor missing: no ad is loaded");
    }
    ApiInfor = AndroidApiInfor;
    if (IsEditor()) return;
    // The driver gets closures in place of a pointer to this class. A zero delay owned by this
    // object is its next-frame step, which OnDestroy can stop.
    Admob = std::make_unique<AdmobManager>(
        *m_Ads, [this](Action f) { eng::Current().routines().After(0, std::move(f), this); },
        [this](const std::string& line) { ApiDebug(line); });
    Admob->InitAdmob(ApiInfor);
    if (!ApiInfor.VideoAdsId.empty() && m_Video) {
        VideoAds = std::make_unique<VideoAdsManager>(*m_Video);
        VideoAds->Init(ApiInfor.VideoAdsId);
    }
}

void AdManager::ShowFull(Action onClosed) {
    if (IsEditor() || !Admob) {
        if (onClosed) onClosed();
        return;
    }
    Admob->ShowInterstitial(std::move(onClosed));
}

bool AdManager::IsRewardLoaded() {
    // The question has a side effect further down: when nothing is loaded, Admob starts a load.
    if (IsEditor()) return true;
    if (!Admob) return false;
    if (Admob->IsRewardLoaded()) return true;
    return VideoAds && VideoAds->IsVideoAvailable();
}

void AdManager::ShowReward(std::function<void(bool)> onClosed) {
    if (IsEditor()) {
        if (onClosed) onClosed(true);
        return;
    }
    if (!Admob) return;
    if (Admob->IsRewardLoaded()) {
        Admob->ShowReward(std::move(onClosed));
    } else if (VideoAds && VideoAds->IsVideoAvailable()) {
        VideoAds->ShowRewardedAd(std::move(onClosed));
    }
}

bool AdManager::IsInterLoaded() const {
    return Admob && Admob->IsInterstitialLoaded();
}

void AdManager::ShowBanner() {
    // The wish is kept even without a driver, because a banner that loads later reads this flag to
    // decide whether to stay visible.
    IsBannerShowing = true;
    if (Admob) Admob->ShowBanner();
}

void AdManager::HideBanner() {
    IsBannerShowing = false;
    if (Admob) Admob->HideBanner();
}

void AdManager::ApiDebug(const std::string& content) const {
    if (IsEnableDebug) DebugTool::Log(content);
}
