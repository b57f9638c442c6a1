#pragma once
// Sound cues, mixed on SDL's own audio device. Without a sound device the game stays silent
// and goes on.
//
// The game's cues are WAV files, which SDL reads by itself: no mixer library and none of
// the dozen codec libraries one brings are loaded. Each clip is read and converted to the
// device's format the first time it plays; the device's thread adds the playing channels
// together.
//
// The sound device is opened late: by the window after its first frame is on screen, or by
// the first cue if one comes sooner.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace eng::sdl {

class SdlAudio : public AudioDevice {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Plays "Audio/merge1" (found as .wav among the resources) on a free channel; when all
    // are busy, the one playing longest gives way.
    void Play(const std::string& clip, float volume = 1) override;
    void StopAll() override;

    // Opens the sound device unless that was tried already; whether sound plays.
    bool Open();
    bool open() { return Open(); }
    // Whether opening was tried (successfully or not).
    bool tried() const { return tried_; }
    // Channels with a cue still playing.
    int playingCount();
    static constexpr int kChannels = 16;

private:
    // A clip in the device's own format.
    struct Clip {
        std::vector<Uint8> samples;
    };
    struct Channel {
        std::shared_ptr<const Clip> clip;  // null: free
        size_t position = 0;               // bytes played
        int volume = SDL_MIX_MAXVOLUME;
        uint64_t started = 0;  // order of the Play that started it
    };
    std::shared_ptr<const Clip> Load(const std::string& clip);
    static void Mix(void* self, Uint8* stream, int length);

    bool tried_ = false;
    bool subsystem_ = false;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec deviceFormat_{};
    uint64_t plays_ = 0;
    // The device's thread reads the channels: changed only with the device locked.
    Channel channels_[kChannels];
    std::unordered_map<std::string, std::shared_ptr<const Clip>> clips_;  // null: missing
};

}  // namespace eng::sdl
