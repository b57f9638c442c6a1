// One engine frame on the headless backend: the per-frame cost the game pays before any of
// its own work (updates of widgets, tweens, routines, the draw decision, end of frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

constexpr int kNodes = 500;
constexpr int kTweens = 200;

// 500 nodes under 20 panels, half pictures and half texts, as a busy screen has.
std::unique_ptr<eng::Engine> MakeScene(int tweens) {
    auto engine = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>());
    engine->SetTargetFrameRate(30);
    eng::Scene& scene = engine->scene();
    eng::Node* canvas = scene.CreateNode("Canvas");
    eng::Node* panel = nullptr;
    int made = 0, tweened = 0;
    for (int i = 0; made < kNodes; ++i) {
        if (i % 25 == 0) {
            panel = canvas->AddChild("Panel" + std::to_string(i / 25));
            ++made;
            continue;
        }
        eng::Node* n = panel->AddChild("Item" + std::to_string(i));
        n->SetLocalPosition({float(i % 5) * 105, float(i / 5) * 10, 0});
        n->SetSize({100, 100});
        ++made;
        if (i % 2) {
            auto* img = n->AddComponent<eng::Image>();
            if (tweened < tweens) {
                engine->tweens().Fade(img, 0.2f, 1.5f).SetLoops(-1, eng::LoopType::Yoyo);
                ++tweened;
            }
        } else {
            n->AddComponent<eng::Text>()->SetText("8192");
            if (tweened < tweens) {
                engine->tweens()
                    .MoveLocalY(n, n->localPosition().y + 50, 0.7f)
                    .SetEase(eng::Ease::InOutSine)
                    .SetLoops(-1, eng::LoopType::Yoyo);
                ++tweened;
            }
        }
    }
    engine->Step();
    return engine;
}

void BM_EngineFrame500Nodes200Tweens(benchmark::State& state) {
    auto engine = MakeScene(kTweens);
    for (auto _ : state) engine->Step();
    state.counters["nodes"] = double(engine->scene().nodeCount());
    state.counters["tweens"] = double(engine->tweens().activeCount());
}
BENCHMARK(BM_EngineFrame500Nodes200Tweens);

// Nothing moves: the still-screen cost.
void BM_EngineFrame500NodesStill(benchmark::State& state) {
    auto engine = MakeScene(0);
    for (auto _ : state) engine->Step();
    state.counters["changedFrames"] = double(engine->changedFrames());
}
BENCHMARK(BM_EngineFrame500NodesStill);

}  // namespace
