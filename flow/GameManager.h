#pragma once
// STAND-IN for the game controller until it is built. CompleteCourse does what the
// first-game tutorial needs (the flags of the saved state and the tutorial panel) and GameOver
// saves the ended game; the operations count what they were asked (`m_Asked`), so that the
// callers can be tested.
#include <utility>
#include <vector>

#include "core/MonoSingleton.h"
#include "save/SkinType.h"

class GameManager : public Toolkit::MonoSingleton<GameManager> {
public:
    void GameOver();
    void StopCourse();
    void CompleteCourse();

    // App pause changes and quit keep an unfinished game for the next start (the stand-in
    // has no loading screen, so start-up counts as finished from the first frame).
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Records the skin in `m_Type`; applies nothing yet.
    void UseSkin(SkinType type, bool awake);
    // Recorded only.
    void UnlockSkin(SkinType type, int price);

    // The skin last passed to UseSkin.
    SkinType m_Type = SkinType::Crop;

    struct Asked {
        int gameOvers = 0;
        int stopCourses = 0;
        int completeCourses = 0;
        std::vector<std::pair<SkinType, bool>> useSkins;    // type, awake
        std::vector<std::pair<SkinType, int>> unlockSkins;  // type, price
    };
    Asked m_Asked;
};
