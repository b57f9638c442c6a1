#include "fx/EffectManager.h"

void EffectManager::PlayEffect(eng::Vec3 pos, int num) {
    m_Bursts.push_back({num, pos});
}

void EffectManager::PlayFireworksDisplay(std::function<void()> call) {
    ++m_Fireworks;
    if (call) call();
}

void EffectManager::PlayHeartDisplay(std::function<void()> call) {
    ++m_Hearts;
    if (call) call();
}
