#pragma once
// The board's visual feedback: a burst in the merged brick's colour where bricks merge,
// fireworks for a new best score or a won level (soft lights in their place with reduced
// motion), and a rain of hearts when a lost game is continued. The looks are particle effects in
// layouts/Effects (tuned there, drawn with the skin's effect pictures); this service places,
// colours and times them.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Math.h"
#include "save/SkinType.h"

namespace eng {
class Node;
class ParticleEffect;
}  // namespace eng

class EffectManager : public Toolkit::MonoSingleton<EffectManager> {
public:
    // Where the effects' looks are described.
    static constexpr const char* kLayout = "layouts/Effects";
    // A burst's copy is destroyed this long after it starts; the fireworks hide after theirs.
    static constexpr float kBurstSeconds = 2;
    static constexpr float kFireworksSeconds = 3;

    EffectManager();

    // The board's burst layer (it shares the bricks' frame) and the effect elements.
    void Bind(eng::Node* effectRoot, eng::Node* effect, eng::Node* fireEffect, eng::Node* heart,
              eng::Node* fireEffectCalm = nullptr);

    // A burst for a brick of number `num` at `pos` in the bricks' frame.
    void PlayEffect(eng::Vec3 pos, int num);
    // The fireworks (or with reduced motion their calm form) for three seconds, then `call`
    // (when given).
    void PlayFireworksDisplay(std::function<void()> call);
    // The hearts for their effect's main cycle, then `call` (when given).
    void PlayHeartDisplay(std::function<void()> call);

    // The colour of a burst for `num` in the skin in use: the skin's table entry, else white.
    eng::Color BurstColor(int num) const;

    eng::Node* m_EffectRoot = nullptr;
    eng::Node* m_Effect = nullptr;  // template; its first child carries the particles
    eng::Node* m_FireEffect = nullptr;
    eng::Node* m_FireEffectCalm = nullptr;
    eng::Node* m_Heart = nullptr;
    std::map<SkinType, std::map<int, std::string>> skinEffectColor;

    // What was played, newest last (the last kKeptBursts bursts), for the game's own checks.
    struct Burst {
        int num = 0;
        eng::Vec3 pos;
        eng::Color color;
    };
    static constexpr size_t kKeptBursts = 64;
    std::vector<Burst> m_Bursts;
    int m_Fireworks = 0;
    int m_Hearts = 0;

    // Registered by the first access, not at creation: the hook leaves out the base's
    // registration.
    void Awake() override {}

private:
    static void PlayAll(eng::Node* n);
};
