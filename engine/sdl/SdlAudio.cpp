#include "engine/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/sdl/LateLibrary.h"

namespace eng::sdl {

// The few SDL_mixer calls the game makes, looked up in the library once it is loaded.
struct MixerApi {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
};

namespace {

// Loaded once per process, when sound is first opened.
const MixerApi* LoadMixer() {
    static const MixerApi* api = []() -> const MixerApi* {
        static MixerApi m;
        std::string error;
        const bool ok =
            LoadLate("libSDL2_mixer-2.0.so.0",
                     {Late("Mix_OpenAudio", m.OpenAudio), Late("Mix_CloseAudio", m.CloseAudio),
                      Late("Mix_Quit", m.Quit), Late("Mix_AllocateChannels", m.AllocateChannels),
                      Late("Mix_LoadWAV_RW", m.LoadWAV_RW), Late("Mix_FreeChunk", m.FreeChunk),
                      Late("Mix_PlayChannelTimed", m.PlayChannelTimed),
                      Late("Mix_HaltChannel", m.HaltChannel), Late("Mix_Playing", m.Playing),
                      Late("Mix_GroupOldest", m.GroupOldest), Late("Mix_Volume", m.Volume)},
                     error);
        if (!ok) log::Warn("no sound: " + error);
        return ok ? &m : nullptr;
    }();
    return api;
}

}  // namespace

bool SdlAudio::Open() {
    if (tried_) return open_;
    tried_ = true;
    mix_ = LoadMixer();
    if (!mix_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warn(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    // Small buffer: cues must start with the merge they belong to.
    if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warn(std::string("no sound device, playing silently: ") + Mix_GetError());
        return false;
    }
    open_ = true;
    mix_->AllocateChannels(kChannels);
    return true;
}

SdlAudio::~SdlAudio() {
    if (open_) {
        mix_->HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk) mix_->FreeChunk(chunk);
        chunks_.clear();
        mix_->CloseAudio();
    }
    if (mix_) mix_->Quit();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Load(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    Engine* engine = Engine::CurrentOrNull();
    const auto file = engine ? engine->resources().Resolve(clip, {".wav", ".ogg"}) : std::nullopt;
    if (!file) {
        log::Warn("sound " + clip + " not found");
    } else if (!(chunk = mix_->LoadWAV_RW(SDL_RWFromFile(file->string().c_str(), "rb"), 1))) {
        log::Warn("cannot load sound " + file->string() + ": " + Mix_GetError());
    }
    chunks_[clip] = chunk;
    return chunk;
}

void SdlAudio::Play(const std::string& clip, float volume) {
    if (!Open()) return;
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return;
    if (!(volume > 0)) return;
    // The volume goes on the channel before the cue starts, so no sample plays louder.
    int channel = -1;
    for (int i = 0; i < kChannels && channel < 0; ++i)
        if (!mix_->Playing(i)) channel = i;
    if (channel < 0) {
        // Every channel is busy: cut the oldest cue rather than drop the new one.
        channel = mix_->GroupOldest(-1);
        if (channel < 0) return;
        mix_->HaltChannel(channel);
    }
    mix_->Volume(channel,
                 static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    mix_->PlayChannelTimed(channel, chunk, 0, -1);
}

void SdlAudio::StopAll() {
    // Nothing can be playing before the device is open.
    if (open_) mix_->HaltChannel(-1);
}

}  // namespace eng::sdl
