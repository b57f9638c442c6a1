#pragma once
// What a particle effect sends out, as data: when particles come (a steady rate over the
// main cycle and bursts at given moments), how long each lives, how it starts (speed and
// direction within a cone, distance from the centre, size, turn), what moves it (gravity,
// drag, spin) and how its colour and size change over its life. Distances are design
// pixels in the effect's own space, times are seconds.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "nlohmann/json_fwd.hpp"

namespace eng {

struct ParticleEmitter {
    struct Span {
        float min = 0, max = 0;
    };
    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 0;
    };
    struct ColorKey {
        float t = 0;  // 0 at birth, 1 at death
        Color color;  // multiplies the particle's start colour
    };
    struct SizeKey {
        float t = 0;
        float scale = 1;  // multiplies the particle's start size
    };

    float duration = 1;  // the main cycle
    bool loop = false;
    bool playOnAwake = true;  // plays when its node first runs
    float rate = 0;           // particles a second while the cycle runs
    std::vector<Burst> bursts;
    int maxParticles = 32;  // alive at once; more are not born
    Span lifetime{1, 1};
    Span speed{0, 0};
    float angle = 90;            // middle of the cone, degrees counter-clockwise from +x
    float spread = 360;          // width of the cone, degrees
    float radius = 0;            // particles start within this distance of the centre
    Span size{32, 32};           // height of the picture; its width follows the picture's shape
    Span rotation{0, 0};         // start turn, degrees
    Span spin{0, 0};             // degrees a second
    bool alignToMotion = false;  // turned along its velocity (streaks)
    Vec2 gravity{0, 0};          // design pixels a second squared
    float drag = 0;              // share of its speed a particle loses a second
    Color startColor;
    std::vector<ColorKey> colorOverLife;  // sorted by t; none: unchanged
    std::vector<SizeKey> sizeOverLife;    // sorted by t; none: unchanged
    std::string sprite;                   // picture path; none: a plain square

    Color ColorAt(float t) const;
    float SizeAt(float t) const;
};

// Reads an emitter from a layout's "particles" section. A member that is missing keeps its
// default; one that is malformed or out of range keeps it too and is reported through
// `warn` (one line each), so a damaged layout still shows an effect.
ParticleEmitter ReadParticleEmitter(const nlohmann::json& desc,
                                    const std::function<void(const std::string&)>& warn);

}  // namespace eng
