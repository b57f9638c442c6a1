#include "ads/GAEvent.h"

#include <string>

#include "core/DebugTool.h"
#include "engine/Engine.h"
#include "flow/GameManager.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

void GAEvent::FetchAndShowBigAD(EAdName ADType, Action, Action) {
    m_FetchAd = true;
    m_adName = ADType;
}

void GAEvent::StopFetchAd() {
    m_FetchAd = false;
    m_adName = EAdName::unknow;
}

void GAEvent::ShowBigAd(EAdName) {
    // No network: the ad closes at once.
    OnBigAdCloseCallBack();
}

void GAEvent::OnBigAdCloseCallBack() {
    GameManager::Instance()->BigVideoEnd(true);
}

void GAEvent::ShowVideo() {
    // No video loaded: nothing plays and nothing is reported.
    if (!m_VideoReady) return;
    ++m_VideosShown;
    eng::Current().routines().After(
        0, [this] { OnRewardedVideoFinishCallBack(); }, this);
}

void GAEvent::OnRewardedVideoFinishCallBack() {
    RouteVideo(true);
}

void GAEvent::OnRewardedVideoFailCallBack() {
    RouteVideo(false);
}

void GAEvent::RouteVideo(bool rewarded) {
    auto* game = GameManager::Instance();
    game->m_isCallback = 2;
    switch (game->m_showVideoType) {
        case EAdName::doubleVideo:
            if (rewarded) game->DoubleMoneyVideoEnd();
            break;
        case EAdName::overVideo:
            game->RewardVideoGetMoney(rewarded);
            break;
        case EAdName::test:
            game->RewardVideoEnd(rewarded);
            break;
        default:
            break;
    }
    game->m_showVideoType = EAdName::unknow;
}

void GAEvent::Share(int score) {
    auto* lang = Localization::instance();
    const bool classic = GameDataManager::Instance()->GameMode() == GameMode::Classic;
    const std::string words = classic ? lang->GetLable("ShareWords", 0) + std::to_string(score) +
                                            lang->GetLable("ShareWordsLast", 0)
                                      : lang->GetLable("LEVELSHARE", 0);
    eng::Platform& platform = eng::Current().platform();
    const std::string body = words + " #Cubolane " + std::string(kStorePage);
    platform.Share(body, (platform.WritableDir() / ConfigeManager::kCaptureFile).string());
}

void GAEvent::OpenUrl() {
    eng::Current().platform().OpenURL(std::string(kStorePage));
}

void GAEvent::SubmitScore(int) {
    DebugTool::Log("submit score");
}

void GAEvent::ShowGameCenter() {
    DebugTool::Log("game center");
}
