#pragma once
// Names of a plain enumeration whose members are numbered 0, 1, 2, ... in order: the member
// names as the store, the tables, scripts and the state line write them.
//
//   inline constexpr eng::EnumNames<Colour, 3> kColourNames{{"Red", "Green", "Blue"}};
//   kColourNames.Name(Colour::Green) == "Green"; kColourNames.FromName("Blue") == Colour::Blue
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace eng {

template <class E, std::size_t N>
struct EnumNames {
    std::array<std::string_view, N> names;

    // Empty for a value outside the enumeration.
    constexpr std::string_view Name(E e) const {
        const auto i = static_cast<long long>(e);
        return i >= 0 && i < static_cast<long long>(N) ? names[static_cast<std::size_t>(i)]
                                                       : std::string_view{};
    }
    // Exact name, case included; an empty text names nothing.
    constexpr std::optional<E> FromName(std::string_view name) const {
        if (name.empty()) return std::nullopt;
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == name) return static_cast<E>(i);
        return std::nullopt;
    }
    constexpr std::optional<E> FromNumber(long long n) const {
        if (n < 0 || n >= static_cast<long long>(N)) return std::nullopt;
        return static_cast<E>(n);
    }
    static constexpr std::size_t size() { return N; }
};

}  // namespace eng
