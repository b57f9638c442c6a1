#pragma once
// Whole-text readers for numbers and colours. Every reader takes the whole text or nothing:
// "12x", "" and " 12" are no numbers, so a damaged value is noticed instead of half read.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/Compat.h"
#include "engine/Math.h"

namespace eng {

// An integer or a finite floating-point number of type T. A sign on an unsigned type, a value
// out of T's range, an infinity or NaN, or any extra character gives nothing.
template <class T>
std::optional<T> ParseNumber(std::string_view s) {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
    if (s.empty()) return std::nullopt;
    if constexpr (std::is_unsigned_v<T>) {
        if (s.front() == '-' || s.front() == '+') return std::nullopt;
    }
    T v{};
    const char* end = s.data() + s.size();
    auto [p, ec] = compat::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) return std::nullopt;
    }
    return v;
}

// The same as an out-parameter, for parsers that chain several reads; `out` is left as it
// was when the text is no number.
template <class T>
bool ParseNumber(std::string_view s, T& out) {
    auto v = ParseNumber<T>(s);
    if (v) out = *v;
    return v.has_value();
}

// "#rrggbb" or "#rrggbbaa", either case; anything else gives nothing.
std::optional<Color> ParseHexColor(std::string_view s);

}  // namespace eng
