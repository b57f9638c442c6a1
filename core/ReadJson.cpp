#include "core/ReadJson.h"

#include <string>

#include "engine/Engine.h"

std::optional<nlohmann::json> ReadJson::Parse(std::string_view name) {
    eng::Engine* engine = eng::Engine::CurrentOrNull();
    if (!engine) {
        DebugTool::ErrorFormat("json: no engine to load table {0} from", {name});
        return std::nullopt;
    }
    std::string path = "Json/";
    path += name;
    std::optional<std::string> text = engine->resources().LoadText(path);
    if (!text) return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        ReportError(name, "not valid JSON");
        return std::nullopt;
    }
    return doc;
}

void ReadJson::ReportError(std::string_view name, std::string_view what) {
    DebugTool::ErrorFormat("json: cannot read table {0}: {1}", {name, what});
}
