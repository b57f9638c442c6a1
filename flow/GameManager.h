#pragma once
// The game controller: it brings the services up in their order at start-up, shows the
// loading screen and then the home panel or the resume prompt, and carries out the player's
// top-level choices (start, restart, home, pause, continue, the resume prompt's answers,
// rating, skins, share, leaderboard), the rewarded videos' results and the app going to the
// background. It owns no game rules: it calls the play service, the screen manager, the
// saved state, the skin resources and the ad bridge.
#include "ads/GAEvent.h"
#include "core/MonoSingleton.h"
#include "engine/Routine.h"
#include "save/SkinType.h"

namespace eng {
class Node;
}

class GameManager : public Toolkit::MonoSingleton<GameManager> {
public:
    using EAdName = GAEvent::EAdName;

    // The creation stage: multi-touch off, 30 frames a second, every service's set-up in
    // order, the first launch recorded. The scene is built first, then this runs once.
    void StartServices();
    // The first-run stage, on the controller's first frame: colours, then the loading screen.
    void Start() override;
    void Update(float dt) override;

    // --- the player's choices ---------------------------------------------------------
    void GameStart(int mode);
    void GamePlay();
    void GameRestart();
    void GameHome();
    void GameOver();
    void ContinueToGameOver();
    void PopGameHome();
    void PopContinueGame();
    void PopNewGame();
    void AchievementContinue();
    bool Grade();
    void GradeGame(int starCount);
    void UseSkin(SkinType type, bool awake);
    // A part of the screen built after the skin's pictures were applied takes them too.
    void ReskinLate(eng::Node& top);
    void UnlockSkin(SkinType type, int price);
    void GameShare();
    void GameRank();
    void PauseRank();
    void CompleteCourse();
    void StopCourse();

    // --- pause, continue, videos --------------------------------------------------------
    void OnclickGamePause();
    // The keys that pause and go on (Escape, the pad's B and Start), once a frame.
    void BackKeys();
    void OpenPauseAd();
    void PauseContinue();
    void PuaseHome();
    void ContinueGame();
    void OpenContinuePanel();
    void WatchADtoContinueGame();
    void ShowVideo(EAdName type);
    bool GameOverWatch();
    void GameOvertoWatch();
    void OnClickOpenWatch();
    void RewardVideoEnd(bool state);
    void RewardVideoGetMoney(bool state);
    // The double-coins video was watched: the earned coins count twice, and fly in.
    void DoubleMoneyVideoEnd();
    void BigVideoEnd(bool state);
    void GameAudio();
    void GameNoAudio();
    void GamePhoneShake();
    void GameNOPhoneShake();
    // The motion switch: full motion, or shakes, fireworks and pulses as short fades.
    void GameMotion();
    void GameNoMotion();

    // --- app lifecycle ------------------------------------------------------------------
    void OnApplicationFocus(bool focused) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    EAdName VideoType() const { return m_showVideoType; }
    int IsCallBack() const { return m_isCallback; }

    SkinType m_Type = SkinType::Crop;
    bool m_Resume = false;
    bool m_ShowAd = false;
    bool m_OpenRank = false;
    EAdName m_showVideoType = EAdName::unknow;
    int m_isCallback = 0;
    static constexpr int WatchVideoMoney = 25;

private:
    // The full-screen ad step for a placement: when the bridge has one due, the short cover,
    // then the ad.
    void FullScreenAd(EAdName placement);
    void SaveForLifecycle(const char* marker);
    eng::Routine checkCallBack();
    eng::RoutineId m_Check = 0;
    bool m_Reskinned = false;  // the skin's pictures have been applied to the scene
};
