// The compatibility header's floating-point text must be the standard library's, character
// for character: the state line and replays are written with it, and the web build's
// library lacks the real one.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "engine/Compat.h"

namespace {

// The expected text. to_chars writes no terminating zero, so the string is cut at the returned
// pointer; the shortest form of a double needs at most 24 characters, well within the buffer.
template <class F>
std::string Std(F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

template <class F>
std::string Ours(F v) {
    char buf[64];
    auto r = eng::compat::fallback::ShortestText(buf, buf + sizeof buf, v);
    // This has to be EXPECT and not ASSERT, because ASSERT returns without a value and would not
    // compile in a function that returns a string.
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(buf, r.ptr);
}

template <class F>
void ExpectSameText(F v) {
    // Comparing text instead of values also tells -0 from 0, which compare equal as numbers.
    EXPECT_EQ(Ours(v), Std(v)) << "for " << static_cast<double>(v);
}

TEST(Compat, FloatTextIsTheStandardsShortestText) {
    // The shorter of plain and exponent notation wins, and plain wins a tie: 100000 becomes 1e+05
    // (five characters against six), while 0.001 stays plain (five against five). Values on both
    // sides of these switches are listed, as are the ends of the range.
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.0f,
                            0.1f,
                            1.5f,
                            100000.0f,
                            123456.0f,
                            1e6f,
                            1e7f,
                            0.0001f,
                            0.001f,
                            1e-5f,
                            3.14159265f,
                            8.16f,
                            -6.6637697f,
                            16777216.0f,
                            1e38f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float f : floats) ExpectSameText(f);
    const double doubles[] = {0.0,
                              1.0,
                              0.1,
                              300.00001564621925,
                              1e21,
                              1e22,
                              123456789012345680.0,
                              5e-324,
                              1.7976931348623157e308,
                              2.5e-5,
                              1e-7,
                              9007199254740993.0};
    for (double d : doubles) ExpectSameText(d);
}

TEST(Compat, RandomFloatsAndDoublesReadBackAndMatch) {
    // The seed is fixed and the generator's sequence is set by the standard, so a failing value
    // comes up again on the next run.
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach all exponents, tiny and huge, where random values from a range
        // would cluster near its top.
        const uint32_t bits32 = static_cast<uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits32, sizeof f);
        // Infinities and NaNs are skipped; the infinities are covered by the table above.
        if (!std::isfinite(f)) continue;
        ExpectSameText(f);
        const uint64_t bits64 = rng();
        double d;
        std::memcpy(&d, &bits64, sizeof d);
        if (!std::isfinite(d)) continue;
        ExpectSameText(d);
    }
}

TEST(Compat, ReadingStopsWhereTheStandardStops) {
    struct Case {
        const char* text;
        std::errc ec;
        size_t used;  // characters read
        double value;
    };
    const Case cases[] = {
        {"1.5", std::errc{}, 3, 1.5},
        {"-2e3x", std::errc{}, 4, -2000},
        {"0x1p3", std::errc{}, 1, 0},  // no hexadecimal prefix in the general format
        {" 1", std::errc::invalid_argument, 0, 0},
        {"+1", std::errc::invalid_argument, 0, 0},
        {"", std::errc::invalid_argument, 0, 0},
        {"-", std::errc::invalid_argument, 0, 0},
        {"abc", std::errc::invalid_argument, 0, 0},
        {"inf", std::errc{}, 3, std::numeric_limits<double>::infinity()},
        {"1e999", std::errc::result_out_of_range, 5, 0},
    };
    for (const Case& c : cases) {
        const char* end = c.text + std::strlen(c.text);
        double ours = 0, theirs = 0;
        auto o = eng::compat::fallback::ReadNumber(c.text, end, ours);
        auto s = std::from_chars(c.text, end, theirs);
        EXPECT_EQ(o.ec, c.ec) << c.text;
        EXPECT_EQ(o.ec, s.ec) << c.text;
        // On invalid input the pointer stays at the start, so nothing counts as read. A number out
        // of range is still read to its end, five characters for 1e999.
        EXPECT_EQ(o.ptr - c.text, static_cast<long>(c.used)) << c.text;
        EXPECT_EQ(o.ptr, s.ptr) << c.text;
        // from_chars leaves its output alone on failure, so the values mean something only on
        // success.
        if (c.ec == std::errc{}) {
            EXPECT_EQ(ours, c.value) << c.text;
            EXPECT_EQ(ours, theirs) << c.text;
        }
    }
    // Floats read as floats, not through a double (which could round twice).
    const char* t = "1.00000005960464477539062500000001";
    // The text lies just above 1 + 2^-24, halfway between 1 and the next float. Read directly it
    // rounds up; a double would lose the last digit, land exactly on the tie and then round to 1.
    float f = 0, g = 0;
    eng::compat::fallback::ReadNumber(t, t + std::strlen(t), f);
    std::from_chars(t, t + std::strlen(t), g);
    EXPECT_EQ(f, g);
}

TEST(Compat, BitCastKeepsTheBits) {
    // A float 1 has sign 0, exponent 127 and an empty fraction, and 127 shifted left by 23 bits is
    // 0x3f800000.
    EXPECT_EQ(eng::compat::bit_cast<uint32_t>(1.0f), 0x3f800000u);
    EXPECT_EQ(eng::compat::bit_cast<float>(0x40490fdbu), 3.14159274f);
}

}  // namespace
