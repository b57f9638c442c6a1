// Numbers that are often on the board together must be told apart at a glance, by every
// player: the painted brick faces of every skin are compared by their CIEDE2000 colour
// difference (which weighs lightness, chroma and hue), as painted and as a player with
// deuteranopia (no green cones, the commonest red-green blindness) sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/render/RenderFixture.h"

namespace {

namespace fs = std::filesystem;

// Numbers within five doublings of each other share boards all the time: a classic game
// draws the six numbers 2 to 64, and a merge chain climbs through its neighbours.
constexpr int kTogether = 5;
// A CIEDE2000 difference of 1 is about the least a trained eye sees side by side; these
// are differences nobody has to look twice for. Deuteranopia folds the red-green axis
// away, so its floor is lower.
constexpr double kPlain = 15;
constexpr double kDeuteranopia = 10;

struct Lab {
    double L, a, b;
};

double Linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Linear sRGB (0..1) to CIELAB under D65.
Lab ToLab(double r, double g, double b) {
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    auto f = [](double t) {
        return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116;
    };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Machado, Oliveira and Fernandes (2009), deuteranopia at full severity, on linear sRGB.
void Deuteranopia(double& r, double& g, double& b) {
    const double nr = 0.367322 * r + 0.860646 * g - 0.227968 * b;
    const double ng = 0.280085 * r + 0.672501 * g + 0.047413 * b;
    const double nb = -0.011820 * r + 0.042940 * g + 0.968881 * b;
    r = std::clamp(nr, 0.0, 1.0), g = std::clamp(ng, 0.0, 1.0), b = std::clamp(nb, 0.0, 1.0);
}

double Radians(double d) {
    return d * M_PI / 180;
}

// CIEDE2000 (Sharma, Wu and Dalal's formulation), kL = kC = kH = 1.
double Ciede2000(Lab x, Lab y) {
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cm7 = std::pow((c1 + c2) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double C1 = std::hypot(a1, x.b), C2 = std::hypot(a2, y.b);
    auto hue = [](double b, double a) {
        const double h = std::atan2(b, a) * 180 / M_PI;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(x.b, a1), h2 = hue(y.b, a2);
    const double dL = y.L - x.L, dC = C2 - C1;
    double dh = 0;
    if (C1 * C2 != 0) {
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(C1 * C2) * std::sin(Radians(dh / 2));
    const double Lm = (x.L + y.L) / 2, Cm = (C1 + C2) / 2;
    double hm = h1 + h2;
    if (C1 * C2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(Radians(hm - 30)) + 0.24 * std::cos(Radians(2 * hm)) +
                     0.32 * std::cos(Radians(3 * hm + 6)) - 0.20 * std::cos(Radians(4 * hm - 63));
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double Cm7 = std::pow(Cm, 7);
    const double rc = 2 * std::sqrt(Cm7 / (Cm7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (Lm - 50) * (Lm - 50) / std::sqrt(20 + (Lm - 50) * (Lm - 50));
    const double sc = 1 + 0.045 * Cm, sh = 1 + 0.015 * Cm * t;
    const double rt = -std::sin(Radians(2 * dTheta)) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                     rt * (dC / sc) * (dH / sh));
}

struct Face {
    Lab plain, deuteranopia;
};

// A brick's face: the mean of a patch below the digits, clear of gloss, lip and border.
bool ReadFace(const fs::path& file, Face& out) {
    const auto p = render_test::LoadPicture(file);
    if (!p.ok()) return false;
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = p.h * 77 / 100 - 4; y <= p.h * 77 / 100 + 4; ++y)
        for (int x = p.w / 2 - 8; x <= p.w / 2 + 8; ++x) {
            const auto c = p.At(x, y);
            r += Linear(c.r / 255.0), g += Linear(c.g / 255.0), b += Linear(c.b / 255.0), ++n;
        }
    r /= n, g /= n, b /= n;
    out.plain = ToLab(r, g, b);
    Deuteranopia(r, g, b);
    out.deuteranopia = ToLab(r, g, b);
    return true;
}

TEST(BrickColours, TheDifferenceMeasureReadsAsPublished) {
    // Sharma, Wu and Dalal's test pairs 1, 7 and 17.
    EXPECT_NEAR(Ciede2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    EXPECT_NEAR(Ciede2000({50, 0, 0}, {50, -1, 2}), 2.3669, 1e-4);
    EXPECT_NEAR(Ciede2000({2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}), 0.9082, 1e-4);
    // Deuteranopia leaves greys alone and takes red and green toward each other.
    double r = 0.5, g = 0.5, b = 0.5;
    Deuteranopia(r, g, b);
    EXPECT_NEAR(r, 0.5, 1e-3);
    EXPECT_NEAR(g, 0.5, 1e-3);
    double rr = 0.6, rg = 0.1, rb = 0.1, gr = 0.1, gg = 0.33, gb = 0.1;
    const double before = Ciede2000(ToLab(rr, rg, rb), ToLab(gr, gg, gb));
    Deuteranopia(rr, rg, rb);
    Deuteranopia(gr, gg, gb);
    EXPECT_LT(Ciede2000(ToLab(rr, rg, rb), ToLab(gr, gg, gb)), before / 3);
}

TEST(BrickColours, NumbersOftenTogetherAreToldApartAlsoWithDeuteranopia) {
    for (const char* skin : {"DAY", "NIGHT", "Crop", "Crystal", "Flat"}) {
        SCOPED_TRACE(skin);
        Face faces[13];
        for (int k = 0; k < 13; ++k)
            ASSERT_TRUE(
                ReadFace(render_test::AssetDir() / "UI" / skin / (std::to_string(2 << k) + ".png"),
                         faces[k]))
                << (2 << k);
        for (int a = 0; a < 13; ++a)
            for (int b = a + 1; b < 13 && b - a <= kTogether; ++b) {
                const std::string pair = std::to_string(2 << a) + " and " + std::to_string(2 << b);
                EXPECT_GE(Ciede2000(faces[a].plain, faces[b].plain), kPlain) << pair;
                EXPECT_GE(Ciede2000(faces[a].deuteranopia, faces[b].deuteranopia), kDeuteranopia)
                    << pair << ", seen with deuteranopia";
            }
    }
}

}  // namespace
