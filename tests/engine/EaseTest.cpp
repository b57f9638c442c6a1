/*
 * Checks the easing curves against known points, then at and just inside their ends, and finally
 * the mapping between curves and names. The last two checks walk the enum by number from 0 to
 * InOutBounce, so they rely on consecutive values with InOutBounce last; a curve added after it
 * would not be reached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Ease.h"

namespace {

using eng::Ease;

// One expected sample of a curve. For example, OutCubic at 0.25 is 1 - 0.75^3 = 0.578125.
struct Point {
    Ease ease;
    float t;
    float expected;
};

// Values worked out by hand from the curve definitions.
const Point kPoints[] = {
    {Ease::Linear, 0.25f, 0.25f},
    {Ease::Linear, 0.75f, 0.75f},
    {Ease::InQuad, 0.25f, 0.0625f},
    {Ease::InQuad, 0.75f, 0.5625f},
    {Ease::OutQuad, 0.25f, 0.4375f},
    {Ease::OutQuad, 0.75f, 0.9375f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InOutQuad, 0.75f, 0.875f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::OutCubic, 0.25f, 0.578125f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InOutCubic, 0.75f, 0.9375f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::OutQuart, 0.25f, 0.68359375f},
    {Ease::OutCirc, 0.5f, 0.8660254f},
    {Ease::InSine, 0.5f, 0.29289322f},
    {Ease::OutExpo, 0.5f, 0.96875f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    // Back: overshoot 1.70158 (in-out: 1.70158 * 1.525).
    {Ease::InBack, 0.5f, -0.0876975f},
    {Ease::OutBack, 0.5f, 1.0876975f},
    {Ease::InOutBack, 0.25f, -0.0996818f},
    {Ease::InOutBack, 0.75f, 1.0996818f},
};

TEST(Ease, CurvesAtChosenPoints) {
    for (const Point& p : kPoints)
        EXPECT_NEAR(eng::Evaluate(p.ease, p.t), p.expected, 1e-5f)
            << eng::EaseName(p.ease) << " at " << p.t;
}

TEST(Ease, EveryCurveStartsAndEndsExactlyAndIsContinuousThere) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(eng::EaseName(e)));
        // The ends are compared exactly, since an animation should finish on its target value and
        // not a rounding error away from it.
        EXPECT_EQ(eng::Evaluate(e, 0), 0.f);
        EXPECT_EQ(eng::Evaluate(e, 1), 1.f);
        EXPECT_EQ(eng::Evaluate(e, -3), 0.f);
        EXPECT_EQ(eng::Evaluate(e, 7), 1.f);
        // NaN fails every ordered comparison, so a plain range check can let it through; it has to
        // count as the start.
        EXPECT_EQ(eng::Evaluate(e, nan), 0.f);
        // No jump right inside the ends (a wrong formula shows up here first). Circ is
        // steepest: 1 - sqrt(2e-4) ~ 0.986.
        EXPECT_NEAR(eng::Evaluate(e, 1e-4f), 0.f, 0.02f);
        // A Circ curve may be sqrt(2e-4), about 0.0141, away from its end here, so the tolerance
        // cannot be much tighter than 0.02.
        EXPECT_NEAR(eng::Evaluate(e, 1 - 1e-4f), 1.f, 0.02f);
    }
}

TEST(Ease, NamesRoundTripAndUnknownNamesAreRejected) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        auto e = static_cast<Ease>(i);
        auto back = eng::EaseFromName(eng::EaseName(e));
        // ASSERT ends the test before an empty optional is dereferenced below.
        ASSERT_TRUE(back.has_value()) << i;
        EXPECT_EQ(*back, e);
    }
    EXPECT_EQ(eng::EaseFromName("OutBack"), Ease::OutBack);
    EXPECT_EQ(eng::EaseFromName("InOutCubic"), Ease::InOutCubic);
    EXPECT_FALSE(eng::EaseFromName("outback").has_value());
    EXPECT_FALSE(eng::EaseFromName("OutBack ").has_value());
    EXPECT_FALSE(eng::EaseFromName("").has_value());
    EXPECT_EQ(eng::kDefaultEase, Ease::OutQuad);
}

}  // namespace
