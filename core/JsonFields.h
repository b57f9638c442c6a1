#pragma once
// Tolerant readers that fill plain records from JSON objects by member name.
//
// Declare a record's fields once, right after the record, in the record's namespace:
//
//   struct LocalizationData {
//       std::string Key, En, Zh;
//   };
//   PLK_JSON_RECORD(LocalizationData, Key, En, Zh)
//
// Each listed field is read from the member of the same name:
//   - a missing member (or null) keeps the field's default;
//   - numbers convert between kinds: 3.0 fills an int with 3 (rounded to nearest, clamped
//     to the int range), "12" or " 1.5 " (numbers written as text) fill number fields,
//     numbers fill text fields with their decimal form, 0/1 and "true"/"false" fill bools;
//   - a member of any other kind is skipped, logged, and the field keeps its default;
//   - members the record does not list are ignored.
// Supported field types: int, int64_t, float, double, bool, std::string, enums (read as
// their number), other PLK_JSON_RECORD records (nested objects) and std::vector of any of
// these (elements of a wrong kind are skipped and logged).
//
// The macro also defines from_json, so nlohmann's j.get<T>() works with the same rules.
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace plk_json {

// Each converts one JSON value; false (and `out` untouched) when the value has no sensible
// reading as that type.
bool Convert(const nlohmann::json& v, int& out);
bool Convert(const nlohmann::json& v, long& out);
bool Convert(const nlohmann::json& v, long long& out);
bool Convert(const nlohmann::json& v, float& out);
bool Convert(const nlohmann::json& v, double& out);
bool Convert(const nlohmann::json& v, bool& out);
bool Convert(const nlohmann::json& v, std::string& out);

template <class E>
requires std::is_enum_v<E>
bool Convert(const nlohmann::json& v, E& out) {
    long long n = 0;
    if (!Convert(v, n)) return false;
    out = static_cast<E>(static_cast<std::underlying_type_t<E>>(n));
    return true;
}

// Records declared with PLK_JSON_RECORD (found by argument-dependent lookup).
template <class R>
requires requires(const nlohmann::json& j, R& r) {
    PlkJsonFill(j, r);
}
bool Convert(const nlohmann::json& v, R& out) {
    if (!v.is_object()) return false;
    PlkJsonFill(v, out);
    return true;
}

// Logs a member that was present but could not be read.
void ReportSkipped(const char* name, const nlohmann::json& v);

template <class U>
bool Convert(const nlohmann::json& v, std::vector<U>& out) {
    if (!v.is_array()) return false;
    std::vector<U> items;
    items.reserve(v.size());
    for (const auto& e : v) {
        U item{};
        if (Convert(e, item))
            items.push_back(std::move(item));
        else
            ReportSkipped("(list element)", e);
    }
    out = std::move(items);
    return true;
}

}  // namespace plk_json

// Fills `out` from obj[name] by the rules above; returns whether the member was read.
template <class T>
bool JsonRead(const nlohmann::json& obj, const char* name, T& out) {
    if (!obj.is_object()) return false;
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return false;
    if (plk_json::Convert(*it, out)) return true;
    plk_json::ReportSkipped(name, *it);
    return false;
}

// --- PLK_JSON_RECORD: one JsonRead per listed field ----------------------------------
#define PLK_JSON_PARENS ()
#define PLK_JSON_EXPAND(...) \
    PLK_JSON_EXPAND4(PLK_JSON_EXPAND4(PLK_JSON_EXPAND4(PLK_JSON_EXPAND4(__VA_ARGS__))))
#define PLK_JSON_EXPAND4(...) \
    PLK_JSON_EXPAND3(PLK_JSON_EXPAND3(PLK_JSON_EXPAND3(PLK_JSON_EXPAND3(__VA_ARGS__))))
#define PLK_JSON_EXPAND3(...) \
    PLK_JSON_EXPAND2(PLK_JSON_EXPAND2(PLK_JSON_EXPAND2(PLK_JSON_EXPAND2(__VA_ARGS__))))
#define PLK_JSON_EXPAND2(...) \
    PLK_JSON_EXPAND1(PLK_JSON_EXPAND1(PLK_JSON_EXPAND1(PLK_JSON_EXPAND1(__VA_ARGS__))))
#define PLK_JSON_EXPAND1(...) __VA_ARGS__
#define PLK_JSON_FOR_EACH(macro, ...) \
    __VA_OPT__(PLK_JSON_EXPAND(PLK_JSON_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define PLK_JSON_FOR_EACH_HELPER(macro, a1, ...) \
    macro(a1) __VA_OPT__(PLK_JSON_FOR_EACH_AGAIN PLK_JSON_PARENS(macro, __VA_ARGS__))
#define PLK_JSON_FOR_EACH_AGAIN() PLK_JSON_FOR_EACH_HELPER
#define PLK_JSON_READ_FIELD(field) ::JsonRead(j, #field, r.field);

#define PLK_JSON_RECORD(Type, ...)                                               \
    [[maybe_unused]] inline void PlkJsonFill(const nlohmann::json& j, Type& r) { \
        PLK_JSON_FOR_EACH(PLK_JSON_READ_FIELD, __VA_ARGS__)                      \
    }                                                                            \
    [[maybe_unused]] inline void from_json(const nlohmann::json& j, Type& r) {   \
        PlkJsonFill(j, r);                                                       \
    }
