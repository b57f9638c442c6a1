/*
 * Runs a particle effect on a node: births, motion, ageing and the child nodes that display the
 * particles. Play resets the cycle and emits the bursts at time 0; each Update then moves and ages
 * the particles, drops the dead, emits what bursts and rate call for, and ends with Show or, once
 * nothing is emitted or alive, Finish. Emission therefore follows motion, so a new particle is
 * first shown at its birth place. Particles and display nodes are two lists matched by index
 * alone.
 */
#include "engine/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Random.h"

namespace eng {

namespace {

// Equal ends take no random draw, so turning a fixed setting into a range shifts the later draws
// of a seeded run.
float Pick(Random& rng, ParticleEmitter::Span s) {
    return s.min == s.max ? s.min : rng.Range(s.min, s.max);
}

}  // namespace

std::unique_ptr<Component> ParticleEffect::Clone() const {
    // A copy starts idle with the same settings; the particles stay with the original.
    auto copy = std::make_unique<ParticleEffect>();
    copy->emitter_ = emitter_;
    copy->sprite_ = sprite_;
    return copy;
}

void ParticleEffect::Awake() {
    // A copied subtree brings copies of the original's particle nodes along; they show
    // particles this effect does not have.
    if (!node()) return;
    for (const auto& c : node()->children())
        if (c->name() == kParticleNode) c->Destroy();
}

void ParticleEffect::Start() {
    if (emitter_.playOnAwake && !played_) Play();
}

void ParticleEffect::OnDestroy() {
    shown_.clear();
    particles_.clear();
}

Random& ParticleEffect::Rng() const {
    static Random fallback{1};
    if (Engine* e = Engine::CurrentOrNull()) return e->effectsRandom();
    return fallback;
}

// Particles still alive from an earlier play are kept; the cycle, the burst position and the owed
// fraction begin again.
void ParticleEffect::Play() {
    played_ = true;
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0;
    cycle_ = 0;
    owed_ = 0;
    EmitBursts(0, 0, true);
    if (!emitter_.loop && emitter_.duration <= 0) emitting_ = false;
    if (!emitting_ && particles_.empty())
        Finish();
    else
        Show();
}

void ParticleEffect::Stop() {
    emitting_ = false;
    particles_.clear();
    if (playing_) Finish();
}

void ParticleEffect::Finish() {
    playing_ = false;
    for (const Shown& s : shown_) s.node->Destroy();
    shown_.clear();
}

void ParticleEffect::Emit(int count) {
    const size_t most = static_cast<size_t>(std::max(0, emitter_.maxParticles));
    Random& rng = Rng();
    const ParticleEmitter& e = emitter_;
    for (int i = 0; i < count && particles_.size() < most; ++i) {
        Particle p;
        const float dir = e.spread > 0 ? e.angle + rng.Range(-e.spread / 2, e.spread / 2) : e.angle;
        float c, s;
        CosSinDegrees(dir, c, s);
        const float speed = Pick(rng, e.speed);
        p.vel = {c * speed, s * speed};
        if (e.radius > 0) {
            // Even over the disc, not crowded at its centre.
            const float r = e.radius * std::sqrt(rng.Value());
            float rc, rs;
            CosSinDegrees(rng.Range(0.0f, 360.0f), rc, rs);
            p.pos = {rc * r, rs * r};
        }
        p.life = Pick(rng, e.lifetime);
        p.size = Pick(rng, e.size);
        p.turn = Pick(rng, e.rotation);
        p.spin = Pick(rng, e.spin);
        p.color = e.startColor;
        particles_.push_back(p);
    }
}

void ParticleEffect::EmitBursts(float from, float to, bool fromIncluded) {
    int count = 0;
    for (const auto& b : emitter_.bursts)
        if ((b.time > from || (fromIncluded && b.time == from)) && b.time <= to) count += b.count;
    if (count > 0) Emit(count);
}

void ParticleEffect::Update(float dt) {
    if (!playing_) return;
    // The negated test also turns a NaN step into 0.
    if (!(dt > 0)) dt = 0;
    elapsed_ += dt;

    const ParticleEmitter& e = emitter_;
    // Drag 2 with a step of 0.1 keeps 0.8 of the speed; the floor at 0 stops a long frame from
    // reversing it.
    const float keep = e.drag > 0 ? std::max(0.0f, 1 - e.drag * dt) : 1;
    for (Particle& p : particles_) {
        p.age += dt;
        p.vel = Vec2{p.vel.x + e.gravity.x * dt, p.vel.y + e.gravity.y * dt} * keep;
        p.pos = p.pos + p.vel * dt;
        p.turn += p.spin * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return !(p.age < p.life); }),
                     particles_.end());

    if (emitting_) {
        // A duration of 0 must not count as looping, or the wrap below would never end.
        const bool loops = e.loop && e.duration > 0;
        float from = cycle_, to = cycle_ + dt;
        bool fromIncluded = false;
        if (!loops && to >= e.duration) {
            to = e.duration;
            emitting_ = false;
        }
        owed_ += e.rate * (to - from);
        // A frame can span the end of a looping cycle: the rest of this cycle, then the
        // start of the next (whose bursts at 0 come out again).
        while (loops && to >= e.duration) {
            // With duration 1, cycle_ 0.9 and a step of 0.3: the bursts after 0.9 up to 1 come
            // here, then those from 0 to 0.2 after the loop.
            EmitBursts(from, e.duration, fromIncluded);
            from = 0;
            to -= e.duration;
            fromIncluded = true;
        }
        EmitBursts(from, to, fromIncluded);
        cycle_ = to;
        // A hair over, so that rounding of many small steps does not lose a particle.
        const int due = static_cast<int>(owed_ + 1e-4f);
        // The fraction waits for the next frame: 2.7 owed sends 2 and keeps 0.7. Births refused by
        // the limit are not owed again.
        owed_ -= static_cast<float>(due);
        if (due > 0) Emit(due);
    }
    if (!emitting_ && particles_.empty()) {
        Finish();
        return;
    }
    Show();
}

