#include "screens/GameUIManager.h"

#include "board/GamePlayManager.h"
#include "engine/Engine.h"
#include "save/GameDataManager.h"

namespace {
constexpr EUIWindow kCloseOrder[] = {
    EUIWindow::Pop,     EUIWindow::Grade,         EUIWindow::Achievement, EUIWindow::Loading,
    EUIWindow::WinLose, EUIWindow::GameOverWatch, EUIWindow::Purchase,    EUIWindow::LevelSelect,
    EUIWindow::Home,    EUIWindow::Continue,      EUIWindow::Pause,       EUIWindow::GameOver,
    EUIWindow::Store,   EUIWindow::Load,          EUIWindow::Course};
}

void GameUIManager::Init() {
    if (eng::Node* n = eng::Current().scene().root().FindDeep("m_gameTime"))
        m_gameTime = n->GetComponent<eng::Text>();
}

void GameUIManager::Update(float) {
    if (!m_gameTime || !GameDataManager::HasInstance() || !GamePlayManager::HasInstance()) return;
    if (GameDataManager::Instance()->GameMode() != GameMode::Level) return;
    // Truncated toward zero: 12.9 s shows "12".
    const int seconds = static_cast<int>(GamePlayManager::Instance()->GameTime());
    if (seconds == m_ShownSeconds) return;
    m_ShownSeconds = seconds;
    m_gameTime->SetText(std::to_string(seconds));
}

bool GameUIManager::IsUIState(EUIWindow window) const {
    const int i = static_cast<int>(window);
    return window != EUIWindow::GamePoster && i >= 0 && i < static_cast<int>(m_Shown.size()) &&
           m_Shown[i];
}

bool GameUIManager::UIState() const {
    for (int i = 0; i < static_cast<int>(EUIWindow::GamePoster); ++i)
        if (m_Shown[i] && i != static_cast<int>(EUIWindow::Loading)) return true;
    return false;
}

void GameUIManager::SetShown(EUIWindow window, bool shown) {
    const int i = static_cast<int>(window);
    if (i >= 0 && i < static_cast<int>(m_Shown.size())) m_Shown[i] = shown;
}

void GameUIManager::Open(EUIWindow window, Callback callback) {
    SetShown(window, true);
    if (callback) callback();
}

void GameUIManager::ShowMissionUI(Callback call) {
    GamePlayManager::Instance()->ChangeState(GameState::LevelAnim);
    if (call) call();
}

void GameUIManager::ShowCourseFinger() {
    GamePlayManager::Instance()->HideHitTextTweener();
}

void GameUIManager::ShowLevelOneCourse() {
    GamePlayManager::Instance()->ChangeState(GameState::Pause);
}

void GameUIManager::ShowCourseResult(int) {}

void GameUIManager::StopCourse() {}

void GameUIManager::OpenContinuePanel(Callback callback, float) {
    Open(EUIWindow::Continue, std::move(callback));
}

void GameUIManager::CloseContinue(Callback callback, float) {
    const bool shown = IsUIState(EUIWindow::Continue);
    SetShown(EUIWindow::Continue, false);
    if (shown && callback) callback();
}

void GameUIManager::OpenWinLosePanel(Callback callback, float) {
    Open(EUIWindow::WinLose, std::move(callback));
}

void GameUIManager::SetAchievementText(std::string txt) {
    m_AchievementText = std::move(txt);
}

void GameUIManager::OpenAchievementPanel(Callback callback, float) {
    Open(EUIWindow::Achievement, std::move(callback));
}

void GameUIManager::CloseCurrentPanel(Callback callback, float) {
    for (EUIWindow w : kCloseOrder) {
        if (!IsUIState(w)) continue;
        SetShown(w, false);
        if (callback) callback();
    }
}
