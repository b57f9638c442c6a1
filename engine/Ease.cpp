/*
 * Turns linear progress into eased progress with one closed formula per curve, and maps curves to
 * and from their names. Evaluate settles both ends first, then picks the formula by a switch; the
 * power and bounce families share small helpers, the rest are written in place. Nothing is stored
 * between calls, so a result depends on the arguments alone. Back and Elastic results may leave
 * 0..1 on the way.
 */
#include "engine/Ease.h"

#include <cmath>

#include "engine/EnumNames.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;
// Overshoot of the Back curves; the in-out variant scales it so each half overshoots alike.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas that meet at height 1. Since n equals d * d, the first reaches 1 at t = 1/d; the
// second spans 0.5/d either side of its centre, so it ends at 0.25 + 0.75 = 1. Changing one
// constant alone opens a jump between arcs.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Pow(float b, int e) {
    float r = 1;
    for (int i = 0; i < e; ++i) r *= b;
    return r;
}

// In/out/in-out of t^k.
float InPow(float t, int k) {
    return Pow(t, k);
}
float OutPow(float t, int k) {
    return 1 - Pow(1 - t, k);
}
// Both halves give 0.5 at the middle: for k = 2, 2 * 0.25 on the left and 1 - 1/2 on the right.
float InOutPow(float t, int k) {
    return t < 0.5f ? Pow(2.f, k - 1) * Pow(t, k) : 1 - Pow(-2 * t + 2, k) / 2;
}

constexpr EnumNames<Ease, 31> kNames{{
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
}};
// Checks the count only, and only while InOutBounce stays the last enumerator; names must be kept
// in the enum's order by hand.
static_assert(static_cast<size_t>(Ease::InOutBounce) + 1 == kNames.size());

}  // namespace

float Evaluate(Ease ease, float t) {
    // Negated so that NaN, which fails every comparison, ends here too.
    if (!(t > 0)) return 0;
    // The formulas alone would miss the ends: OutExpo at 1 gives 1 - 2^-10, about 0.999.
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return InPow(t, 2);
        case Ease::OutQuad:
            return OutPow(t, 2);
        case Ease::InOutQuad:
            return InOutPow(t, 2);
        case Ease::InCubic:
            return InPow(t, 3);
        case Ease::OutCubic:
            return OutPow(t, 3);
        case Ease::InOutCubic:
            return InOutPow(t, 3);
        case Ease::InQuart:
            return InPow(t, 4);
        case Ease::OutQuart:
            return OutPow(t, 4);
        case Ease::InOutQuart:
            return InOutPow(t, 4);
        case Ease::InQuint:
            return InPow(t, 5);
        case Ease::OutQuint:
            return OutPow(t, 5);
        case Ease::InOutQuint:
            return InOutPow(t, 5);
        case Ease::InExpo:
            return std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2
                            : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                            : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            // Dips below 0 before rising: t = 0.5 gives about -0.088.
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            float u = 2 * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1) * u - kBackInOut) / 2;
            u -= 2;
            return (u * u * ((kBackInOut + 1) * u + kBackInOut) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c = 2 * kPi / 3;
            // The 10.75 shift puts the sine at -1 when t reaches 1, so the curve arrives at
            // exactly the end value.
            return -std::pow(2.f, 10 * t - 10) * std::sin((10 * t - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::pow(2.f, -10 * t) * std::sin((10 * t - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            float s = std::sin((20 * t - 11.125f) * c);
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * s) / 2
                            : std::pow(2.f, -20 * t + 10) * s / 2 + 1;
        }
        case Ease::InBounce:
            // OutBounce with time and value both reversed.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value outside the enumerators, which then runs linearly.
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    return kNames.FromName(name);
}

std::string_view EaseName(Ease ease) {
    return kNames.Name(ease);
}

}  // namespace eng
