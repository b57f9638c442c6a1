// The particle system on the headless engine: emitters read from layout data, particles
// simulated by the frame, shown as child images, and the same for the same seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ParticleEffect.h"
#include "engine/ParticleEmitter.h"
#include "nlohmann/json.hpp"
#include "tests/support/HeadlessEngine.h"

namespace {

using eng::ParticleEffect;
using eng::ParticleEmitter;

// Lifetime, speed, size and spin are ranges, so each particle depends on random draws and a change
// of seed shows. It does not start by itself; callers use `Play`.
ParticleEmitter Spray() {
    ParticleEmitter e;
    e.duration = 1;
    e.rate = 20;
    // Pairs of time and count: 8 particles at the start and 4 more after half a second, on top of
    // the 20 per second.
    e.bursts = {{0, 8}, {0.5f, 4}};
    e.lifetime = {0.3f, 0.8f};
    e.speed = {50, 200};
    e.size = {10, 30};
    e.spin = {-90, 90};
    e.radius = 15;
    e.gravity = {0, -100};
    e.drag = 1;
    e.playOnAwake = false;
    return e;
}

// Floats are compared exactly, with no tolerance, since equal seeds must repeat bit for bit. The
// lengths count too, so a differing number of particles is also caught.
struct Snapshot {
    std::vector<float> values;
    bool operator==(const Snapshot&) const = default;
};

// Every particle's place, speed, size and turn, frame by frame, for a spray played on an
// engine of `seed`.
Snapshot PlaySpray(uint64_t seed, uint64_t* gameDrawAfter = nullptr, bool drawn = true) {
    test_support::HeadlessEngine run;
    eng::EngineConfig config;
    config.seed = seed;
    eng::Engine& engine = run.Open(std::move(config));
    // Set before the effect exists, so that no frame runs under the other setting.
    run.backend().SetNothingDraws(!drawn);
    eng::Node* host = engine.scene().CreateNode("Spray");
    auto* fx = host->AddComponent<ParticleEffect>();
    fx->SetEmitter(Spray());
    fx->Play();
    Snapshot s;
    size_t pictures = 0;
    // At 30 frames a second this is about 1.33 s, past the emitter's 1 s, so both the emission and
    // part of the dying out are recorded.
    for (int f = 0; f < 40; ++f) {
        engine.Step();
        for (const auto& p : fx->particles())
            s.values.insert(s.values.end(), {p.pos.x, p.pos.y, p.vel.x, p.size, p.turn});
        // Stored as 1 or 0 each frame, so the frame in which the effect stops is part of the
        // comparison.
        s.values.push_back(fx->isPlaying());
        // Shown as pictures only where something draws them.
        pictures = std::max(pictures, host->childCount());
    }
    // The highest child count over the run is used because particle nodes come and go.
    EXPECT_EQ(pictures > 0, drawn);
    // Drawn after all the frames: had the effect used the engine's random source, this number
    // would have moved on from the first one of the seed.
    if (gameDrawAfter) *gameDrawAfter = engine.random().NextU64();
    return s;
}

TEST(Particles, TheSameSeedGivesTheSameParticlesAndLeavesTheGamesDrawsAlone) {
    uint64_t drawA = 0, drawB = 0;
    const Snapshot a = PlaySpray(5, &drawA), b = PlaySpray(5, &drawB), c = PlaySpray(6);
    ASSERT_FALSE(a.values.empty());
    EXPECT_EQ(a, b);
    // Guards against an effect that ignores the seed, which would pass the check above.
    EXPECT_NE(a, c);
    // The game's own random source gives what it gives without any effect.
    EXPECT_EQ(drawA, eng::Random(5).NextU64());
    EXPECT_EQ(drawA, drawB);
}

// A run without drawing must consume the same random numbers, or the results would depend on
// whether a screen is there.
TEST(Particles, WhereNothingDrawsTheyPlayTheSameWithoutPictures) {
    uint64_t drawn = 0, undrawn = 0;
    EXPECT_EQ(PlaySpray(5, &drawn, true), PlaySpray(5, &undrawn, false));
    EXPECT_EQ(drawn, undrawn);
}

class ParticleFrames : public ::testing::Test {
protected:
    test_support::HeadlessEngine run;
    // Needs `run` to be built already, so it has to stay below it.
    eng::Engine& engine = run.Open();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step();
    }
    // Counts active children with the particle name only, so hidden particle nodes and other
    // children of the host are left out.
    static int Shown(const eng::Node* n) {
        int count = 0;
        for (const auto& c : n->children())
            if (c->name() == ParticleEffect::kParticleNode && c->activeSelf()) ++count;
        return count;
    }
};

