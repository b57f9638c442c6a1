#pragma once
// A headless engine at 30 frames a second with the skin list and the saved state brought up
// as at start-up (the saved state loads from the store `config` names), for the tests of
// the saved state and of the skins.
#include <memory>

#include "engine/Engine.h"
#include "engine/headless/HeadlessBackend.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

namespace test_support {

inline std::unique_ptr<eng::Engine> StartSavedState(eng::EngineConfig config,
                                                    eng::HeadlessBackend*& backend) {
    auto b = std::make_unique<eng::HeadlessBackend>();
    backend = b.get();
    auto engine = std::make_unique<eng::Engine>(std::move(b), std::move(config));
    engine->SetTargetFrameRate(30);
    eng::Node* main = engine->scene().CreateNode("Main");
    main->AddComponent<ConfigeManager>()->Init();
    main->AddComponent<GameDataManager>()->Init();
    return engine;
}

}  // namespace test_support
