#include "engine/sdl/SdlAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace eng::sdl {

SdlAudio::SdlAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warn(std::string("no sound: ") + SDL_GetError());
        return;
    }
    subsystem_ = true;
    // Small buffer: cues must start with the merge they belong to.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warn(std::string("no sound device, playing silently: ") + Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        chunks_.clear();
        Mix_CloseAudio();
    }
    Mix_Quit();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Load(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    Engine* engine = Engine::CurrentOrNull();
    const auto file = engine ? engine->resources().Resolve(clip, {".wav", ".ogg"}) : std::nullopt;
    if (!file) {
        log::Warn("sound " + clip + " not found");
    } else if (!(chunk = Mix_LoadWAV(file->string().c_str()))) {
        log::Warn("cannot load sound " + file->string() + ": " + Mix_GetError());
    }
    chunks_[clip] = chunk;
    return chunk;
}

void SdlAudio::Play(const std::string& clip, float volume) {
    if (!open_) return;
    Mix_Chunk* chunk = Load(clip);
    if (!chunk) return;
    if (!(volume > 0)) return;
    // The volume goes on the channel before the cue starts, so no sample plays louder.
    int channel = -1;
    for (int i = 0; i < kChannels && channel < 0; ++i)
        if (!Mix_Playing(i)) channel = i;
    if (channel < 0) {
        // Every channel is busy: cut the oldest cue rather than drop the new one.
        channel = Mix_GroupOldest(-1);
        if (channel < 0) return;
        Mix_HaltChannel(channel);
    }
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, 0);
}

void SdlAudio::StopAll() {
    if (open_) Mix_HaltChannel(-1);
}

}  // namespace eng::sdl
