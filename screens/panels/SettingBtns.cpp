/*
 * Runs a gear button that folds a column of setting toggles out and in. A press on a toggle goes
 * to GameManager, and the stored settings decide which face of each pair is shown, so Refresh has
 * to run after a change for the buttons to follow. m_OpenSetting tells whether the column is out,
 * and m_Tweener blocks the gear while it turns.
 */
#include "screens/panels/SettingBtns.h"

#include <string>

#include "engine/Binder.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "flow/GameManager.h"
#include "save/GameDataManager.h"
#include "screens/PanelButtons.h"

// With the prefix "Top", for example, the gear is looked up as "TopGear", so several fold-outs can
// live in one layout under different prefixes.
void SettingBtns::Bind(eng::Binder& b, const char* prefix) {
    const std::string p(prefix);
    b(m_Setting, p + "Gear")(m_Audio, p + "Audio")(m_NOAudio, p + "NoAudio");
    b(m_Shake, p + "Shake")(m_NOShake, p + "NoShake");
    b(m_Motion, p + "Motion")(m_NOMotion, p + "NoMotion");
    panel::OnClick(b, p + "Gear", [this] { Setting(); });
    // The face shown while a setting is on switches it off, and its partner switches it on again.
    // The same crossing holds for all three pairs.
    panel::OnClick(b, p + "Audio", [] { GameManager::Instance()->GameNoAudio(); });
    panel::OnClick(b, p + "NoAudio", [] { GameManager::Instance()->GameAudio(); });
    panel::OnClick(b, p + "Shake", [] { GameManager::Instance()->GameNOPhoneShake(); });
    panel::OnClick(b, p + "NoShake", [] { GameManager::Instance()->GamePhoneShake(); });
    panel::OnClick(b, p + "Motion", [] { GameManager::Instance()->GameNoMotion(); });
    panel::OnClick(b, p + "NoMotion", [] { GameManager::Instance()->GameMotion(); });
}

void SettingBtns::Refresh(bool init) {
    auto set = [](eng::Node* n, bool on) {
        if (n) n->SetActive(on);
    };
    // Also hides toggles that a fold has left active at zero scale.
    if (init || !m_OpenSetting) {
        m_OpenSetting = false;
        for (eng::Node* n : {m_Audio, m_NOAudio, m_Shake, m_NOShake, m_Motion, m_NOMotion})
            set(n, false);
        return;
    }
    const auto* data = GameDataManager::Instance();
    // A toggle pressed on the open fold-out gives way to its other face, which must stand
    // where it stood: only the face shown at the unfold was moved out of the gear.
    auto takePlace = [](eng::Node* shown, eng::Node* other) {
        // Nothing moves unless the other face is visible and this one is hidden, so a refresh
        // without a change leaves the places alone.
        if (!shown || !other || !other->activeSelf() || shown->activeSelf()) return;
        shown->SetLocalPosition(other->localPosition());
        shown->SetLocalScale(other->localScale());
    };
    // This has to come before the faces are switched below, because it tells the outgoing face by
    // its being still active.
    takePlace(data->Audio() ? m_Audio : m_NOAudio, data->Audio() ? m_NOAudio : m_Audio);
    takePlace(data->PhoneShake() ? m_Shake : m_NOShake, data->PhoneShake() ? m_NOShake : m_Shake);
    set(m_Audio, data->Audio());
    set(m_NOAudio, !data->Audio());
    set(m_Shake, data->PhoneShake());
    set(m_NOShake, !data->PhoneShake());
    // The motion pair counts only when both faces exist; a layout without them simply has no such
    // toggle.
    if (m_Motion && m_NOMotion) {
        const bool full = !data->ReducedMotion();
        takePlace(full ? m_Motion : m_NOMotion, full ? m_NOMotion : m_Motion);
        set(m_Motion, full);
        set(m_NOMotion, !full);
    }
}

void SettingBtns::Setting() {
    // A second tap during the turn would flip m_OpenSetting again and start opposing tweens on the
    // same nodes.
    if (m_Tweener || !m_Setting) return;
    m_Tweener = true;
    m_OpenSetting = !m_OpenSetting;
    const auto* data = GameDataManager::Instance();
    // Only the face that matches the stored setting is animated. Its partner stays hidden until
    // Refresh puts it in the same place.
    eng::Node* sound = data->Audio() ? m_Audio : m_NOAudio;
    eng::Node* shake = data->PhoneShake() ? m_Shake : m_NOShake;
    eng::Node* motion = !m_Motion || !m_NOMotion ? nullptr
                        : data->ReducedMotion()  ? m_NOMotion
                                                 : m_Motion;
    eng::TweenManager& tweens = eng::Current().tweens();
    if (!m_OpenSetting) {
        fold(sound);
        fold(shake);
        fold(motion);
        tweens.Rotate(m_Setting, 0, 0.2f).OnComplete([this] { m_Tweener = false; });
    } else {
        // The number is the slot above the gear: vibration ends 95 units up, sound 190 and motion
        // 285.
        unfold(shake, 1);
        unfold(sound, 2);
        unfold(motion, 3);
        tweens.Rotate(m_Setting, 45, 0.2f).OnComplete([this] { m_Tweener = false; });
    }
}

void SettingBtns::unfold(eng::Node* obj, int pos) {
    if (!obj) return;
    const eng::Vec3 gear = m_Setting->localPosition();
    // Place and scale are set before the node is made active, so it doesn't flash at its old spot.
    // It then grows out of the gear while it rises.
    obj->SetLocalPosition(gear);
    obj->SetLocalScale(eng::Vec3{0, 0, 0});
    obj->SetActive(true);
    eng::TweenManager& tweens = eng::Current().tweens();
    tweens.Scale(obj, eng::Vec3{1, 1, 1}, 0.2f);
    tweens.MoveLocal(obj, gear + eng::Vec3{0, DistanceY * static_cast<float>(pos), 0}, 0.4f);
}

void SettingBtns::fold(eng::Node* obj) {
    if (!obj) return;
    eng::TweenManager& tweens = eng::Current().tweens();
    // The shrinking starts 0.1 s after the move, so the toggle is seen heading for the gear first.
    // It ends at zero scale but stays active, as hiding it is left to Refresh.
    tweens.Scale(obj, eng::Vec3{0, 0, 0}, 0.2f).SetDelay(0.1f);
    tweens.MoveLocal(obj, m_Setting->localPosition(), 0.4f);
}
