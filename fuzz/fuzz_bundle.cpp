// Skin bundle files: the archive is checked and every picture it lists is checked and
// decoded, as the background loader does.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Bundle.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        eng::log::SetSink([](eng::log::Level, std::string_view) {});
        return true;
    }();
    (void)quiet;
    auto bytes = std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto bundle = eng::Bundle::Parse(bytes, "fuzz", &error))
        (void)bundle->LoadAllPictures("UI/Fuzz/");
    return 0;
}
