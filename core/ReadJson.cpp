/*
 * Fetches the text of one table from the running engine and parses it, turning each failure into
 * nullopt; GetT fills its record from the document returned here.
 */
#include "core/ReadJson.h"

#include <string>

#include "engine/Engine.h"
#include "engine/Json.h"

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
    nlohmann::json doc = eng::ParseJson(*text);
    // A failed parse arrives as a discarded value, which must be caught before GetT reads from it.
    if (doc.is_discarded()) {
        ReportError(name,
                    "not valid JSON, or nested deeper than " + std::to_string(eng::kMaxJsonDepth));
        return std::nullopt;
    }
    return doc;
}

void ReadJson::ReportError(std::string_view name, std::string_view what) {
    DebugTool::ErrorFormat("json: cannot read table {0}: {1}", {name, what});
}
