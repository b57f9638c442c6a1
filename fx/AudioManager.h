#pragma once
// The game's short sound cues. Every cue is one clip played once, so cues overlap freely and
// never cut each other off; there is no music. The clips are named in data/audio.json. Every
// cue asks the saved state whether sound is on at the moment it plays: when it is off nothing
// is heard, but the win and fail sequences still run their callbacks.
#include <functional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Routine.h"

class AudioManager : public Toolkit::MonoSingleton<AudioManager> {
public:
    // The clip table, a text resource: {"combine": [...], "hit": ..., "money": ..., ...}.
    static constexpr const char* kClipTable = "audio";

    void Awake() override;
    void Init() override;

    // The merge clip for position `count` of a merge chain (0 = the first merge after a
    // shot); chains longer than the list stay on its last clip.
    void PlayCombineAudio(int count);
    void PlayCombineAudio() { PlayCombineAudio(0); }
    void PlayHitAudio();
    void PlayMoneyAudio();
    void PlayCaidaiAudio();
    void PlayResurgenceAudio();
    // Plays the win (fail) clip at once, waits `delay` seconds (0: until the next frame) and
    // then runs `call`, if given, whether or not sound is on.
    void PlayWinAudio(std::function<void()> call, float delay);
    void PlayFailAudio(std::function<void()> call, float delay);

    // Reads the clip table again (after the data changed).
    void LoadClips();

    std::vector<std::string> m_Combine;
    std::string m_Hit;
    std::string m_Money;
    std::string m_Win;
    std::string m_Fail;
    std::string m_Caidai;
    std::string m_Resurgence;

private:
    static bool SoundOn();
    static void Play(const std::string& clip);
    void StartSequence(const std::string& clip, std::function<void()> call, float delay);
    eng::Routine ThenCall(std::function<void()> call, float delay);

    bool m_Loaded = false;
};
