/*
 * Runs the cycle of load, show, close and reload for three ad formats. Each Request method is
 * guarded by a flag that stays up until the loaded or failed event, so one load per format is
 * under way at a time. A failure goes to RetryAfterFailure, which calls the same Request method
 * again up to the configured limit. InitAdmob comes first, since the requests take their ids and
 * limits from the configuration it stores.
 */
#include "ads/AdmobManager.h"

#include "ads/AdManager.h"
#include "core/APIExtention.h"
#include "core/DebugTool.h"
#include "engine/Engine.h"

AdmobManager::AdmobManager(eng::AdsService& service, std::function<void(Action)> nextFrame,
                           std::function<void(const std::string&)> debug)
    : service_(service), nextFrame_(std::move(nextFrame)), debug_(std::move(debug)) {}

double AdmobManager::Now() {
    return eng::Current().time().time;
}

void AdmobManager::InitAdmob(const ApiInfor& infor) {
    // The ids are cleaned in this copy; the caller's record keeps its text.
    _apiInfor = infor;
    // Ids pasted from Windows files end in "\r": a service would not know the unit.
    for (std::string* id : {&_apiInfor.AppId, &_apiInfor.BannerId, &_apiInfor.InterstitialId,
                            &_apiInfor.RewardId, &_apiInfor.VideoAdsId})
        *id = APIExtention::CorrectString(*id);
    if (!_apiInfor.AppId.empty()) service_.Initialize(_apiInfor.AppId);
    if (_apiInfor.IsUseBanner) RequestBanner();
    if (_apiInfor.IsUseInterstitial) {
        RequestInterstitial();
        // The first full-screen ad may show at once.
        _lastTimeShowInterstitial = Now() - _apiInfor.InterstitialInterval;
    }
    if (_apiInfor.IsUseReward) RequestReward();
}

eng::AdRequest AdmobManager::GetAdRequest() const {
    // Built anew for each load. Empty devices and keywords are left out, and with rating None the
    // extra is not sent at all, rather than sent as an empty string.
    eng::AdRequestBuilder b;
    for (const std::string& d : _apiInfor.TestDevices)
        if (!d.empty()) b.AddTestDevice(d);
    for (const std::string& k : _apiInfor.KeyWords)
        if (!k.empty()) b.AddKeyword(k);
    if (_apiInfor.MaxAdContentRating != MaxAdContentRating::None)
        b.AddExtra("max_ad_content_rating", RatingName(_apiInfor.MaxAdContentRating));
    return b.Build();
}

// --- banner ------------------------------------------------------------------------------

void AdmobManager::RequestBanner() {
    if (_isBannerRequesting) return;
    debug_("BannerId:" + _apiInfor.BannerId);
    _isBannerRequesting = true;
    _isBannerLoaded = false;
    // The old banner goes before its replacement is made. The loaded flag is already down, so
    // ShowBanner cannot reach for a banner that is still loading.
    if (_bannerView) _bannerView->Destroy();
    _bannerView = service_.CreateBanner(_apiInfor.BannerId);
    // With no object there will be no event to lower the flag, so it is lowered here; otherwise
    // each later request would stop at the guard.
    if (!_bannerView) {
        _isBannerRequesting = false;
        return;
    }
    _bannerView->events.loaded = [this] {
        _isBannerRequesting = false;
        _isBannerLoaded = true;
        _countTryLoadBanner = 0;
        // HideBanner may have been called while the load was running, and a banner becomes visible
        // by itself once loaded.
        if (!AdManager::IsBannerShowing) _bannerView->Hide();
    };
    _bannerView->events.failedToLoad = [this](const std::string& message) {
        // Lowered before the retry, which would otherwise return at the guard of RequestBanner.
        // The retry comes last because it replaces the banner this event came from.
        _isBannerRequesting = false;
        _isBannerLoaded = false;
        debug_("banner failed: " + message);
        RetryAfterFailure(Format::Banner);
    };
    _bannerView->Load(GetAdRequest());
}

// With nothing loaded this asks for a banner, which then appears on its loaded event as long as
// IsBannerShowing is still true.
void AdmobManager::ShowBanner() {
    if (_isBannerLoaded && _bannerView)
        _bannerView->Show();
    else
        RequestBanner();
}

void AdmobManager::HideBanner() {
    if (_bannerView) _bannerView->Hide();
}

// --- full-screen ---------------------------------------------------------------------------

void AdmobManager::RequestInterstitial() {
    if (_isInterstitialAdRequesting) return;
    debug_("FullId:" + _apiInfor.InterstitialId);
    _isInterstitialAdRequesting = true;
    // A full-screen ad object serves one load: each request destroys the last one and attaches
    // handlers to a new one.
    if (_interstitialAd) _interstitialAd->Destroy();
    _interstitialAd = service_.CreateInterstitial(_apiInfor.InterstitialId);
    if (!_interstitialAd) {
        _isInterstitialAdRequesting = false;
        return;
    }
    _interstitialAd->events.loaded = [this] {
        _isInterstitialAdRequesting = false;
        // A success ends the run of failures, so the next run has its full number of retries
        // again.
        _countTryLoadInterstitial = 0;
    };
    _interstitialAd->events.failedToLoad = [this](const std::string& message) {
        _isInterstitialAdRequesting = false;
        DebugTool::Log("interstitial failed: " + message);
        RetryAfterFailure(Format::Interstitial);
    };
    _interstitialAd->events.closed = [this] {
        // The closed ad object is replaced here; its own event must not outlive it, so the
        // callback is taken out first and runs on the next frame.
        Action done = std::move(_onInterstitialClosed);
        // A moved-from std::function has an unspecified state, so it is emptied by hand; the next
        // close must not find an old callback.
        _onInterstitialClosed = nullptr;
        nextFrame_([done = std::move(done)] {
            if (done) done();
        });
        RequestInterstitial();
    };
    _interstitialAd->Load(GetAdRequest());
}

