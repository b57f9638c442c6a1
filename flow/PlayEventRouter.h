#pragma once
// Passes the board's moments on to the screens, the controller and the ad bridge. It lives on
// "Main" beside the services and is the board's installed PlayEvents while it exists.
#include "board/PlayEvents.h"
#include "engine/Component.h"

class PlayEventRouter : public eng::Component, public PlayEvents {
public:
    void Awake() override;
    void OnDestroy() override;

    bool BlocksPlay() const override;
    bool HelpShown() const override;

    void FirstPress() override;
    void MissionIntro(std::function<void()> done) override;
    void ContinueOffered() override;
    void GameLost(bool level) override;
    void LevelWon() override;
    void Milestone(const std::string& text) override;

    void CourseFinger() override;
    void LevelOneCourse() override;
    void CourseResult(int id) override;
    void CoursePressed() override;
    void FirstGameCourseDone() override;

private:
    PlayEvents* m_Replaced = nullptr;
};
