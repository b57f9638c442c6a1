// JSON tables and tuning files as a player may edit them: the level table, the skin list and
// the hard-mode tuning are read from the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/ShootLevel.h"
#include "core/DataJsonBase.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "save/ConfigeManager.h"
#include "save/GameDataManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const nlohmann::json doc = eng::ParseJson(text, /*allowComments=*/true);
    if (!doc.is_discarded()) {
        ShootLevelJson levels;
        PlkJsonFill(doc, levels);
        (void)doc.dump();
    }
    (void)GameDataManager::ReadHardMode(text);
    (void)ConfigeManager::ReadSkinList(text);
    return 0;
}
