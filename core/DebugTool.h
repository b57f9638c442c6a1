#pragma once
// The game's switchable developer log. Every line goes to the platform log while `enable`
// is on; nothing here is ever shown to the player.
//
//   DebugTool::Log("board ready");
//   DebugTool::LogFormat("merge {0} -> {1} at column {2}", {from, to, column});
//
// Composite formats use numbered placeholders {0}, {1}, ... filled from the argument list
// (ints, floats, texts, bools, in any mix). A placeholder without an argument stays as
// written, and "{{" / "}}" write one brace. Arguments are only turned into text when the
// line is really written, so a switched-off log costs almost nothing.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

class FormatArg {
public:
    // Implicit on purpose: call sites pass plain values.
    template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
        FormatArg(I v) {
        if constexpr (std::is_signed_v<I>) {
            kind_ = Kind::Signed;
            i_ = static_cast<int64_t>(v);
        } else {
            kind_ = Kind::Unsigned;
            u_ = static_cast<uint64_t>(v);
        }
    }
    template <class E>
    requires std::is_enum_v<E> FormatArg(E v)
        : FormatArg(static_cast<std::underlying_type_t<E>>(v)) {}
    FormatArg(float v) : kind_(Kind::Float), d_(v) {}
    FormatArg(double v) : kind_(Kind::Double), d_(v) {}
    FormatArg(bool v) : kind_(Kind::Bool), i_(v) {}
    FormatArg(char v) : kind_(Kind::Char), i_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(v ? v : "null") {}
    FormatArg(std::string_view v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const std::string& v) : kind_(Kind::Text), s_(v) {}

    // Appends the argument as text: integers in decimal, floats in their shortest exact
    // form ("0.5", "186"), bools as "True"/"False".
    void AppendTo(std::string& out) const;

private:
    enum class Kind { Signed, Unsigned, Float, Double, Bool, Char, Text };
    Kind kind_;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double d_ = 0;
    std::string_view s_;
};

class DebugTool {
public:
    static inline bool enable = true;

    static void SetDebugEnable(bool on) { enable = on; }

    static void Log(std::string_view info);
    static void LogFormat(std::string_view info, std::initializer_list<FormatArg> objs);
    static void Error(std::string_view info);
    static void ErrorFormat(std::string_view info, std::initializer_list<FormatArg> objs);
    static void Warn(std::string_view info);
    static void WarnFormat(std::string_view info, std::initializer_list<FormatArg> objs);

    // The composite formatting used above, for callers that need the text itself.
    static std::string Format(std::string_view format, std::initializer_list<FormatArg> objs);
};
