#pragma once
// The settings fold-out: a gear button that unfolds the sound, vibration and motion toggles
// above it. Each toggle is a pair of buttons in the same slot, one shown while the setting
// is on, the other while it is off.
#include "engine/Component.h"

namespace eng {
class Binder;
class Node;
}  // namespace eng

class SettingBtns : public eng::Component {
public:
    static constexpr float DistanceY = 95;

    // Finds the gear and the toggles by their names, each with `prefix` in front.
    void Bind(eng::Binder& b, const char* prefix);

    // init, or a closed fold-out: fold up and hide the toggles. Otherwise show the toggle of
    // each setting as it now is.
    void Refresh(bool init);
    // The gear: fold out or in (ignored while a fold is running).
    void Setting();
    bool OpenSetting() const { return m_OpenSetting; }

    eng::Node* m_Setting = nullptr;
    eng::Node* m_Audio = nullptr;
    eng::Node* m_NOAudio = nullptr;
    eng::Node* m_Shake = nullptr;
    eng::Node* m_NOShake = nullptr;
    eng::Node* m_Motion = nullptr;    // shown while motion is full
    eng::Node* m_NOMotion = nullptr;  // shown while motion is reduced
    bool m_OpenSetting = false;
    bool m_Tweener = false;

private:
    void unfold(eng::Node* obj, int pos);
    void fold(eng::Node* obj);
};
