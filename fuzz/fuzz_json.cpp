// JSON tables and tuning files as a player may edit them: the level table, the skin list and
// the hard-mode tuning are read from the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/ShootLevel.h"
#include "core/DataJsonBase.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"
#include "tests/support/SameJson.h"

namespace {

// Whether a value nests deeper than `limit` (looking no deeper than that).
bool DeeperThan(const nlohmann::json& v, int limit) {
    if (!v.is_structured()) return false;
    if (limit <= 0) return true;
    for (const auto& child : v)
        if (DeeperThan(child, limit - 1)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json doc = eng::ParseJson(text, /*allowComments=*/true);
    // Our reader takes and refuses what the library's does, but for nesting past our limit
    // and for a NUL byte, which ours always refuses (the library stops there, or not).
    const nlohmann::json lib = nlohmann::json::parse(text, nullptr, false, true);
    const bool cut = text.find('\0') != std::string_view::npos;
    if (!cut && lib.is_discarded() != doc.is_discarded() &&
        !(doc.is_discarded() && DeeperThan(lib, eng::kMaxJsonDepth)))
        std::abort();
    if (cut && !doc.is_discarded()) std::abort();
    if (!doc.is_discarded() && (lib.is_discarded() || !test_support::SameJson(doc, lib)))
        std::abort();
    if (!doc.is_discarded()) {
        ShootLevelJson levels;
        PlkJsonFill(doc, levels);
        (void)doc.dump();
    }
    (void)GameDataManager::ReadHardMode(text);
    (void)ConfigeManager::ReadSkinList(text);
    return 0;
}
