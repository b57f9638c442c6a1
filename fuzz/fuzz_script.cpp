// Script lines as a test or a person types them on standard input.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    int lineNo = 0;
    while (!in.empty()) {
        const size_t nl = in.find('\n');
        std::optional<app::ScriptCommand> cmd;
        std::string error;
        app::ParseScriptLine(in.substr(0, nl), ++lineNo, cmd, error);
        in = nl == std::string_view::npos ? std::string_view{} : in.substr(nl + 1);
    }
    return 0;
}
