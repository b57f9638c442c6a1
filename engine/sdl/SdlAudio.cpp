#include "engine/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"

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

template <class F>
bool Find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// Loaded once per process and never unloaded: its codec libraries keep global state that
// outlives any one sound device.
const MixerApi* LoadMixer() {
    static const MixerApi* api = []() -> const MixerApi* {
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            log::Warn(std::string("no sound: cannot load SDL_mixer (") + (why ? why : "?") + ")");
            return nullptr;
        }
        static MixerApi m;
        const bool all =
            Find(lib, "Mix_OpenAudio", m.OpenAudio) && Find(lib, "Mix_CloseAudio", m.CloseAudio) &&
            Find(lib, "Mix_Quit", m.Quit) &&
            Find(lib, "Mix_AllocateChannels", m.AllocateChannels) &&
            Find(lib, "Mix_LoadWAV_RW", m.LoadWAV_RW) && Find(lib, "Mix_FreeChunk", m.FreeChunk) &&
            Find(lib, "Mix_PlayChannelTimed", m.PlayChannelTimed) &&
            Find(lib, "Mix_HaltChannel", m.HaltChannel) && Find(lib, "Mix_Playing", m.Playing) &&
            Find(lib, "Mix_GroupOldest", m.GroupOldest) && Find(lib, "Mix_Volume", m.Volume);
        if (!all) {
            log::Warn("no sound: this SDL_mixer lacks a function the game uses");
            return nullptr;
        }
        return &m;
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
