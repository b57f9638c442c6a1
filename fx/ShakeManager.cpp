/*
 * Runs a position shake or, with reduced motion, a brief dim on its own node, and vibrates the
 * phone separately. Awake records the rest position and reads the settings, so it has to run
 * before the first shake. An m_ShakeTime of zero turns off both forms of the screen effect, but
 * not the vibration. m_Running holds the latest effect so that the next one can end it.
 */
#include "fx/ShakeManager.h"

#include <nlohmann/json.hpp>

#include "core/DebugTool.h"
#include "engine/Engine.h"
#include "engine/Json.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "fx/ReducedMotion.h"
#include "save/GameDataManager.h"

void ShakeManager::Awake() {
    MonoSingleton::Awake();
    // Shakes start from and return to this position, which is taken once; if the node is moved
    // later, the next shake puts it back here.
    m_DefPos = node()->localPosition();
    const std::string& data = node()->layoutData();
    if (data.empty()) return;
    const auto doc = eng::ParseJson(data);
    const auto it = doc.is_object() ? doc.find("shake") : doc.end();
    if (it == doc.end()) return;
    if (!it->is_object()) {
        DebugTool::Warn("shake settings are not an object; the board does not shake");
        return;
    }
    // A missing or rejected time leaves m_ShakeTime at 0, which keeps the screen still.
    if (auto t = it->find("time"); t != it->end() && t->is_number() && t->get<float>() >= 0)
        m_ShakeTime = t->get<float>();
    else if (t != it->end())
        DebugTool::Warn("shake \"time\" is not a number of seconds; the board does not shake");
    if (auto s = it->find("strength"); s != it->end()) {
        if (s->is_array() && s->size() >= 2 && s->size() <= 3 && (*s)[0].is_number() &&
            (*s)[1].is_number() && (s->size() == 2 || (*s)[2].is_number()))
            m_ShakeValue = {(*s)[0].get<float>(), (*s)[1].get<float>(),
                            s->size() == 3 ? (*s)[2].get<float>() : 0.0f};
        else
            DebugTool::Warn("shake \"strength\" is not [x, y]; the board does not shake");
    }
    if (auto c = it->find("calm"); c != it->end()) {
        if (!c->is_object()) {
            DebugTool::Warn("shake \"calm\" is not an object; reduced motion dims as by default");
            return;
        }
        // `most` is inclusive: alpha may be 0 to 1 and time 0 to 5 seconds. A rejected value
        // leaves `out` alone.
        auto read = [&c](const char* key, float most, float& out) {
            auto v = c->find(key);
            if (v == c->end()) return;
            if (v->is_number() && v->get<float>() >= 0 && v->get<float>() <= most)
                out = v->get<float>();
            else
                DebugTool::WarnFormat("shake \"calm\" \"{0}\" is out of range; the default stays",
                                      {key});
        };
        read("alpha", 1, m_CalmAlpha);
        read("time", 5, m_CalmTime);
    }
}

void ShakeManager::DoShake() {
    ++m_Shakes;
    ScreenShake();
    PhoneShake();
}

void ShakeManager::ScreenShake() {
    if (!(m_ShakeTime > 0)) return;
    eng::Node* view = node();
    // A shake still running is cut short where it is: the new one starts from rest, and
    // both end there.
    m_Running.Kill();
    view->SetLocalPosition(m_DefPos);
    if (motion::Reduced()) {
        m_Running = motion::Dip(view, m_CalmAlpha, m_CalmTime);
        return;
    }
    const eng::Vec3 rest = m_DefPos;
    m_Running = eng::Current()
                    .tweens()
                    .ShakePosition(view, m_ShakeTime, m_ShakeValue, 10, 90, true)
                    .OnComplete([view, rest] { view->SetLocalPosition(rest); });
}

void ShakeManager::PhoneShake() {
    // Depends on the player's vibration setting alone; reduced motion does not mute it.
    if (!GameDataManager::Instance()->PhoneShake()) return;
    eng::Current().platform().Vibrate();
    DebugTool::Warn("shake");
}
