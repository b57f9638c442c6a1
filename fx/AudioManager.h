#pragma once
// STAND-IN for the sound service until the sound cues are built: every cue is recorded in
// `log`; the win and fail sequences wait `delay` seconds (0: the next frame) and then run
// their callback, as the real ones do whether or not sound is on.
#include <functional>

#include "core/MonoSingleton.h"
#include "flow/CallLog.h"

class AudioManager : public Toolkit::MonoSingleton<AudioManager> {
public:
    void PlayHitAudio() { log.Add("PlayHitAudio"); }
    void PlayCombineAudio(int count);
    void PlayCaidaiAudio() { log.Add("PlayCaidaiAudio"); }
    void PlayMoneyAudio() { log.Add("PlayMoneyAudio"); }
    void PlayWinAudio(std::function<void()> call, float delay);
    void PlayFailAudio(std::function<void()> call, float delay);

    CallLog log;
};