TEST_F(ParticleFrames, ABurstEndsAndFreesItsNodes) {
    eng::Node* n = engine.scene().CreateNode("Burst");
    auto* fx = n->AddComponent<ParticleEffect>();
    ParticleEmitter e;
    e.duration = 0.2f;
    e.bursts = {{0, 12}};
    e.lifetime = {0.4f, 0.5f};
    // Equal ends make the speed fixed, so the distance covered can be worked out from the time.
    e.speed = {100, 100};
    e.colorOverLife = {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 0}}};
    e.sizeOverLife = {{0, 1}, {1, 0.5f}};
    e.size = {20, 20};
    e.startColor = {1, 0, 0, 1};
    fx->SetEmitter(e);
    Frames(1);  // playOnAwake: its first frame starts it
    ASSERT_TRUE(fx->isPlaying());
    EXPECT_EQ(fx->particles().size(), 12u);
    EXPECT_EQ(Shown(n), 12);
    Frames(5);  // 0.2 s (it moved in its first frame too): out, smaller, fading, still red
    const eng::Node* first = n->child(0);
    // 100 units a second for 0.2 s is 20. The distance from the host is measured, so the direction
    // the particle took does not matter.
    EXPECT_NEAR(std::hypot(first->localPosition().x, first->localPosition().y), 20, 0.5f);
    // With a lifetime of 0.4 to 0.5 s it is 40 to 50 percent through its life, which puts the size
    // between 15 and 16.
    EXPECT_LT(first->size().y, 20);
    // The start color is multiplied by the color over life: red stays 1, green stays 0, and alpha
    // is by now between 0.5 and 0.6.
    const eng::Color c = first->GetComponent<eng::Image>()->color();
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0);
    EXPECT_LT(c.a, 0.8f);
    EXPECT_GT(c.a, 0.2f);
    Frames(10);  // 0.5 s: every particle has died
    EXPECT_FALSE(fx->isPlaying());
    EXPECT_TRUE(fx->particles().empty());
    EXPECT_EQ(n->childCount(), 0u);  // its nodes went at the end of that frame
    // Idle frames after the end must not count as changed, or a finished effect would keep the
    // screen being redrawn.
    const uint64_t changed = engine.changedFrames();
    Frames(3);
    EXPECT_EQ(engine.changedFrames(), changed);  // nothing left to draw
}

TEST_F(ParticleFrames, ALoopKeepsItsRateWithinItsMostAlive) {
    auto* fx = engine.scene().CreateNode("Fountain")->AddComponent<ParticleEffect>();
    ParticleEmitter e;
    e.loop = true;
    e.duration = 0.5f;
    e.rate = 60;
    e.bursts = {{0, 5}};
    e.lifetime = {2, 2};
    e.maxParticles = 40;
    fx->SetEmitter(e);
    fx->Play();
    // `Play` emits the burst at time 0 itself, before any frame has run.
    EXPECT_EQ(fx->particles().size(), 5u);
    Frames(15);  // 0.5 s: 30 by the rate, and the next cycle's burst of 5
    // With the first 5 that makes 40, exactly the limit; none has died yet, as each lives 2 s.
    EXPECT_EQ(fx->particles().size(), 40u);
    // Three more seconds let old particles die and new ones replace them. Without the limit, 60 a
    // second living 2 s would be about 120 alive, plus bursts.
    Frames(90);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_LE(fx->particles().size(), 40u);
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
    // Stopping removes the living particles at once instead of letting them run out.
    EXPECT_TRUE(fx->particles().empty());
}

TEST_F(ParticleFrames, ACopyStartsIdleWithTheSameSettingsAndNoneOfTheParticles) {
    eng::Node* n = engine.scene().CreateNode("Original");
    auto* fx = n->AddComponent<ParticleEffect>();
    ParticleEmitter e = Spray();
    fx->SetEmitter(e);
    fx->Play();
    Frames(2);
    ASSERT_GT(n->childCount(), 0u);
    eng::Node* copy = n->Clone(nullptr, true);
    auto* cfx = copy->GetComponent<ParticleEffect>();
    ASSERT_NE(cfx, nullptr);
    // The settings are copied but the running state is not, and because the spray does not play on
    // awake, the next frame does not start it either.
    EXPECT_FALSE(cfx->isPlaying());
    EXPECT_EQ(cfx->emitter().rate, 20);
    Frames(1);
    EXPECT_EQ(copy->childCount(), 0u);  // the copied particle nodes are gone
}

// One JSON text for the reader, the exact number of warnings it must cause, and a check of the
// emitter that results.
struct EmitterCase {
    std::string name;
    std::string json;
    int warnings;
    std::function<void(const ParticleEmitter&)> check;
};
// GoogleTest finds this by argument type and prints the name for a failing case; it must stay in
// the namespace of `EmitterCase`.
void PrintTo(const EmitterCase& c, std::ostream* os) {
    *os << c.name;
}

class EmitterData : public ::testing::TestWithParam<EmitterCase> {};

TEST_P(EmitterData, BadValuesKeepTheirDefaults) {
    const EmitterCase& c = GetParam();
    std::vector<std::string> warned;
    const auto doc = nlohmann::json::parse(c.json);
    // The reader returns a usable emitter for bad input as well, and reports each problem through
    // the callback.
    const ParticleEmitter e =
        eng::ReadParticleEmitter(doc, [&](const std::string& w) { warned.push_back(w); });
    // The first warning is shown as a hint, guarded because the list may be empty when too few
    // came.
    EXPECT_EQ(static_cast<int>(warned.size()), c.warnings) << (warned.empty() ? "" : warned[0]);
    c.check(e);
}

