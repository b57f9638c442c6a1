#include "engine/Json.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace eng {

namespace {

using nlohmann::json;

// Reads JSON straight into the library's values: its own reader keeps every character it
// reads twice over (for its messages), which made reading the layouts and tables most of a
// start. It takes and refuses exactly what the library does (UTF-8 checked, a byte order
// mark skipped, comments when asked for, a number too big for a double refused).
class Reader {
public:
    Reader(std::string_view text, bool comments)
        : p_(text.data()), end_(text.data() + text.size()), comments_(comments) {}

    bool Read(json& out) {
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
                static_cast<unsigned char>(p_[2]) != 0xBF)
                return false;
            p_ += 3;
        }
        return Space() && Value(out) && Space() && p_ == end_;
    }

private:
    // Blanks and, when allowed, comments; false on a comment that is not one.
    bool Space() {
        while (p_ != end_) {
            const char c = *p_;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++p_;
            } else if (c == '/' && comments_) {
                if (end_ - p_ < 2) return false;
                if (p_[1] == '/') {
                    p_ += 2;
                    while (p_ != end_ && *p_ != '\n' && *p_ != '\r') ++p_;
                } else if (p_[1] == '*') {
                    p_ += 2;
                    for (;;) {
                        if (end_ - p_ < 2) return false;
                        if (p_[0] == '*' && p_[1] == '/') break;
                        ++p_;
                    }
                    p_ += 2;
                } else {
                    return false;
                }
            } else {
                return true;
            }
        }
        return true;
    }

    bool Value(json& out) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
            case '[': {
                // Counted as read, so that brackets in comments or texts neither count nor hide.
                if (++depth_ > kMaxJsonDepth) return false;
                const bool ok = *p_ == '{' ? Object(out) : Array(out);
                --depth_;
                return ok;
            }
            case '"': {
                std::string s;
                if (!String(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                if (!Word("true")) return false;
                out = true;
                return true;
            case 'f':
                if (!Word("false")) return false;
                out = false;
                return true;
            case 'n':
                if (!Word("null")) return false;
                out = nullptr;
                return true;
            default:
                return Number(out);
        }
    }

    bool Word(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }

    bool Object(json& out) {
        ++p_;
        out = json::object();
        auto& members = *out.get_ptr<json::object_t*>();
        if (!Space()) return false;
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !String(key) || !Space()) return false;
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            // A name given twice keeps its last value, as the library's reader does.
            json& slot = members[key];
            slot = json();
            if (!Space() || !Value(slot) || !Space() || p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            if (!Space()) return false;
        }
    }

    // The items gather on a stack shared by every array being read and go into a vector of
    // their exact number at the end: growing each array item by item took an allocation
    // per doubling, and most of ours hold two to four numbers.
    bool Array(json& out) {
        ++p_;
        out = json::array();
        if (!Space()) return false;
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        const size_t base = items_.size();
        for (;;) {
            json item;
            if (!Value(item)) return false;
            items_.push_back(std::move(item));
            if (!Space() || p_ == end_) return false;
            if (*p_ == ']') {
                ++p_;
                auto& items = *out.get_ptr<json::array_t*>();
                items.reserve(items_.size() - base);
                for (size_t i = base; i < items_.size(); ++i) items.push_back(std::move(items_[i]));
                items_.resize(base);
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            if (!Space()) return false;
        }
    }

    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool Hex4(uint32_t& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(p_[i]);
            if (h < 0) return false;
            v = v << 4 | static_cast<uint32_t>(h);
        }
        p_ += 4;
        return true;
    }

    static void Utf8(uint32_t cp, std::string& out) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // The bytes of one UTF-8 character after its first byte `lead`, checked; false when the
    // sequence is not well formed (overlong forms, surrogates and past U+10FFFF included).
    bool Continuation(unsigned char lead) {
        int more;
        unsigned char lo = 0x80, hi = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead == 0xE0) {
            more = 2, lo = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            more = 2;
        } else if (lead == 0xED) {
            more = 2, hi = 0x9F;
        } else if (lead == 0xF0) {
            more = 3, lo = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            more = 3;
        } else if (lead == 0xF4) {
            more = 3, hi = 0x8F;
        } else {
            return false;
        }
        if (end_ - p_ < more) return false;
        for (int i = 0; i < more; ++i) {
            const auto b = static_cast<unsigned char>(p_[i]);
            if (b < lo || b > hi) return false;
            lo = 0x80, hi = 0xBF;
        }
        p_ += more;
        return true;
    }

    // At the opening quote.
    bool String(std::string& out) {
        ++p_;
        out.clear();
        for (;;) {
            // The plain run up to the next quote, escape, control or non-ASCII byte at once.
            const char* run = p_;
            while (p_ != end_) {
                const auto b = static_cast<unsigned char>(*p_);
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80) break;
                ++p_;
            }
            out.append(run, static_cast<size_t>(p_ - run));
            if (p_ == end_) return false;
            const auto b = static_cast<unsigned char>(*p_);
            if (b == '"') {
                ++p_;
                return true;
            }
            if (b < 0x20) return false;
            if (b >= 0x80) {
                const char* start = p_++;
                if (!Continuation(b)) return false;
                out.append(start, static_cast<size_t>(p_ - start));
                continue;
            }
            // An escape.
            ++p_;
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return false;
                    }
                    Utf8(cp, out);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    bool Number(json& out) {
        const char* start = p_;
        bool negative = false, integral = true;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !Digit(*p_)) return false;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        if (p_ != end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ != end_ && Digit(*p_)) ++p_;
        }
        // A whole number of up to 18 digits is exact in 64 bits: worked out here, as the C
        // library would give it.
        const char* digits = start + (negative ? 1 : 0);
        if (integral && p_ - digits <= 18) {
            uint64_t v = 0;
            for (const char* d = digits; d != p_; ++d) v = v * 10 + static_cast<uint64_t>(*d - '0');
            if (negative)
                out = -static_cast<json::number_integer_t>(v);
            else
                out = static_cast<json::number_unsigned_t>(v);
            return true;
        }
        // The C library's conversions want a terminated text, and the decimal point of the
        // locale in force (as the library's reader gives them).
        std::string token(start, static_cast<size_t>(p_ - start));
        char* stop = nullptr;
        if (integral) {
            errno = 0;
            if (negative) {
                const long long v = std::strtoll(token.c_str(), &stop, 10);
                if (errno == 0) {
                    out = static_cast<json::number_integer_t>(v);
                    return true;
                }
            } else {
                const unsigned long long v = std::strtoull(token.c_str(), &stop, 10);
                if (errno == 0) {
                    out = static_cast<json::number_unsigned_t>(v);
                    return true;
                }
            }
        }
        if (const char point = *std::localeconv()->decimal_point; point != '.')
            for (char& c : token)
                if (c == '.') c = point;
        const double v = std::strtod(token.c_str(), &stop);
        if (!std::isfinite(v)) return false;
        out = v;
        return true;
    }

    const char* p_;
    const char* end_;
    bool comments_;
    int depth_ = 0;
    std::vector<json> items_;  // the items of the arrays being read, innermost last
};

}  // namespace

nlohmann::json ParseJson(std::string_view text, bool allowComments) {
    // No text of ours holds a NUL byte, not even in a comment: one is a damaged file.
    if (text.find('\0') != std::string_view::npos) return nlohmann::json::value_t::discarded;
    json out;
    if (!Reader(text, allowComments).Read(out)) return nlohmann::json::value_t::discarded;
    return out;
}

}  // namespace eng
