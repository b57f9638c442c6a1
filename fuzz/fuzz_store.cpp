// The saved state's stored texts as a damaged or tampered store may hold them: the input's
// lines become the board columns "0" to "4", "BRICKNUMDIC", "UNLOCKSKIN", "USESKIN" and, read
// as numbers, "BRICKCOUNT", "SCORE", "MONEY", "DOWNVALUE" and "DOWNSPEED"; then the saved
// state loads and saves as at start-up and at a pause.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/headless/HeadlessBackend.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

namespace {

eng::Engine& Game() {
    static std::unique_ptr<eng::Engine> engine = [] {
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        eng::EngineConfig config;
        config.prefsPath = ":memory:";
        auto e = std::make_unique<eng::Engine>(std::make_unique<eng::HeadlessBackend>(),
                                               std::move(config));
        eng::Node* main = e->scene().CreateNode("Main");
        main->AddComponent<ConfigeManager>()->Init();
        main->AddComponent<GameDataManager>()->Init();
        return e;
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Engine& engine = Game();
    eng::PrefStore& p = engine.prefs();
    p.DeleteAll();
    constexpr std::string_view kTexts[] = {"0", "1",           "2",          "3",
                                           "4", "BRICKNUMDIC", "UNLOCKSKIN", "USESKIN"};
    constexpr std::string_view kInts[] = {"BRICKCOUNT", "SCORE", "MONEY"};
    constexpr std::string_view kFloats[] = {"DOWNVALUE", "DOWNSPEED"};
    std::string_view in(reinterpret_cast<const char*>(data), size);
    size_t line = 0;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        const std::string_view part = in.substr(0, nl);
        in = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
        if (line < std::size(kTexts)) {
            p.SetString(kTexts[line], part);
        } else if (line < std::size(kTexts) + std::size(kInts)) {
            int v = 0;
            std::from_chars(part.data(), part.data() + part.size(), v);
            p.SetInt(kInts[line - std::size(kTexts)], v);
        } else if (line < std::size(kTexts) + std::size(kInts) + std::size(kFloats)) {
            float v = 0;
            std::from_chars(part.data(), part.data() + part.size(), v);
            p.SetFloat(kFloats[line - std::size(kTexts) - std::size(kInts)], v);
        }
        ++line;
    }
    if (!p.HasKey("BRICKCOUNT")) p.SetInt("BRICKCOUNT", 1);
    auto* saved = GameDataManager::Instance();
    saved->Load();
    saved->SaveDataForGameOver(saved->Score(), 2);
    return 0;
}
