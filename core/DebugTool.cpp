/*
 * Turns typed arguments into text, fills numbered placeholders with them and passes the lines to
 * the platform log while logging is enabled. Format scans the pattern once from left to right, and
 * inserted text is not scanned again, so braces inside an argument stay as they are.
 */
#include "core/DebugTool.h"

#include <charconv>

#include "engine/Compat.h"
#include "engine/Log.h"

void FormatArg::AppendTo(std::string& out) const {
    char buf[64];
    std::to_chars_result r{buf, std::errc{}};
    switch (kind_) {
        case Kind::Signed:
            r = std::to_chars(buf, buf + sizeof buf, i_);
            break;
        case Kind::Unsigned:
            r = std::to_chars(buf, buf + sizeof buf, u_);
            break;
        case Kind::Float:
            // Narrowed back to float first: 0.1f held as a double would otherwise print the long
            // digits of its widened value.
            r = eng::compat::to_chars(buf, buf + sizeof buf, static_cast<float>(d_));
            break;
        case Kind::Double:
            r = eng::compat::to_chars(buf, buf + sizeof buf, d_);
            break;
        case Kind::Bool:
            out += i_ ? "True" : "False";
            return;
        case Kind::Char:
            out += static_cast<char>(i_);
            return;
        case Kind::Text:
            out += s_;
            return;
    }
    // Only numbers get here; the other kinds have appended their text and returned.
    out.append(buf, r.ptr);
}

std::string DebugTool::Format(std::string_view format, std::initializer_list<FormatArg> objs) {
    std::string out;
    out.reserve(format.size() + 16 * objs.size());
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        // Tested before placeholders, so "{{0}}" gives "{0}" and not the argument.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            // "{n}" with a decimal index; anything else is plain text.
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // j - i runs from 1 to 9, so at most nine digits are read and the index cannot
            // overflow; a longer number finds no closing brace and stays text.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 10) {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            if (digits && j < format.size() && format[j] == '}' && index < objs.size()) {
                objs.begin()[index].AppendTo(out);
                i = j + 1;
                continue;
            }
        }
        // A brace that opens no valid placeholder is copied alone and scanning resumes right after
        // it, so "{x{0}" still fills {0}.
        out += c;
        ++i;
    }
    return out;
}

void DebugTool::Log(std::string_view info) {
    if (enable) eng::log::Info(info);
}
void DebugTool::LogFormat(std::string_view info, std::initializer_list<FormatArg> objs) {
    if (enable) eng::log::Info(Format(info, objs));
}
void DebugTool::Error(std::string_view info) {
    if (enable) eng::log::Error(info);
}
void DebugTool::ErrorFormat(std::string_view info, std::initializer_list<FormatArg> objs) {
    if (enable) eng::log::Error(Format(info, objs));
}
void DebugTool::Warn(std::string_view info) {
    if (enable) eng::log::Warn(info);
}
void DebugTool::WarnFormat(std::string_view info, std::initializer_list<FormatArg> objs) {
    if (enable) eng::log::Warn(Format(info, objs));
}
