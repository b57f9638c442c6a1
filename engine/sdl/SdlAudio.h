#pragma once
// Sound cues through SDL_mixer. Without a sound device the game stays silent and goes on.
#include <string>
#include <unordered_map>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace eng::sdl {

class SdlAudio : public AudioDevice {
public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Plays "Audio/merge1" (found as .wav or .ogg among the resources) on a free channel;
    // when all are busy, the one playing longest gives way.
    void Play(const std::string& clip, float volume = 1) override;
    void StopAll() override;

    bool open() const { return open_; }
    static constexpr int kChannels = 16;

private:
    Mix_Chunk* Load(const std::string& clip);
    bool subsystem_ = false;
    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported once
};

}  // namespace eng::sdl
