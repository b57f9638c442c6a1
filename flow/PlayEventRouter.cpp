/*
 * Turns the board's play events into calls on the screen manager, the controller, the sound and
 * effect services and the ad bridge. It installs itself as the event receiver on waking and puts
 * the previous one back on destruction. Results of a level run as chains of callbacks that end in
 * the controller's GameOver.
 */
#include "flow/PlayEventRouter.h"

#include "ads/GAEvent.h"
#include "ads/LocalAdNetwork.h"
#include "flow/GameManager.h"
#include "fx/AudioManager.h"
#include "fx/EffectManager.h"
#include "screens/GameUIManager.h"

void PlayEventRouter::Awake() {
    m_Replaced = PlayEvents::Install(this);
}

void PlayEventRouter::OnDestroy() {
    // Only the current receiver restores the old one; if another was installed since, it stays in
    // place.
    if (&PlayEvents::Get() == this) PlayEvents::Install(m_Replaced);
}

bool PlayEventRouter::BlocksPlay() const {
    // An ad on screen, or a press on the banner, is not meant for the board either.
    const LocalAdNetwork* ads = LocalAdNetwork::Instance();
    // The ad network may not exist, in which case the screen state alone decides.
    return GameUIManager::Instance()->UIState() || (ads && ads->TakesThePointer());
}

bool PlayEventRouter::HelpShown() const {
    return GameUIManager::Instance()->IsUIState(EUIWindow::MessageBox);
}

void PlayEventRouter::FirstPress() {
    GAEvent::Instance()->StopFetchAd();
}

void PlayEventRouter::MissionIntro(std::function<void()> done) {
    GameUIManager::Instance()->ShowMissionUI(std::move(done));
}

void PlayEventRouter::ContinueOffered() {
    GameUIManager::Instance()->OpenContinuePanel(nullptr, 0);
}

void PlayEventRouter::GameLost(bool level) {
    if (!level) {
        GameManager::Instance()->GameOver();
        return;
    }
    // A lost level shows its result first; the game-over step follows once it has closed.
    GameUIManager::Instance()->OpenWinLosePanel(
        [] {
            // GameOver is passed as the close call's callback, so closing the panel comes first in
            // the chain.
            GameUIManager::Instance()->CloseCurrentPanel(
                [] { GameManager::Instance()->GameOver(); }, 1);
        },
        0);
}

void PlayEventRouter::LevelWon() {
    GameUIManager::Instance()->OpenWinLosePanel(nullptr, 0);
    // The delay of 0 counts from the start of the clip, not its end, so the fireworks do not wait
    // for the sound to finish.
    AudioManager::Instance()->PlayWinAudio(
        [] {
            EffectManager::Instance()->PlayFireworksDisplay([] {
                // Unlike a lost level, the close gets no callback here, and GameOver is called
                // straight after it.
                GameUIManager::Instance()->CloseCurrentPanel(nullptr, 0);
                GameManager::Instance()->GameOver();
            });
        },
        0);
}

void PlayEventRouter::Milestone(const std::string& text) {
    auto* ui = GameUIManager::Instance();
    // The text is set before the panel opens, so that it opens with this milestone's words.
    ui->SetAchievementText(text);
    ui->OpenAchievementPanel(nullptr, 0);
}

void PlayEventRouter::CourseFinger() {
    GameUIManager::Instance()->ShowCourseFinger();
}

void PlayEventRouter::LevelOneCourse() {
    GameUIManager::Instance()->ShowLevelOneCourse();
}

void PlayEventRouter::CourseResult(int id) {
    GameUIManager::Instance()->ShowCourseResult(id);
}

void PlayEventRouter::CoursePressed() {
    GameManager::Instance()->StopCourse();
}

void PlayEventRouter::FirstGameCourseDone() {
    GameManager::Instance()->CompleteCourse();
}
