#include "fx/EffectManager.h"

#include <string>

void EffectManager::PlayEffect(eng::Vec3 pos, int num) {
    log.Add("PlayEffect(" + std::to_string(num) + "," + std::to_string(static_cast<int>(pos.x)) +
            "," + std::to_string(static_cast<int>(pos.y)) + ")");
}

void EffectManager::PlayFireworksDisplay(std::function<void()> call) {
    log.Add("PlayFireworksDisplay");
    if (call) call();
}
