/*
 * Turns single JSON values into the field types of a record, for JsonRead and the list reader in
 * the header. The integer overloads share ToInteger, which keeps whole numbers exact and clamps
 * them to the target's range. Fractions and numbers written as text go through AsDouble. A false
 * return makes the caller log the value and go on, so one bad member does not stop a record.
 */
#include "core/JsonFields.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>

#include "core/DebugTool.h"
#include "engine/Parse.h"

namespace plk_json {

namespace {

// Numbers written as text ("12", " 1.5 "): the whole text must be one number.
bool ParseNumber(const std::string& text, double& out) {
    // The range [b, e) shrinks from both ends: for " 1.5 " it goes from 0..5 to 1..4. The casts
    // are needed because isspace is undefined for a negative char.
    size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b == e) return false;
    const char* first = text.data() + b;
    if (*first == '+') ++first;
    return eng::ParseNumber(std::string_view(first, static_cast<size_t>(text.data() + e - first)),
                            out);
}

bool AsDouble(const nlohmann::json& v, double& out) {
    if (v.is_number()) {
        out = v.get<double>();
        return std::isfinite(out);
    }
    if (v.is_string()) return ParseNumber(v.get_ref<const std::string&>(), out);
    return false;
}

// Out-of-range numbers still count as read: they give the nearest limit and true.
template <class I>
bool ToInteger(const nlohmann::json& v, I& out) {
    constexpr I lo = std::numeric_limits<I>::min();
    constexpr I hi = std::numeric_limits<I>::max();
    // is_number_integer is also true for unsigned values, so those are excluded here; read as
    // int64_t, one above its maximum would turn negative.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        const int64_t n = v.get<int64_t>();
        out = n < static_cast<int64_t>(lo)   ? lo
              : n > static_cast<int64_t>(hi) ? hi
                                             : static_cast<I>(n);
        return true;
    }
    // Only the upper limit can be passed here: 3000000000 read into an int gives 2147483647.
    if (v.is_number_unsigned()) {
        const uint64_t n = v.get<uint64_t>();
        out = n > static_cast<uint64_t>(hi) ? hi : static_cast<I>(n);
        return true;
    }
    if (v.is_string()) {
        // Exact integer text first, so big values keep every digit.
        const std::string& s = v.get_ref<const std::string&>();
        if (const auto parsed = eng::ParseNumber<long long>(s)) {
            const long long n = *parsed;
            out = n < static_cast<long long>(lo)   ? lo
                  : n > static_cast<long long>(hi) ? hi
                                                   : static_cast<I>(n);
            return true;
        }
    }
    // Fractions and the remaining text forms end here: 2.6 becomes 3. The limits are compared with
    // <= and >= because the 64-bit maximum rounds up as a double, and casting a value outside the
    // type's range is undefined.
    double d = 0;
    if (!AsDouble(v, d)) return false;
    d = std::round(d);
    if (d <= static_cast<double>(lo))
        out = lo;
    else if (d >= static_cast<double>(hi))
        out = hi;
    else
        out = static_cast<I>(d);
    return true;
}

}  // namespace

bool Convert(const nlohmann::json& v, int& out) {
    return ToInteger(v, out);
}
bool Convert(const nlohmann::json& v, long& out) {
    return ToInteger(v, out);
}
bool Convert(const nlohmann::json& v, long long& out) {
    return ToInteger(v, out);
}

bool Convert(const nlohmann::json& v, double& out) {
    return AsDouble(v, out);
}

bool Convert(const nlohmann::json& v, float& out) {
    double d = 0;
    if (!AsDouble(v, d)) return false;
    out = static_cast<float>(d);
    return true;
}

// Any number but zero is true, so 2 is too. Text is compared in lower case with four accepted
// words; "yes" is refused.
bool Convert(const nlohmann::json& v, bool& out) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    if (v.is_number()) {
        out = v.get<double>() != 0;
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true" || s == "1") {
            out = true;
            return true;
        }
        if (s == "false" || s == "0") {
            out = false;
            return true;
        }
    }
    return false;
}

bool Convert(const nlohmann::json& v, std::string& out) {
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    if (v.is_number()) {
        out = v.dump();
        return true;
    }
    return false;
}

void ReportSkipped(const char* name, const nlohmann::json& v) {
    DebugTool::WarnFormat(
        "json: member \"{0}\" of kind {1} does not fit its field; kept the default",
        {name, v.type_name()});
}

}  // namespace plk_json
