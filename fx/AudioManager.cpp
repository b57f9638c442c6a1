#include "fx/AudioManager.h"

#include <string>

#include "engine/Engine.h"

void AudioManager::PlayCombineAudio(int count) {
    log.Add("PlayCombineAudio(" + std::to_string(count) + ")");
}

void AudioManager::PlayWinAudio(std::function<void()> call, float delay) {
    log.Add("PlayWinAudio");
    if (call) eng::Current().routines().After(delay, std::move(call), this);
}

void AudioManager::PlayFailAudio(std::function<void()> call, float delay) {
    log.Add("PlayFailAudio");
    if (call) eng::Current().routines().After(delay, std::move(call), this);
}
