#pragma once
// The engine the screen benchmarks drive: headless frames on a seeded clock, drawn by the
// software renderer the benchmark makes, with SDL's dummy drivers so no window or sound
// device is opened.
#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"

namespace bench_support {

struct HeadlessGameEngine {
    std::unique_ptr<eng::Engine> engine;
    eng::HeadlessBackend* backend = nullptr;

    explicit HeadlessGameEngine(eng::EngineConfig config = {}) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        config.seed = 3;
        auto b = std::make_unique<eng::HeadlessBackend>();
        backend = b.get();
        engine = std::make_unique<eng::Engine>(std::move(b), std::move(config));
    }
};

}  // namespace bench_support
