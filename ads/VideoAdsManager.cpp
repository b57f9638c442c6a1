#include "ads/VideoAdsManager.h"

#include "core/APIExtention.h"
#include "core/DebugTool.h"

void VideoAdsManager::Init(const std::string& id) {
    service_.Initialize(APIExtention::CorrectString(id), false);
}

bool VideoAdsManager::IsRewardedAdReady() const {
    return service_.IsReady(kPlacement);
}

bool VideoAdsManager::IsVideoAvailable() const {
    return service_.IsReady();
}

void VideoAdsManager::ShowRewardedAd(std::function<void(bool)> onFinish) {
    if (!IsRewardedAdReady()) {
        DebugTool::Log("Video is unavaiable!");
        return;
    }
    _onFinish = std::move(onFinish);
    service_.Show(kPlacement, [this](eng::VideoShowResult r) { HandleShowResult(r); });
}

void VideoAdsManager::HandleShowResult(eng::VideoShowResult result) {
    // Taken out first: the outcome may start the next video.
    auto done = std::move(_onFinish);
    _onFinish = nullptr;
    switch (result) {
        case eng::VideoShowResult::Finished:
            DebugTool::Log("The ad was successfully shown.");
            if (done) done(true);
            break;
        case eng::VideoShowResult::Skipped:
            DebugTool::Log("The ad was skipped before reaching the end.");
            if (done) done(false);
            break;
        case eng::VideoShowResult::Failed:
            DebugTool::Error("The ad failed to be shown.");
            break;
    }
}
