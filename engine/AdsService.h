#pragma once
// What the game's ad driver needs of an ads service: a banner at the bottom of the screen,
// full-screen ads and one shared rewarded-video object, each loaded with a request and
// reporting back through events; and a second rewarded-video service that shows placements
// by id and reports failed, skipped or finished.
//
// A service calls the events on the main thread, between the game's own work (a real one
// through MainThreadQueue::Main(), so they arrive in the timed-sequence step of a frame),
// never from inside the call that caused them.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// What a load asks for. Empty entries are the caller's to skip.
struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    std::vector<std::pair<std::string, std::string>> extras;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& AddTestDevice(std::string id) {
        r_.testDevices.push_back(std::move(id));
        return *this;
    }
    AdRequestBuilder& AddKeyword(std::string word) {
        r_.keywords.push_back(std::move(word));
        return *this;
    }
    AdRequestBuilder& AddExtra(std::string key, std::string value) {
        r_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequest Build() const { return r_; }

private:
    AdRequest r_;
};

// The events of one ad object. Unset ones are not called.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& message)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void()> leavingApplication;
    // Rewarded videos only: the viewer has earned the reward.
    std::function<void()> rewarded;
};

class BannerAd {
public:
    virtual ~BannerAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // No event comes after this.
    virtual void Destroy() = 0;
    AdEvents events;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    AdEvents events;
};

class RewardedVideoAd {
public:
    virtual ~RewardedVideoAd() = default;
    virtual void Load(const AdRequest& request, const std::string& unitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    AdEvents events;
};

class AdsService {
public:
    virtual ~AdsService() = default;
    virtual void Initialize(const std::string& appId) = 0;
    // A banner of the service's standard size at the bottom of the screen.
    virtual std::unique_ptr<BannerAd> CreateBanner(const std::string& unitId) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& unitId) = 0;
    // The service's one rewarded-video object, shared by every caller.
    virtual RewardedVideoAd& RewardedVideo() = 0;
};

enum class VideoShowResult { Failed, Skipped, Finished };

class VideoAdsService {
public:
    virtual ~VideoAdsService() = default;
    virtual void Initialize(const std::string& gameId, bool testMode) = 0;
    // Empty placement: the service's default one.
    virtual bool IsReady(const std::string& placementId = {}) const = 0;
    virtual void Show(const std::string& placementId,
                      std::function<void(VideoShowResult)> onResult) = 0;
};

}  // namespace eng