bool AdmobManager::IsInterstitialLoaded() const {
    return _interstitialAd && _interstitialAd->IsLoaded();
}

bool AdmobManager::CanShowFull() const {
    // Measured from start to start. With an interval of 30 and InitAdmob at time 5 the stored time
    // is -25, and 5 - (-25) = 30 passes at once; after a show at 40 the next one passes from 70.
    return Now() - _lastTimeShowInterstitial >= _apiInfor.InterstitialInterval;
}

// Each path that shows nothing calls onClosed at once, so the caller can go on without an ad. An
// ad that comes too early stays loaded for a later call, while one that is not loaded is requested
// again.
void AdmobManager::ShowInterstitial(Action onClosed) {
    if (!_interstitialAd) {
        if (onClosed) onClosed();
        return;
    }
    if (!_interstitialAd->IsLoaded()) {
        if (onClosed) onClosed();
        RequestInterstitial();
        return;
    }
    if (!CanShowFull()) {
        if (onClosed) onClosed();
        return;
    }
    // Callback and start time are stored before Show, so an event raised during that call already
    // finds them.
    _onInterstitialClosed = std::move(onClosed);
    _lastTimeShowInterstitial = Now();
    _interstitialAd->Show();
}

// --- rewarded video ------------------------------------------------------------------------

void AdmobManager::RequestReward() {
    // The showing flag counts here too: there is one shared video object, and it must not be
    // reloaded while it is on screen.
    if (_isRewardRequesting || _isRewardShowing) return;
    _isRewarded = false;
    debug_("RewardID:" + _apiInfor.RewardId);
    _isRewardRequesting = true;
    // The handlers are attached once, because the service hands out the same object for each load,
    // unlike banners and full-screen ads.
    if (!_isInited) {
        _isInited = true;
        rewardBasedVideo = &service_.RewardedVideo();
        eng::AdEvents& e = rewardBasedVideo->events;
        e.loaded = [this] {
            _isRewardRequesting = false;
            _countTryLoadReward = 0;
            if (!AdManager::IsBannerShowing) HideBanner();
        };
        e.failedToLoad = [this](const std::string& message) {
            _isRewardRequesting = false;
            DebugTool::Log("reward failed: " + message);
            RetryAfterFailure(Format::Reward);
        };
        e.rewarded = [this] { _isRewarded = true; };
        e.closed = [this] {
            // The outcome is what the service had granted at the close: a reward reported
            // after it is lost.
            const bool rewarded = _isRewarded;
            Outcome done = std::move(_onRewardClosed);
            _onRewardClosed = nullptr;
            // The outcome travels as a copy: RequestReward below clears _isRewarded before the
            // next frame comes.
            nextFrame_([done = std::move(done), rewarded] {
                if (done) done(rewarded);
            });
            // Lowered before RequestReward, which does nothing while a video counts as showing.
            _isRewardShowing = false;
            RequestReward();
        };
        e.opening = [] {};
        e.leavingApplication = [] {};
    }
    rewardBasedVideo->Load(GetAdRequest(), _apiInfor.RewardId);
}

bool AdmobManager::IsRewardLoaded() {
    if (rewardBasedVideo && rewardBasedVideo->IsLoaded()) return true;
    // Asking is what starts the load; repeated calls stop at the guard of RequestReward while it
    // runs.
    RequestReward();
    return false;
}

void AdmobManager::ShowReward(Outcome onClose) {
    if (!rewardBasedVideo) {
        DebugTool::Log("rewardBasedVideo null");
        return;
    }
    if (!rewardBasedVideo->IsLoaded()) {
        RequestReward();
        return;
    }
    _isRewardShowing = true;
    _onRewardClosed = std::move(onClose);
    rewardBasedVideo->Show();
}

// --- retries -------------------------------------------------------------------------------

void AdmobManager::RetryAfterFailure(Format format) {
    // A reference, so the code below changes the counter of this format. With NumTryLoad 2, the
    // first failure makes it 1 and retries, the second makes it 2 and retries, and the third finds
    // 2 >= 2, resets it and stops: three loads in all. With 0 there is no retry.
    int& count = format == Format::Banner         ? _countTryLoadBanner
                 : format == Format::Interstitial ? _countTryLoadInterstitial
                                                  : _countTryLoadReward;
    if (count >= _apiInfor.NumTryLoad) {
        // The run is over; the next load starts when something asks for one.
        count = 0;
        return;
    }
    // Raised before the request, so that a load failing within the call would find the new count
    // and the run still ends.
    ++count;
    const char* what = format == Format::Banner         ? "Banner try load "
                       : format == Format::Interstitial ? "Interstitial try load "
                                                        : "reward try load ";
    debug_(what + std::to_string(count) + "/" + std::to_string(_apiInfor.NumTryLoad));
    switch (format) {
        case Format::Banner:
            RequestBanner();
            break;
        case Format::Interstitial:
            RequestInterstitial();
            break;
        case Format::Reward:
            RequestReward();
            break;
    }
}
