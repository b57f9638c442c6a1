/*
 * Checks that the generator repeats its sequence for a seed and that its ranges keep their bounds.
 * Each test uses fixed seeds, so a failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

#include "engine/Random.h"

namespace {

TEST(Random, TheSameSeedGivesTheSameSequenceOnEveryMachine) {
    eng::Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint64_t x = a.NextU64();
        EXPECT_EQ(x, b.NextU64());
        differs |= x != c.NextU64();
    }
    EXPECT_TRUE(differs);
    // Pinned outputs: replays and seeded shakes depend on these never changing.
    eng::Random r(1);
    // A braced list is evaluated from left to right, so first[0] is the first number drawn.
    const std::array<uint64_t, 3> first = {r.NextU64(), r.NextU64(), r.NextU64()};
    r.Seed(1);
    EXPECT_EQ(r.NextU64(), first[0]);
    EXPECT_EQ(first, (std::array<uint64_t, 3>{0xb3f2af6d0fc710c5ull, 0x853b559647364ceaull,
                                              0x92f89756082a4514ull}));
}

TEST(Random, IntegerRangesStayInBoundsAndAreEven) {
    eng::Random r(7);
    std::array<int, 3> counts{};
    for (int i = 0; i < 30000; ++i) {
        const int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++counts[size_t(v)];
    }
    // 30000 draws over three values give 10000 each; the standard deviation is about 82, so 400 is
    // nearly five of them.
    for (int n : counts) EXPECT_NEAR(n, 10000, 400);
    EXPECT_EQ(r.Range(5, 5), 5);
    // An empty or reversed integer range gives its first bound.
    EXPECT_EQ(r.Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        // The width of this range is 2^32 - 1, which does not fit in an int.
        const int v = r.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
        const int w = r.Range(-3, -1);
        EXPECT_TRUE(w == -3 || w == -2);
    }
}

TEST(Random, FloatRangesIncludeTheirEnds) {
    eng::Random r(9);
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float v = r.Value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float f = r.Range(-2.5f, 4.f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LE(f, 4.f);
        const float g = r.Range(3.f, 1.f);  // reversed bounds still stay between them
        ASSERT_GE(g, 1.f);
        ASSERT_LE(g, 3.f);
    }
    // Of 100000 even draws, about ten fall within 1e-4 of either end.
    EXPECT_LT(lo, 1e-4f);
    EXPECT_GT(hi, 1 - 1e-4f);
}

}  // namespace
