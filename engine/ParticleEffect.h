#pragma once
// Stand-in for a particle system: it plays for its main cycle's duration (looping or
// not) with a start colour. The SDL backend draws a simple burst while it plays.
#include "engine/Component.h"
#include "engine/Math.h"

namespace eng {

class ParticleEffect : public CloneableComponent<ParticleEffect> {
public:
    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    float duration() const { return duration_; }
    void SetDuration(float d) { duration_ = d; }
    bool loop() const { return loop_; }
    void SetLoop(bool l) { loop_ = l; }
    Color startColor() const { return color_; }
    void SetStartColor(Color c);
    // Seconds since the current play started.
    float elapsed() const { return elapsed_; }

    void Update(float dt) override;

private:
    float duration_ = 1;
    bool loop_ = false;
    bool playing_ = false;
    float elapsed_ = 0;
    Color color_{};
};

}  // namespace eng
