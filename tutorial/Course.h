#pragma once
// The tutorial panel. It performs the tutorial's steps on screen; when a step starts is the
// board's decision (its tutorial states, the level service's course table and the saved
// flags), reported through the screen manager:
//   - a pulsing finger (with its halo in the larger half of the pulse) over the guided
//     column: local position (0, 0) points at the middle column, (105, 0) at the next;
//   - results of a guided level's steps: the dimming layer with a copy of the mission target
//     over it, an explanation and blinking arrows, a particle effect over the target; for the
//     mission kinds (ids 3 and 5) the player acknowledges with the button, for the others the
//     finger comes back after 3.5 s;
//   - level 1's tips: target, clock and mission-help button highlighted one after another,
//     then the acknowledge button.
//
// Layout: data/layouts/panels/Course.json. Its "data" holds the finger pulse ("pulse": min,
// max and step per frame) and the names of the board's elements the explanations copy
// ("elements": target, time, help, grid), which live outside the panel.
#include <string>

#include "engine/Routine.h"
#include "screens/GameShow.h"

namespace eng {
class Button;
class Node;
class ParticleEffect;
class Text;
}  // namespace eng

class Course : public GameShow {
public:
    void Bind(eng::Binder& b) override;
    void Init() override;
    void Update(float dt) override;
    // Also ends any explanation under way: nothing of it outlives the panel.
    void Close(Callback callBack, float dealy) override;

    // Opens the panel with the finger; nothing while a step is under way.
    void Play();
    // Closes the panel.
    void Stop();
    // Opens the panel and explains the result `id` of a guided level's step.
    void ShowResult(int id);
    // Level 1's tips after its guided shots.
    void ShowLevelOneCourse();
    // The acknowledge button: the explanation ends and the level plays on.
    void OnclickKnow();
    // One step of the finger pulse.
    void Animation();

    bool playing() const { return m_Play; }

    eng::Node* m_Finger = nullptr;
    eng::Node* m_Margin = nullptr;
    eng::Node* m_Bg = nullptr;
    eng::ParticleEffect* m_effect = nullptr;
    eng::Node* trargeRoot = nullptr;
    eng::Node* m_TargetArrows = nullptr;
    eng::Node* m_TimeArrows = nullptr;
    eng::Node* m_HelpArrows = nullptr;
    eng::Node* m_TargetElement = nullptr;
    eng::Node* m_TimeElement = nullptr;
    eng::Node* m_HelpElement = nullptr;
    eng::Node* m_GridElement = nullptr;
    eng::Text* m_TargetText = nullptr;
    eng::Text* m_TimeText = nullptr;
    eng::Text* m_HelpText = nullptr;
    eng::Button* m_onclick = nullptr;
    float m_MinValue = 1;
    float m_MaxValue = 1;
    float m_ChangeValue = 1;
    float m_Value = 1;

private:
    eng::Routine CompleteCourse(int id);
    eng::Routine showHelpTip();
    // A copy of a board element on the dimming layer, where the element shows on screen.
    eng::Node* CopyOnBg(eng::Node* element);
    // Arrows shown with their picture faded in and out twice over 1.8 s.
    void Blink(eng::Node* arrows);
    void ClearBg();
    void ReadSettings();
    void StopSequence();

    bool m_Play = false;
    eng::RoutineId m_Sequence = 0;
    std::string m_Names[4];  // target, time, help, grid
};