// Lets the cases compare with the defaults without repeating their numbers.
const ParticleEmitter kDefault;

INSTANTIATE_TEST_SUITE_P(
    Layout, EmitterData,
    ::testing::Values(
        EmitterCase{"all good",
                    R"({"duration": 2, "loop": true, "rate": 5, "bursts": [[0.5, 3], [0, 2]],
                        "max": 10, "lifetime": [0.5, 1], "speed": 80, "angle": 45,
                        "spread": 30, "radius": 4, "size": [8, 16], "gravity": [0, -50],
                        "drag": 0.5, "color": "#ff0000", "align": true,
                        "colorOverLife": [[1, [1, 1, 1, 0]], [0, "#ffffff"]],
                        "sizeOverLife": [[0, 1], [1, 0]], "sprite": "UI/DAY/Particle"})",
                    0,
                    [](const ParticleEmitter& e) {
                        EXPECT_EQ(e.duration, 2);
                        EXPECT_TRUE(e.loop);
                        ASSERT_EQ(e.bursts.size(), 2u);
                        EXPECT_EQ(e.bursts[0].time, 0);  // sorted
                        // The bursts are listed latest first, so after sorting the one of 3 at 0.5
                        // s is second.
                        EXPECT_EQ(e.bursts[1].count, 3);
                        EXPECT_EQ(e.maxParticles, 10);
                        // A single number in place of a range sets both ends.
                        EXPECT_EQ(e.speed.min, 80);
                        EXPECT_EQ(e.speed.max, 80);
                        EXPECT_EQ(e.startColor, (eng::Color{1, 0, 0, 1}));
                        // The keys are given in reverse order as well. Alpha runs from 1 at time 0
                        // to 0 at time 1, so halfway it is 0.5.
                        EXPECT_EQ(e.ColorAt(0.5f).a, 0.5f);
                        EXPECT_EQ(e.SizeAt(0.25f), 0.75f);
                        EXPECT_EQ(e.sprite, "UI/DAY/Particle");
                        EXPECT_TRUE(e.alignToMotion);
                    }},
        EmitterCase{"wrong kinds",
                    R"({"duration": "long", "loop": 1, "rate": -3, "bursts": [[0, -1]],
                        "max": 1e9, "lifetime": [2, 1], "spread": 720, "size": "big",
                        "gravity": [0], "color": "#zzzzzz", "colorOverLife": [[2, "#ffffff"]],
                        "sizeOverLife": [], "sprite": 7})",
                    13,
                    [](const ParticleEmitter& e) {
                        // Thirteen members are given and thirteen warnings expected, so one bad
                        // value does not stop the reading of the next.
                        EXPECT_EQ(e.duration, kDefault.duration);
                        EXPECT_EQ(e.loop, kDefault.loop);
                        EXPECT_EQ(e.rate, 0);
                        EXPECT_TRUE(e.bursts.empty());
                        EXPECT_EQ(e.maxParticles, kDefault.maxParticles);
                        // The range is given backwards as 2 to 1; the smaller number ends up as
                        // the minimum.
                        EXPECT_EQ(e.lifetime.min, 1);
                        // 720 comes out as one full turn.
                        EXPECT_EQ(e.spread, 360);
                        EXPECT_EQ(e.size.max, 32);
                        EXPECT_EQ(e.gravity, (eng::Vec2{0, 0}));
                        EXPECT_EQ(e.startColor, eng::Color::white());
                        EXPECT_TRUE(e.colorOverLife.empty());
                        EXPECT_TRUE(e.sizeOverLife.empty());
                        EXPECT_TRUE(e.sprite.empty());
                    }},
        EmitterCase{"huge numbers", R"({"lifetime": 1e300, "speed": [-1e300, 0], "drag": 1e40})", 3,
                    [](const ParticleEmitter& e) {
                        // These numbers fit a double but not a float, whose largest value is about
                        // 3.4e38, so they must not reach the emitter as infinity.
                        EXPECT_EQ(e.lifetime.max, 1);
                        EXPECT_EQ(e.speed.min, 0);
                        EXPECT_EQ(e.drag, 0);
                    }},
        EmitterCase{"not an object", R"([1, 2])", 1,
                    [](const ParticleEmitter& e) { EXPECT_EQ(e.duration, kDefault.duration); }}));

TEST_F(ParticleFrames, AnEmitterThatEmitsNothingStopsAtOnce) {
    auto* fx = engine.scene().CreateNode("Empty")->AddComponent<ParticleEffect>();
    ParticleEmitter e;
    e.duration = 0;
    fx->SetEmitter(e);
    fx->Play();
    EXPECT_FALSE(fx->isPlaying());
    // Play on awake is left at its default here, and the frames show that it does not start the
    // empty effect again.
    Frames(2);
    EXPECT_FALSE(fx->isPlaying());
}

}  // namespace
