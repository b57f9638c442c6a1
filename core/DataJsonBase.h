#pragma once
// A JSON table: one object whose member "Data" is an array of records, kept in file order.
// Concrete tables name their record type:
//
//   struct ColorDataJson : DataJsonBase<ColorData> {};   // or a using-alias
//
// The record type declares its fields with PLK_JSON_RECORD (core/JsonFields.h).
#include <vector>

#include "core/DebugTool.h"
#include "core/JsonFields.h"

template <class T>
struct DataJsonBase {
    std::vector<T> Data;
};

// Rows that are not objects are skipped and logged; a table without a "Data" array is
// logged and left empty.
template <class T>
void PlkJsonFill(const nlohmann::json& j, DataJsonBase<T>& table) {
    table.Data.clear();
    auto it = j.is_object() ? j.find("Data") : j.end();
    if (!j.is_object() || it == j.end() || !it->is_array()) {
        DebugTool::Warn("json: table has no \"Data\" array");
        return;
    }
    table.Data.reserve(it->size());
    size_t row = 0;
    for (const auto& e : *it) {
        T record{};
        if (plk_json::Convert(e, record))
            table.Data.push_back(std::move(record));
        else
            DebugTool::WarnFormat("json: skipped row {0}: not an object", {row});
        ++row;
    }
}

template <class T>
void from_json(const nlohmann::json& j, DataJsonBase<T>& table) {
    PlkJsonFill(j, table);
}
