/*
 * Holds one pending full-screen request and polls for it: FetchAndShowBigAD runs the action at
 * once or stores it, and Update runs it when the wait is over and an ad has loaded. ShowBigAd then
 * marks the placement, and ResetTimer turns that mark into the date from which the next interval
 * is measured. Rewarded videos take another path: their outcome goes through RouteVideo to the
 * GameManager method chosen by m_showVideoType.
 */
#include "ads/GAEvent.h"

#include "ads/AdManager.h"
#include "ads/LocalAdNetwork.h"
#include "core/DebugTool.h"
#include "core/ReadJson.h"
#include "engine/Engine.h"
#include "flow/GameManager.h"
#include "localization/Localization.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

namespace {

// Engine time, used for waits within the run; the intervals between ads are measured with GetUTC.
double Clock() {
    return eng::Current().time().time;
}

}  // namespace

void GAEvent::Awake() {
    MonoSingleton::Awake();
    Init();
}

void GAEvent::Init() {
    // Init can be called more than once; the file is read, and its absence reported, on the first
    // call.
    if (m_AppRead) return;
    m_AppRead = true;
    if (auto app = ReadJson::GetT<AppInfo>("AppInfo"))
        m_App = *app;
    else
        DebugTool::Warn("Json/AppInfo missing: no store page to open or share");
}

eng::LocalDateTime GAEvent::GetUTC() const {
    // This is local time in spite of the method's name. The ad intervals use only the difference
    // between two such readings.
    return eng::Current().platform().Now();
}

// For pause and resume, r is what remains of the interval. With an interval of 20 and the last
// pause ad 12 seconds ago, r is 8 and the wait ends at Clock() + 8; after 50 seconds r is -30 and
// the request is due now. The initial dates lie in year 1, so the first request is due at once.
void GAEvent::FetchAndShowBigAD(EAdName ADType, Action action, Action gaevent) {
    double r = 0;
    switch (ADType) {
        case EAdName::open:
        case EAdName::end:
            m_StartFetchTime = Clock();
            break;
        case EAdName::resume:
            r = m_ResumeInterval - eng::SecondsBetween(m_ResumeDate, GetUTC());
            m_StartFetchTime = Clock() + r;
            break;
        case EAdName::pause:
            r = m_PauseInterval - eng::SecondsBetween(m_PauseDate, GetUTC());
            m_StartFetchTime = Clock() + r;
            break;
        default:
            break;
    }
    // There is one slot: a new request replaces an action that has not run yet.
    m_ShowAdCallBack = std::move(action);
    if (r > 0) {
        m_adName = ADType;
        m_FetchAd = true;
        m_GaEventCallBack = std::move(gaevent);
        return;
    }
    // Clears what a replaced request may have left, or Update would run that old callback for this
    // one.
    m_GaEventCallBack = nullptr;
    if (gaevent) gaevent();
    if (FetchBigAd(ADType)) {
        // The state is cleared before the call, because the action may make a new request, which
        // clearing afterwards would wipe out.
        Action a = std::move(m_ShowAdCallBack);
        m_ShowAdCallBack = nullptr;
        m_FetchAd = false;
        if (a) a();
    } else {
        m_FetchAd = true;
        m_adName = ADType;
    }
}

void GAEvent::Update(float) {
    if (Clock() < m_StartFetchTime || !m_FetchAd) return;
    // Runs once, when the wait ends, even if no ad has loaded yet; the frames after that only poll
    // for the ad.
    if (m_GaEventCallBack) {
        Action g = std::move(m_GaEventCallBack);
        m_GaEventCallBack = nullptr;
        g();
    }
    if (!FetchBigAd(m_adName)) return;
    Action a = std::move(m_ShowAdCallBack);
    m_ShowAdCallBack = nullptr;
    m_FetchAd = false;
    m_adName = EAdName::unknow;
    if (a) a();
}