void ParticleEffect::Show() {
    Node* host = node();
    if (!host) return;
    // Where nothing draws, the particles are still simulated (their random draws keep every
    // later effect as it would be) but get no pictures.
    if (const Engine* e = Engine::CurrentOrNull(); e && !e->backendDraws()) return;
    // The pool grows to the largest number shown, and spare nodes are hidden, not destroyed, until
    // Finish.
    while (shown_.size() < particles_.size()) {
        Node* n = host->AddChild(kParticleNode);
        auto* img = n->AddComponent<Image>();
        img->SetRaycastTarget(false);
        shown_.push_back({n, img});
    }
    const float aspect = sprite_ && sprite_->height() > 0
                             ? static_cast<float>(sprite_->width()) / sprite_->height()
                             : 1.0f;
    for (size_t i = 0; i < shown_.size(); ++i) {
        Node* n = shown_[i].node;
        if (i >= particles_.size()) {
            n->SetActive(false);
            continue;
        }
        // Slots shift when dead particles are erased, so a node may show a different particle than
        // last frame and needs everything set again.
        const Particle& p = particles_[i];
        const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1;
        const float h = p.size * emitter_.SizeAt(t);
        const Color k = emitter_.ColorAt(t);
        n->SetActive(true);
        n->SetLocalPosition({p.pos.x, p.pos.y, 0});
        n->SetSize({h * aspect, h});
        n->SetRotation(emitter_.alignToMotion ? std::atan2(p.vel.y, p.vel.x) * 180 / 3.14159265f
                                              : p.turn);
        Image* img = shown_[i].image;
        if (img->sprite() != sprite_) img->SetSprite(sprite_);
        img->SetColor({p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a});
    }
}

}  // namespace eng
