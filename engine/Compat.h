#pragma once
// What an older standard library lacks, for the few places that need it: the web build's
// toolchain (clang 14 with libc++ 13) has coroutines only as <experimental/coroutine>, no
// floating-point to_chars/from_chars and no std::bit_cast. Where the library has them,
// everything here is the standard's own, so native builds lose nothing.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <version>
#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::compat {
namespace coro = std;
}
#else
#include <experimental/coroutine>
namespace eng::compat {
namespace coro = std::experimental;
}
#endif

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace eng::compat {

template <class To, class From>
To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<From> &&
                  std::is_trivially_copyable_v<To>);
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<To>(from);
#else
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
#endif
}

// Floating-point text for libraries without it, as the standard defines it; always built,
// so that native tests can hold it against the standard library's.
namespace fallback {

// The shortest text that reads back as `v`, chosen as std::to_chars does: plain or
// scientific notation, whichever is shorter, plain on a tie.
template <class F>
inline std::to_chars_result ShortestText(char* first, char* last, F v) {
    char out[64];
    size_t n = 0;
    if (std::isnan(v)) {
        n = static_cast<size_t>(
            std::snprintf(out, sizeof out, "%s", std::signbit(v) ? "-nan" : "nan"));
    } else if (std::isinf(v)) {
        n = static_cast<size_t>(std::snprintf(out, sizeof out, "%s", v < 0 ? "-inf" : "inf"));
    } else {
        // The fewest significant digits that read back exactly.
        constexpr int kMost = std::is_same_v<F, float> ? 9 : 17;
        char sci[48];
        int digits = 1;
        for (; digits <= kMost; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
            const F back = std::is_same_v<F, float> ? static_cast<F>(std::strtof(sci, nullptr))
                                                    : static_cast<F>(std::strtod(sci, nullptr));
            if (back == v) break;
        }
        // sci is "[-]d[.ddd]e±XX": split into sign, digits and exponent.
        std::string s = sci;
        std::string sign;
        if (s[0] == '-') sign = "-", s.erase(0, 1);
        const size_t e = s.find('e');
        int exp = std::atoi(s.c_str() + e + 1);
        std::string d = s.substr(0, e);
        if (d.size() > 1) d.erase(1, 1);  // the point
        const int nd = static_cast<int>(d.size());
        std::string plain;
        if (exp >= nd - 1) {
            // A whole number in plain notation shows all its digits, exactly (as %.0f).
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
            plain = whole;
        } else if (exp >= 0) {
            plain = d.substr(0, static_cast<size_t>(exp + 1)) + "." +
                    d.substr(static_cast<size_t>(exp + 1));
        } else {
            plain = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + d;
        }
        std::string scientific = d.substr(0, 1);
        if (nd > 1) scientific += "." + d.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
        scientific += ex;
        const std::string& best = plain.size() <= scientific.size() ? plain : scientific;
        n = static_cast<size_t>(std::snprintf(out, sizeof out, "%s%s", sign.c_str(), best.c_str()));
    }
    if (static_cast<size_t>(last - first) < n) return {last, std::errc::value_too_large};
    std::memcpy(first, out, n);
    return {first + n, std::errc{}};
}

// As std::from_chars in its general format: no leading space or plus sign, no hexadecimal
// prefix; out of range leaves `v` alone.
template <class F>
inline std::from_chars_result ReadNumber(const char* first, const char* last, F& v) {
    const char* p = first;
    if (p < last && *p == '-') ++p;
    if (p == last || std::isspace(static_cast<unsigned char>(*p)) || *p == '+')
        return {first, std::errc::invalid_argument};
    std::string text(first, last);
    // "0x1p3" reads as the 0 before the x.
    const size_t lead = static_cast<size_t>(p - first);
    if (text.size() > lead + 1 && text[lead] == '0' &&
        (text[lead + 1] == 'x' || text[lead + 1] == 'X'))
        text.resize(lead + 1);
    errno = 0;
    char* end = nullptr;
    const F r = std::is_same_v<F, float> ? static_cast<F>(std::strtof(text.c_str(), &end))
                                         : static_cast<F>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    v = r;
    return {stop, std::errc{}};
}

}  // namespace fallback

#if defined(__cpp_lib_to_chars)

using std::from_chars;
using std::to_chars;

#else

template <class T>
std::to_chars_result to_chars(char* first, char* last, T v) {
    if constexpr (std::is_floating_point_v<T>)
        return fallback::ShortestText(first, last, v);
    else
        return std::to_chars(first, last, v);
}

template <class T>
std::from_chars_result from_chars(const char* first, const char* last, T& v) {
    if constexpr (std::is_floating_point_v<T>)
        return fallback::ReadNumber(first, last, v);
    else
        return std::from_chars(first, last, v);
}

#endif

}  // namespace eng::compat
