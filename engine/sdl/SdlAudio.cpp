#include "engine/sdl/SdlAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng::sdl {

namespace {

// Locks the device's thread out of the channels for a scope.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : device_(d) {
        if (device_) SDL_LockAudioDevice(device_);
    }
    ~DeviceLock() {
        if (device_) SDL_UnlockAudioDevice(device_);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

bool SdlAudio::Open() {
    if (tried_) return device_ != 0;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warn(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // A cue must start with the merge it belongs to: 2048 frames are 46 ms at 44.1 kHz,
    // within what a player notices, and the device's thread wakes half as often as with
    // 1024 (it wakes for every buffer, silent ones too, all the time the game runs).
    want.samples = 2048;
    want.callback = &SdlAudio::Mix;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the hardware takes, so the clips are
    // converted once, to this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &deviceFormat_, 0);
    if (device_ == 0) {
        log::Warn(std::string("no sound device, playing silently: ") + SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Mix(void* self, Uint8* stream, int length) {
    auto& audio = *static_cast<SdlAudio*>(self);
    std::memset(stream, audio.deviceFormat_.silence, static_cast<size_t>(length));
    for (Channel& c : audio.channels_) {
        if (!c.clip) continue;
        const size_t left = c.clip->samples.size() - c.position;
        const size_t n = std::min(left, static_cast<size_t>(length));
        // Adds with clipping, as every mixer on SDL does.
        SDL_MixAudioFormat(stream, c.clip->samples.data() + c.position, audio.deviceFormat_.format,
                           static_cast<Uint32>(n), c.volume);
        c.position += n;
        if (c.position >= c.clip->samples.size()) c.clip.reset();
    }
}

std::shared_ptr<const SdlAudio::Clip> SdlAudio::Load(const std::string& clip) {
    if (auto it = clips_.find(clip); it != clips_.end()) return it->second;
    std::shared_ptr<Clip> made;
    Engine* engine = Engine::CurrentOrNull();
    const auto file = engine ? engine->resources().Resolve(clip, {".wav"}) : std::nullopt;
    SDL_AudioSpec wavFormat{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (!file) {
        log::Warn("sound " + clip + " not found");
    } else if (!SDL_LoadWAV(file->string().c_str(), &wavFormat, &data, &bytes)) {
        log::Warn("cannot load sound " + file->string() + ": " + SDL_GetError());
    } else {
        SDL_AudioCVT cvt;
        const int built =
            SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                              deviceFormat_.format, deviceFormat_.channels, deviceFormat_.freq);
        if (built < 0) {
            log::Warn("cannot convert sound " + file->string() + ": " + SDL_GetError());
        } else {
            made = std::make_shared<Clip>();
            made->samples.resize(static_cast<size_t>(bytes) * std::max(cvt.len_mult, 1));
            std::memcpy(made->samples.data(), data, bytes);
            cvt.buf = made->samples.data();
            cvt.len = static_cast<int>(bytes);
            if (built > 0 && SDL_ConvertAudio(&cvt) != 0) {
                log::Warn("cannot convert sound " + file->string() + ": " + SDL_GetError());
                made.reset();
            } else {
                // Whole sample frames only, so a channel never ends half-way into one.
                const size_t frame =
                    static_cast<size_t>(SDL_AUDIO_BITSIZE(deviceFormat_.format) / 8) *
                    std::max<size_t>(deviceFormat_.channels, 1);
                const size_t length = built > 0 ? static_cast<size_t>(cvt.len_cvt) : bytes;
                made->samples.resize(length - length % frame);
                made->samples.shrink_to_fit();
            }
        }
        SDL_FreeWAV(data);
    }
    clips_[clip] = made;
    return made;
}

void SdlAudio::Play(const std::string& clip, float volume) {
    if (!Open()) return;
    std::shared_ptr<const Clip> sound = Load(clip);
    if (!sound || sound->samples.empty()) return;
    if (!(volume > 0)) return;
    DeviceLock lock(device_);
    Channel* channel = nullptr;
    for (Channel& c : channels_)
        if (!c.clip) {
            channel = &c;
            break;
        }
    if (!channel) {
        // Every channel is busy: cut the oldest cue rather than drop the new one.
        channel = &*std::min_element(
            std::begin(channels_), std::end(channels_),
            [](const Channel& a, const Channel& b) { return a.started < b.started; });
    }
    // The volume goes with the cue, so no sample plays louder.
    channel->volume =
        static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * SDL_MIX_MAXVOLUME));
    channel->clip = std::move(sound);
    channel->position = 0;
    channel->started = ++plays_;
}

void SdlAudio::StopAll() {
    // Nothing can be playing before the device is open.
    if (!device_) return;
    DeviceLock lock(device_);
    for (Channel& c : channels_) c.clip.reset();
}

int SdlAudio::playingCount() {
    DeviceLock lock(device_);
    int n = 0;
    for (const Channel& c : channels_) n += c.clip != nullptr;
    return n;
}

}  // namespace eng::sdl
