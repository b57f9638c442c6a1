#pragma once
// Loads a JSON table from the text resource "Json/<name>" (Json/Level.json for "Level").
// Every call reads and parses afresh; nothing is cached.
//
//   std::optional<ShootLevelJson> table = ReadJson::GetT<ShootLevelJson>("Level");
//
// A missing resource gives nullopt without a log line; text that is not JSON is logged and
// gives nullopt too. Valid JSON of the wrong shape gives the rows that could be read.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/DataJsonBase.h"

class ReadJson {
public:
    template <class T>
    static std::optional<T> GetT(std::string_view name) {
        std::optional<nlohmann::json> doc = Parse(name);
        if (!doc) return std::nullopt;
        T out{};
        if constexpr (requires(const nlohmann::json& j, T& t) { PlkJsonFill(j, t); }) {
            PlkJsonFill(*doc, out);
        } else {
            try {
                doc->get_to(out);
            } catch (const std::exception& e) {
                ReportError(name, e.what());
                return std::nullopt;
            }
        }
        return out;
    }

    // The parsed document of "Json/<name>", or nullopt (missing: silently; bad JSON: logged).
    static std::optional<nlohmann::json> Parse(std::string_view name);

private:
    static void ReportError(std::string_view name, std::string_view what);
};
