#pragma once
// Sound cues through SDL_mixer. Without a sound device the game stays silent and goes on.
//
// The sound device is opened late: by the window after its first frame is on screen, or by
// the first cue if one comes sooner. SDL_mixer itself is loaded only then, so the dozen
// codec libraries behind it cost nothing before the first frame.
#include <string>
#include <unordered_map>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace eng::sdl {

struct MixerApi;

class SdlAudio : public AudioDevice {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Plays "Audio/merge1" (found as .wav or .ogg among the resources) on a free channel;
    // when all are busy, the one playing longest gives way.
    void Play(const std::string& clip, float volume = 1) override;
    void StopAll() override;

    // Opens the sound device unless that was tried already; whether sound plays.
    bool Open();
    bool open() { return Open(); }
    // Whether opening was tried (successfully or not).
    bool tried() const { return tried_; }
    static constexpr int kChannels = 16;

private:
    Mix_Chunk* Load(const std::string& clip);
    const MixerApi* mix_ = nullptr;
    bool tried_ = false;
    bool subsystem_ = false;
    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, reported once
};

}  // namespace eng::sdl
