#include "flow/GameManager.h"

#include <string>
#include <string_view>
#include <typeinfo>

#include "board/GameLevelManger.h"
#include "board/GamePlayManager.h"
#include "board/ItemManager.h"
#include "core/GameConstant.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ParticleEffect.h"
#include "fx/MoneyAnimManager.h"
#include "localization/Localization.h"
#include "localization/LocalizationImage.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "screens/GameUIManager.h"

namespace {

GamePlayManager* Play() {
    return GamePlayManager::Instance();
}
GameDataManager* Data() {
    return GameDataManager::Instance();
}
GameUIManager* UI() {
    return GameUIManager::Instance();
}
GAEvent* Ads() {
    return GAEvent::Instance();
}

// A skin's pictures by their own name (the last part of their resource path).
std::string_view PictureName(const eng::SpritePtr& sp) {
    std::string_view name = sp->name();
    if (auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    return name;
}

// Every picture of the scene takes the picture of the same name in the skin now in use. The
// walk visits every node of every panel, so each component is looked at once: pictures and
// particles by their exact type (neither is derived from), the rest for a picture with words.
void ReskinNode(eng::Node& n, ConfigeManager& config, const std::string& folder) {
    LocalizationImage* words = nullptr;
    eng::ParticleEffect* fx = nullptr;
    for (const auto& c : n.components()) {
        eng::Component& comp = *c;
        const std::type_info& type = typeid(comp);
        if (type == typeid(eng::Image)) {
            auto& img = static_cast<eng::Image&>(comp);
            if (!img.sprite()) continue;
            const std::string_view name = PictureName(img.sprite());
            if (name.empty()) continue;
            if (eng::SpritePtr sp = config.GetSpriteByName(name)) img.SetSprite(std::move(sp));
        } else if (type == typeid(eng::ParticleEffect)) {
            if (!fx) fx = static_cast<eng::ParticleEffect*>(&comp);
        } else if (!words) {
            words = dynamic_cast<LocalizationImage*>(&comp);
        }
    }
    // A picture with words keeps its language and looks in the new skin's folder from now on.
    if (words) words->path = folder;
    if (fx && fx->sprite()) {
        if (eng::SpritePtr sp = config.GetSpriteByName(PictureName(fx->sprite())))
            fx->SetSprite(std::move(sp));
    }
    for (const auto& child : n.children()) ReskinNode(*child, config, folder);
}

void ReskinScene(eng::Node& root) {
    const std::string folder = "UI/" + std::string(skin_type::Name(Data()->UseSkinType()));
    ReskinNode(root, *ConfigeManager::Instance(), folder);
}

const char* VideoName(GAEvent::EAdName type) {
    switch (type) {
        case GAEvent::EAdName::test:
            return "test";
        case GAEvent::EAdName::overVideo:
            return "overVideo";
        case GAEvent::EAdName::doubleVideo:
            return "doubleVideo";
        default:
            return "unknow";
    }
}

}  // namespace

// --- start-up ----------------------------------------------------------------------------

void GameManager::StartServices() {
    eng::Engine& engine = eng::Current();
    engine.input().SetMultiTouch(false);
    engine.SetTargetFrameRate(GameConstant::LowLevelFrameRate);
    ConfigeManager::Instance()->Init();
    Data()->Init();
    // Whether the skin in use needs its bundle is settled now, before anything looks a
    // picture up; the files are read in the background from the second frame on (the
    // loading screen shows far longer). Once they are in, the skin in use is applied again
    // with their pictures.
    ConfigeManager::Instance()->StartloadAfterFirstFrame();
    GameLevelManger::Instance()->Init();
    ItemManager::Instance()->Init();
    Play()->Init();
    UI()->Init();
    auto* data = Data();
    if (data->ProcessOpen()) {
        data->GAOpen();
        if (data->MaxScore() <= 0) data->NewGamer(true);
    }
}

void GameManager::Start() {
    UI()->changeColor(Data()->UseSkinType());
    // The loading screen already wears the skin in use; the full apply follows when it closes.
    if (Data()->SkinState(Data()->UseSkinType())) {
        ReskinScene(eng::Current().scene().root());
        m_Reskinned = true;
    }
    UI()->ShowLoad(
        [] {
            if (Data()->BrickCount() > 0) Play()->Show();
        },
        [this] {
            UseSkin(Data()->UseSkinType(), true);
            m_Resume = true;
            if (Data()->BrickCount() > 0) {
                Play()->GamePause();
                UI()->OpenPopPanel(nullptr, 0);
                return;
            }
            Play()->Hide();
            UI()->OpenHomePanel(
                [this] {
                    if (Data()->Course()) FullScreenAd(EAdName::open);
                },
                0);
        });
}

void GameManager::Update(float) {
    auto* data = Data();
    if (data->m_isFirstTouch == 0 && eng::Current().input().released()) data->GAFirstTouch();
    BackKeys();
}

void GameManager::BackKeys() {
    // Back (Escape, the pad's B) or the pad's Start: in a game in play, the pause button's
    // press; on the pause panel, its continue.
    const auto& input = eng::Current().input();
    if (!input.backPressed() && !input.pausePressed()) return;
    if (UI()->IsUIState(EUIWindow::Pause)) {
        PauseContinue();
        return;
    }
    switch (Play()->State()) {
        case GameState::StartWait:
        case GameState::Handle:
        case GameState::Check:
        case GameState::Tween:
            OnclickGamePause();
            break;
        default:
            break;
    }
}

void GameManager::FullScreenAd(EAdName placement) {
    auto action = [this, placement] {
        UI()->ShowLoading([placement] { Ads()->ShowBigAd(placement); }, 0);
        m_ShowAd = true;
    };
    switch (placement) {
        case EAdName::open:
            Ads()->ShowOpenAd(action, nullptr);
            break;
        case EAdName::resume:
            Ads()->ShowResumeAd(action, nullptr);
            break;
        case EAdName::pause:
            Ads()->ShowPauseAd(action, nullptr);
            break;
        case EAdName::end:
            Ads()->ShowBigEndAd(action, nullptr);
            break;
        default:
            break;
    }
}

// --- the player's choices --------------------------------------------------------------

void GameManager::GameStart(int mode) {
    Data()->GameModeInit(static_cast<GameMode>(mode));
    Play()->Show();
    Play()->RefreshInitInfo();
    UI()->CloseCurrentPanel([] { Play()->GameStartForWait(); }, 0);
}

void GameManager::GamePlay() {
    Play()->Show();
    UI()->CloseCurrentPanel([] { Play()->GamePlay(); }, 0);
}

void GameManager::GameRestart() {
    auto* data = Data();
    data->SaveDataForGameOver(0, 2);
    if (!data->Course()) data->CompleteCourse();
    if (data->GameMode() == ::GameMode::Level) data->InitCurLevelData();
    Play()->Show();
    Play()->RefreshInitInfo();
    UI()->CloseCurrentPanel([] { Play()->GameStartForWait(); }, 0);
}

void GameManager::GameHome() {
    UI()->CloseCurrentPanel([] { UI()->OpenHomePanel(nullptr, 0); }, 0);
    Play()->GameHome();
}

void GameManager::GameOver() {
    const int score = Play()->Score();
    Data()->SaveDataForGameOver(score, 2);
    Grade();
    UI()->OpenGameOverPanel(
        [this] {
            Play()->Hide();
            FullScreenAd(EAdName::end);
        },
        0);
    Ads()->SubmitScore(score);
}

bool GameManager::Grade() {
    auto* data = Data();
    if (!data->Grade() && data->GradeTimer() > 0 && data->GradeTimer() % 5 == 0)
        UI()->OpenGradlePanel(nullptr, 0);
    return false;
}

void GameManager::GradeGame(int starCount) {
    Data()->GradeIt();
    if (starCount < 4) {
        UI()->CloseGradlePanel(nullptr, 0);
    } else {
        UI()->CloseGradlePanel([] { Ads()->OpenUrl(); }, 0);
    }
}

void GameManager::ContinueToGameOver() {
    Play()->StateToGameOver();
    // With no panel up the close has nothing to wait for and would drop the game's end;
    // the game must end all the same.
    if (!UI()->UIState()) {
        GameOver();
        return;
    }
    UI()->CloseCurrentPanel([this] { GameOver(); }, 0);
}

void GameManager::PopGameHome() {
    Data()->SaveDataForGameOver(0, 2);
    Play()->GameHome();
    UI()->CloseCurrentPanel(nullptr, 0);
    Play()->Hide();
    UI()->OpenHomePanel([this] { FullScreenAd(EAdName::open); }, 0);
}

void GameManager::PopContinueGame() {
    Play()->GameStartForWait();
    UI()->CloseCurrentPanel([this] { FullScreenAd(EAdName::open); }, 0);
}

void GameManager::PopNewGame() {
    auto* data = Data();
    data->SaveDataForGameOver(0, 2);
    if (data->GameMode() == ::GameMode::Level) data->InitCurLevelData();
    Play()->Show();
    Play()->RefreshInitInfo();
    Play()->GameStartForWait();
    UI()->CloseCurrentPanel([this] { FullScreenAd(EAdName::open); }, 0);
}

void GameManager::AchievementContinue() {
    Play()->GameStartForWait();
    UI()->CloseCurrentPanel([this] { FullScreenAd(EAdName::end); }, 0);
}

void GameManager::UseSkin(SkinType type, bool awake) {
    if (type != m_Type || awake) {
        m_Type = type;
        if (Data()->UseSkin(type)) {
            Data()->SaveSkins();
            ReskinScene(eng::Current().scene().root());
            m_Reskinned = true;
            // A brick drawn while its skin's pictures were still missing has no picture for
            // the walk to rename; its number gives it one.
            Play()->RefreshPictures();
            UI()->changeColor(type);
        }
    }
    UI()->ClearSkinState();
    UI()->CloseStorePanel(nullptr, 0);
}

void GameManager::ReskinLate(eng::Node& top) {
    if (m_Reskinned) ReskinScene(top);
}

void GameManager::UnlockSkin(SkinType type, int price) {
    if (Data()->UnlockSkin(type, price)) {
        Data()->SaveSkins();
        UI()->UnlockSkin(type);
        UseSkin(type, false);
        return;
    }
    UI()->OpenPurchasePanel(nullptr, 0);
    UI()->ClearSkinState();
}

void GameManager::GameShare() {
    // Without a share sheet the player is told where the text and the picture went.
    const eng::ShareOutcome outcome = Ads()->Share(Play()->Score());
    if (outcome == eng::ShareOutcome::Copied || outcome == eng::ShareOutcome::Saved) {
        const auto dir = eng::Current().platform().WritableDir();
        const char* key = outcome == eng::ShareOutcome::Copied ? "SHARECOPIED" : "SHARESAVED";
        UI()->SystemTipsText(Localization::instance()->GetLable(key, 0) + "\n" +
                             (dir / ConfigeManager::kCaptureFile).string());
    }
}

void GameManager::GameRank() {
    Ads()->ShowGameCenter();
    m_OpenRank = true;
}

void GameManager::PauseRank() {
    GameRank();
}

void GameManager::CompleteCourse() {
    auto* data = Data();
    if (data->GameMode() != ::GameMode::Classic) return;
    if (data->ProcessFirstShoot()) data->GAFirstShoot();
    data->CompleteCourse();
    UI()->StopCourse();
}

void GameManager::StopCourse() {
    UI()->StopCourse();
}

// --- pause, continue, videos -----------------------------------------------------------

void GameManager::OnclickGamePause() {
    if (UI()->UIState() || Play()->State() == GameState::LevelAnim) return;
    UI()->OpenPasuePanel(
        [this] {
            Play()->Hide();
            OpenPauseAd();
        },
        0);
    Play()->GamePause();
}

void GameManager::OpenPauseAd() {
    FullScreenAd(EAdName::pause);
}

void GameManager::PauseContinue() {
    GamePlay();
}

void GameManager::PuaseHome() {
    Play()->GameHome();
    Data()->SaveDataForGameOver(0, 2);
    UI()->CloseCurrentPanel(nullptr, 0);
    UI()->OpenHomePanel(nullptr, 0.4f);
}

void GameManager::ContinueGame() {
    UI()->CloseCurrentPanel(
        [] {
            Play()->ContinueGame();
            Play()->AddGameTime();
        },
        0);
}

void GameManager::OpenContinuePanel() {
    Play()->WaitGameContinue();
    ConfigeManager::Instance()->CaptureScreenshot([] { UI()->OpenContinuePanel(nullptr, 0); });
}

void GameManager::WatchADtoContinueGame() {
    ShowVideo(EAdName::test);
}

void GameManager::ShowVideo(EAdName type) {
    UI()->ShowLoading(
        [this, type] {
            // The kind is set before the video is asked for: a service that answers at once
            // (the network switched off) must find it, or the reward would go nowhere.
            m_ShowAd = true;
            m_showVideoType = type;
            Ads()->ShowVideo();
        },
        0);
}

bool GameManager::GameOverWatch() {
    if (!Ads()->FetchVideo()) return false;
    ShowVideo(EAdName::overVideo);
    return true;
}

void GameManager::GameOvertoWatch() {
    ShowVideo(EAdName::overVideo);
}

void GameManager::OnClickOpenWatch() {
    if (!GameOverWatch()) UI()->OpenGameOverWatch(true, nullptr, 0, nullptr);
}

void GameManager::RewardVideoEnd(bool state) {
    if (state)
        ContinueGame();
    else
        ContinueToGameOver();
}

void GameManager::RewardVideoGetMoney(bool state) {
    if (state) {
        Data()->AddWatchCoinVideoTimes();
        Data()->AddMoney(WatchVideoMoney);
        MoneyAnimManager::Instance()->ShowAddMoney(WatchVideoMoney);
        UI()->ShowGameOverMoneyAnim();
    }
    UI()->CloseGameOverWatch(nullptr, 0);
}

void GameManager::DoubleMoneyVideoEnd() {
    const int before = Data()->Money();
    Data()->DoubleMoney();
    MoneyAnimManager::Instance()->ShowDoubleMoney(Data()->Money() - before);
    // The saved state cannot reach the screens: the flight and the count-up start here.
    UI()->ShowGameOverMoneyAnim();
}

void GameManager::BigVideoEnd(bool) {
    Ads()->ResetTimer();
    m_ShowAd = false;
    Data()->m_process_cover = true;
}

void GameManager::GameAudio() {
    Data()->AudioState(true);
    UI()->RefreshCurrentPanel();
}

void GameManager::GameNoAudio() {
    Data()->AudioState(false);
    UI()->RefreshCurrentPanel();
}

void GameManager::GamePhoneShake() {
    Data()->PhoneShakeState(true);
    UI()->RefreshCurrentPanel();
}

void GameManager::GameNOPhoneShake() {
    Data()->PhoneShakeState(false);
    UI()->RefreshCurrentPanel();
}

void GameManager::GameMotion() {
    Data()->ReducedMotionState(false);
    UI()->RefreshCurrentPanel();
}

void GameManager::GameNoMotion() {
    Data()->ReducedMotionState(true);
    UI()->RefreshCurrentPanel();
}

// --- app lifecycle ---------------------------------------------------------------------

void GameManager::OnApplicationFocus(bool focused) {
    if (!focused) return;
    eng::log::Info("app: focus gained");
    if (m_ShowAd) {
        // A video of ours still on screen brings its outcome when it closes: coming back to
        // the window while it plays is no lost result.
        if (m_showVideoType != EAdName::unknow && !Ads()->VideoOnScreen()) {
            eng::log::Info(std::string("开始计时检查奖励回调 ") + VideoName(m_showVideoType));
            m_isCallback = 1;
            eng::RoutineRunner& routines = eng::Current().routines();
            if (m_Check != 0) routines.Stop(m_Check);
            m_Check = routines.Start(checkCallBack(), this);
        }
    } else if (m_Resume && !m_OpenRank && !UI()->IsUIState(EUIWindow::Pop)) {
        // Back in the app the player takes up the game with a touch. Only a board at rest
        // waits: one in the middle of a shot or a merge finishes it first.
        if (!UI()->UIState() && Data()->GameMode() != ::GameMode::Level &&
            Play()->State() == GameState::Handle)
            Play()->GameStartForWait();
        FullScreenAd(EAdName::resume);
    }
    m_OpenRank = false;
}

eng::Routine GameManager::checkCallBack() {
    co_await eng::WaitSeconds{3};
    m_Check = 0;
    if (m_isCallback == 1) {
        m_isCallback = 0;
        if (m_showVideoType == EAdName::test)
            ContinueToGameOver();
        else if (m_showVideoType == EAdName::overVideo)
            RewardVideoGetMoney(false);
        m_showVideoType = EAdName::unknow;
    } else if (m_isCallback == 2) {
        eng::log::Info("GameManager.checkCallBack 调用了回调");
        m_isCallback = 0;
    }
}

void GameManager::SaveForLifecycle(const char* marker) {
    eng::log::Info(marker);
    if (!GamePlayManager::HasInstance() || !GameDataManager::HasInstance()) return;
    const GameState s = Play()->State();
    if (s != GameState::GameOver && s != GameState::ContinueWait && s != GameState::None &&
        !Data()->IsLevelCourse()) {
        Data()->SaveDataForAppPause(Play()->Score());
    } else if (m_Resume) {
        Data()->SaveDataForGameOver(0, 2);
    }
}

void GameManager::OnApplicationPause(bool paused) {
    SaveForLifecycle(paused ? "app: paused" : "app: resumed");
}

void GameManager::OnApplicationQuit() {
    SaveForLifecycle("app: quit");
}
