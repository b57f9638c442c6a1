#pragma once
// STAND-IN for the screen manager until the screens are built. Panels are only flags here:
// an open marks the panel shown and runs its callback at once (no transitions), closing
// everything clears the flags and runs the callback once per panel that was shown, and the
// tutorial and mission displays return at once.
#include <array>
#include <functional>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/Text.h"
#include "screens/EUIWindow.h"

class GameUIManager : public Toolkit::MonoSingleton<GameUIManager> {
public:
    using Callback = std::function<void()>;

    // Finds the screen-wide widgets the manager writes every frame (the level clock).
    void Init() override;
    // Level mode: the clock text shows the play service's seconds left, truncated.
    void Update(float dt) override;

    // True while a panel that blocks play is shown (every panel but the short cover).
    bool UIState() const;
    bool IsUIState(EUIWindow window) const;

    // Sets the mission-banner play state, then runs `call` at once.
    void ShowMissionUI(Callback call);
    void ShowCourseFinger();
    void ShowLevelOneCourse();
    void ShowCourseResult(int id);
    void StopCourse();

    void OpenContinuePanel(Callback callback, float dealy);
    void CloseContinue(Callback callback, float dealy);
    void OpenWinLosePanel(Callback callback, float dealy);
    void SetAchievementText(std::string txt);
    void OpenAchievementPanel(Callback callback, float dealy);
    void CloseCurrentPanel(Callback callback, float dealy);

    // --- skin store (stand-in): whether a store item has a skin change in progress; the
    // flag is set by tests ---
    bool ChangeSkinState() const { return m_ChangeSkinState; }
    bool m_ChangeSkinState = false;
    // --- end of skin store ---

    // For tests and the other stand-ins: show or hide a panel directly.
    void SetShown(EUIWindow window, bool shown);

    std::string m_AchievementText;

private:
    void Open(EUIWindow window, Callback callback);
    eng::Text* m_gameTime = nullptr;
    int m_ShownSeconds = -1;
    std::array<bool, 17> m_Shown{};
};
