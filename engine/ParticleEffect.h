#pragma once
// A particle system: it sends out particles as its emitter describes, moves them every
// frame and shows each as a picture on a child node of its own (a plain image widget), so
// whatever draws the scene draws the particles too, and only where they are.
//
// Play starts the main cycle (the bursts due at its start come out at once); a cycle that
// does not loop ends after its duration, and the effect has stopped playing once its last
// particle has died. Stop ends it at once and clears the particles. Randomness comes from
// the engine's effects source: a seeded run shows the same particles every time, and the
// game's own draws are left alone.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ParticleEmitter.h"
#include "engine/Sprite.h"

namespace eng {

class Image;
class Random;

class ParticleEffect final : public Component {
public:
    // Names the child nodes that show the particles.
    static constexpr const char* kParticleNode = "~particle";

    void Play();
    void Stop();
    // Emitting or with particles alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    float duration() const { return emitter_.duration; }
    void SetDuration(float d) { emitter_.duration = d < 0 ? 0 : d; }
    bool loop() const { return emitter_.loop; }
    void SetLoop(bool l) { emitter_.loop = l; }
    // The colour new particles are born with; particles already out keep theirs.
    Color startColor() const { return emitter_.startColor; }
    void SetStartColor(Color c) { emitter_.startColor = c; }
    // Seconds since the current play started.
    float elapsed() const { return elapsed_; }

    const ParticleEmitter& emitter() const { return emitter_; }
    void SetEmitter(ParticleEmitter e) { emitter_ = std::move(e); }
    const SpritePtr& sprite() const { return sprite_; }
    // The picture of the particles born from now on (a skin change gives a new one).
    void SetSprite(SpritePtr s) { sprite_ = std::move(s); }

    struct Particle {
        Vec2 pos, vel;
        float age = 0, life = 1;
        float size = 1, turn = 0, spin = 0;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    std::unique_ptr<Component> Clone() const override;
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    Random& Rng() const;
    void Emit(int count);
    void EmitBursts(float from, float to, bool fromIncluded);
    // Moves the child nodes to the particles; the nodes a finished effect no longer needs
    // are destroyed.
    void Show();
    void Finish();

    ParticleEmitter emitter_;
    SpritePtr sprite_;
    bool playing_ = false;
    bool emitting_ = false;
    bool played_ = false;  // by Play or on its own: playOnAwake waits for neither
    float elapsed_ = 0;
    float cycle_ = 0;  // seconds into the current cycle
    float owed_ = 0;   // particles the rate has earned and not yet sent
    std::vector<Particle> particles_;
    // Child nodes, one per particle slot, with their pictures (looked up once: every frame
    // sets every particle's colour).
    struct Shown {
        Node* node;
        Image* image;
    };
    std::vector<Shown> shown_;
};

}  // namespace eng