bool GAEvent::FetchBigAd(EAdName) const {
    const AdManager* ads = AdManager::Instance();
    return ads && ads->IsInterLoaded();
}

void GAEvent::StopFetchAd() {
    // The stored callbacks stay, but Update does not reach them while this flag is down, and the
    // next request overwrites them.
    m_FetchAd = false;
    m_adName = EAdName::unknow;
}

void GAEvent::ShowBigAd(EAdName ad) {
    if (AdManager* ads = AdManager::Instance())
        ads->ShowFull([this] { OnBigAdCloseCallBack(); });
    else
        OnBigAdCloseCallBack();
    // A resume ad also stretches the wait for the next pause ad to 35 seconds; a pause ad puts it
    // back to 20. Other placements have no interval.
    if (ad == EAdName::pause) {
        m_PauseInterval = 20;
        m_Pause = true;
    } else if (ad == EAdName::resume) {
        m_PauseInterval = 35;
        m_ResumeInterval = 15;
        m_Resume = true;
    }
}

void GAEvent::OnBigAdCloseCallBack() {
    // Reached after a close and also when no ad could be shown, with the same argument.
    GameManager::Instance()->BigVideoEnd(true);
}

void GAEvent::ResetTimer() {
    // The interval starts at this call, not at the show. Without a mark from ShowBigAd the dates
    // stay as they are.
    if (m_Resume) {
        m_ResumeDate = GetUTC();
        m_Resume = false;
    }
    if (m_Pause) {
        m_PauseDate = GetUTC();
        m_Pause = false;
    }
}

bool GAEvent::FetchVideo() const {
    AdManager* ads = AdManager::Instance();
    return ads && ads->IsRewardLoaded();
}

void GAEvent::ShowVideo() {
    AdManager* ads = AdManager::Instance();
    if (!ads || !ads->IsRewardLoaded()) return;
    ads->ShowReward([this](bool watched) {
        if (watched)
            OnRewardedVideoFinishCallBack();
        else
            OnRewardedVideoFailCallBack();
    });
}

bool GAEvent::VideoOnScreen() const {
    // Knows only the local network's surfaces; without that network the answer is false.
    const LocalAdNetwork* net = LocalAdNetwork::Instance();
    if (!net) return false;
    const auto s = net->surface();
    return s == LocalAdNetwork::Surface::Video || s == LocalAdNetwork::Surface::Video2;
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
    // The type says which request the outcome belongs to. A doubled reward is reported only when
    // watched, while the other two hear of both outcomes. Resetting the type afterwards sends a
    // further outcome without a new request to the default case.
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

eng::ShareOutcome GAEvent::Share(int score) {
    auto* lang = Localization::instance();
    const bool classic = GameDataManager::Instance()->GameMode() == GameMode::Classic;
    // Classic puts the score between two texts; other modes share one fixed text without the
    // score.
    const std::string words = classic ? lang->GetLable("ShareWords", 0) + std::to_string(score) +
                                            lang->GetLable("ShareWordsLast", 0)
                                      : lang->GetLable("LEVELSHARE", 0);
    eng::Platform& platform = eng::Current().platform();
    eng::ShareRequest r;
    r.text = words + " #Cubolane " + m_App.StorePage;
    r.picturePath = (platform.WritableDir() / ConfigeManager::kCaptureFile).string();
    r.link = m_App.PackageId;
    r.subject = "Screen";
    r.mimeType = "text/html";
    r.chooser = false;
    r.chooserTitle = "Select sharing app";
    return platform.ShareContent(r);
}

void GAEvent::OpenUrl() {
    // Empty when Json/AppInfo could not be read.
    if (m_App.StorePage.empty()) return;
    eng::Current().platform().OpenURL(m_App.StorePage);
}

void GAEvent::SubmitScore(int score) {
    DebugTool::Log("submit score");
    eng::Current().platform().SubmitScore(score);
}

void GAEvent::ShowGameCenter() {
    DebugTool::Log("game center");
    eng::Current().platform().ShowLeaderboard();
}
