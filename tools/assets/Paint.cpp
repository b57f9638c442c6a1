/*
 * Draws pictures from distance functions. Primitives return a Shape, a closure plus a bounding
 * box, and combinators move those closures into new ones, so nothing is evaluated until a Canvas
 * method samples the result. Paint, PaintClipped, Glow and Soft walk the box through ForShape,
 * turn distance into coverage and hand each pixel to Blend, which composites over what is already
 * there, so call order decides what ends up on top. Pixels stay premultiplied floats until ToRGBA8
 * or PixelAt divides the alpha out. A box must hold its whole shape, or the drawing is cut off.
 */
#include "tools/assets/Paint.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;

// std::hypot guards against overflow, which picture-sized numbers never reach, and is
// several times slower; shapes ask for it at every pixel.
inline float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

float SmoothStep(float e0, float e1, float x) {
    // Needs e0 and e1 to differ, as their difference is the divisor.
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float Linearise(float c) {
    // Undoes the sRGB curve, because the luminance weights apply to linear light: 0.5 becomes
    // about 0.214.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Box Merge(Box a, Box b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

uint32_t Hash(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps by definition, so negative cells are fine here; signed products
    // could overflow.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Smooth value noise in -1..1.
float Noise(float x, float y, uint32_t seed) {
    // Rounding down, not toward zero, keeps cells continuous across 0: x = -0.25 lies in cell -1
    // at tx = 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const float tx = x - fx, ty = y - fy;
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto v = [&](int dx, int dy) { return (Hash(ix + dx, iy + dy, seed) & 0xffff) / 32767.5f - 1; };
    const float top = v(0, 0) + (v(1, 0) - v(0, 0)) * sx;
    const float bottom = v(0, 1) + (v(1, 1) - v(0, 1)) * sx;
    return top + (bottom - top) * sy;
}

}  // namespace

bool ParseColor(std::string_view text, RGBA& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha stays 1 for the seven-character form, so "#FF8000" gives 1, 0.502, 0, 1. `out` is
    // written only once every digit has parsed, so a failure leaves it untouched.
    float ch[4] = {0, 0, 0, 1};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i / 2] = (hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

RGBA Mix(RGBA a, RGBA b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

RGBA Shade(RGBA c, float factor) {
    if (factor <= 1) return {c.r * factor, c.g * factor, c.b * factor, c.a};
    // Mixes toward white that carries the colour's own alpha, so alpha is kept. With factor 1.25 a
    // channel of 0.4 becomes 0.4 + 0.6 * 0.25 = 0.55; from 2 upward the result is white.
    return Mix(c, RGBA{1, 1, 1, c.a}, Clamp01(factor - 1));
}

RGBA WithAlpha(RGBA c, float a) {
    return {c.r, c.g, c.b, a};
}

float Luminance(RGBA c) {
    return 0.2126f * Linearise(c.r) + 0.7152f * Linearise(c.g) + 0.0722f * Linearise(c.b);
}

Shape Circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return Len(x - cx, y - cy) - r; },
            {cx - r, cy - r, cx + r, cy + r}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    // A radius too large for the box is cut to half the shorter side: 100 x 40 with radius 30 gets
    // 20, a pill.
    const float r = std::min({radius, hw, hh});
    return {[=](float x, float y) {
                // Measures from the inner box spanned by the corner centres. Outside it the length
                // term rounds the corners; inside it that term is 0 and the larger, negative q
                // counts.
                const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return Len(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x0, y0, x1, y1}};
}

Shape Capsule(float ax, float ay, float bx, float by, float r) {
    return {
        [=](float x, float y) {
            const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
            const float len2 = ex * ex + ey * ey;
            // Clamping t picks the nearest point of the segment, which makes the round ends. If
            // both ends coincide, t = 0 leaves a circle.
            const float t = len2 > 0 ? Clamp01((px * ex + py * ey) / len2) : 0;
            return Len(px - ex * t, py - ey * t) - r;
        },
        {std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r}};
}

Shape Polygon(std::vector<float> xy, float round) {
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        box.x0 = std::min(box.x0, xy[i]);
        box.x1 = std::max(box.x1, xy[i]);
        box.y0 = std::min(box.y0, xy[i + 1]);
        box.y1 = std::max(box.y1, xy[i + 1]);
    }
    const size_t n = xy.size() / 2;
    return {[v = std::move(xy), n, round](float x, float y) {
                // Starts from the first vertex, so the list must hold at least one point. d stays
                // squared through the loop and takes a single root at the end.
                float d = (x - v[0]) * (x - v[0]) + (y - v[1]) * (y - v[1]);
                float s = 1;
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    const float ex = v[2 * j] - v[2 * i], ey = v[2 * j + 1] - v[2 * i + 1];
                    const float wx = x - v[2 * i], wy = y - v[2 * i + 1];
                    const float t = Clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
                    const float bx = wx - ex * t, by = wy - ey * t;
                    // Keep d as the first argument: a repeated point makes an edge of length 0 and
                    // t a NaN, and std::min then returns d, ignoring that edge.
                    d = std::min(d, bx * bx + by * by);
                    const bool c1 = y >= v[2 * i + 1], c2 = y<v[2 * j + 1], c3 = ex * wy> ey * wx;
                    // Flips the sign at each edge crossed on one side of the point, so an odd
                    // number of crossings means inside, whatever the winding.
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d) - round;
            },
            box.Grow(round)};
}

Shape Ring(float cx, float cy, float r, float w, float a0, float a1) {
    const float hw = w / 2;
    const Box box{cx - r - hw, cy - r - hw, cx + r + hw, cy + r + hw};
    if (a1 - a0 >= 360) {
        return {[=](float x, float y) { return std::fabs(Len(x - cx, y - cy) - r) - hw; }, box};
    }
    const float r0 = a0 * kPi / 180, r1 = a1 * kPi / 180;
    const float p0x = cx + r * std::cos(r0), p0y = cy + r * std::sin(r0);
    const float p1x = cx + r * std::cos(r1), p1y = cy + r * std::sin(r1);
    return {[=](float x, float y) {
                float ang = std::atan2(y - cy, x - cx) * 180 / kPi;
                // Bring the angle into [a0, a0 + 360).
                while (ang < a0) ang += 360;
                while (ang >= a0 + 360) ang -= 360;
                // Within the arc the distance is that of the full ring; in the gap it is measured
                // to the nearer arc end, which gives the round caps. For a0 = 270 and a1 = 300, an
                // angle of -80 has become 280 and counts as inside.
                if (ang <= a1) return std::fabs(Len(x - cx, y - cy) - r) - hw;
                return std::min(Len(x - p0x, y - p0y), Len(x - p1x, y - p1y)) - hw;
            },
            box};
}

Shape Ellipse(float cx, float cy, float rx, float ry) {
    return {[=](float x, float y) {
                const float px = (x - cx), py = (y - cy);
                const float k0 = Len(px / rx, py / ry);
                const float k1 = Len(px / (rx * rx), py / (ry * ry));
                // At the centre the formula below would be 0 / 0. Elsewhere it is an approximation
                // that is zero on the outline and exact for a circle: r = 10 at 5 from the centre
                // gives 0.5 * -0.5 / 0.05 = -5.
                if (k1 < 1e-6f) return -std::min(rx, ry);
                return k0 * (k0 - 1) / k1;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape Star(float cx, float cy, float outer, float inner, int points, float rotDeg, float round) {
    std::vector<float> v;
    for (int i = 0; i < points * 2; ++i) {
        // Tips and notches alternate every 180 / points degrees; at -90 the first tip points up,
        // since y runs down.
        const float a = (rotDeg + 180.0f * i / points) * kPi / 180;
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(cx + r * std::cos(a));
        v.push_back(cy + r * std::sin(a));
    }
    return Polygon(std::move(v), round);
}

Shape Union(Shape a, Shape b) {
    const Box box = Merge(a.box, b.box);
    return {[a = std::move(a.d), b = std::move(b.d)](float x, float y) {
                return std::min(a(x, y), b(x, y));
            },
            box};
}

Shape Union(std::vector<Shape> parts) {
    Box box = parts.empty() ? Box{0, 0, 0, 0} : parts[0].box;
    for (auto& p : parts) box = Merge(box, p.box);
    return {[p = std::move(parts)](float x, float y) {
                // An empty list keeps this huge distance everywhere, so it paints nothing.
                float d = 1e9f;
                for (auto& s : p) d = std::min(d, s.d(x, y));
                return d;
            },
            box};
}

Shape Subtract(Shape a, Shape b) {
    // Cutting away never reaches beyond `a`, so its box still holds the result.
    const Box box = a.box;
    return {[a = std::move(a.d), b = std::move(b.d)](float x, float y) {
                return std::max(a(x, y), -b(x, y));
            },
            box};
}

Shape Intersect(Shape a, Shape b) {
    const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0),
                  std::min(a.box.x1, b.box.x1), std::min(a.box.y1, b.box.y1)};
    return {[a = std::move(a.d), b = std::move(b.d)](float x, float y) {
                return std::max(a(x, y), b(x, y));
            },
            box};
}

Shape Grow(Shape a, float by) {
    // Shrinking keeps the old box, which is larger than needed but still holds the shape.
    const Box box = a.box.Grow(std::max(by, 0.0f));
    return {[a = std::move(a.d), by](float x, float y) { return a(x, y) - by; }, box};
}

Shape Outline(Shape a, float width) {
    const Box box = a.box.Grow(width / 2);
    return {
        [a = std::move(a.d), hw = width / 2](float x, float y) { return std::fabs(a(x, y)) - hw; },
        box};
}

Shape Translate(Shape a, float dx, float dy) {
    const Box box = a.box.Shift(dx, dy);
    return {[a = std::move(a.d), dx, dy](float x, float y) { return a(x - dx, y - dy); }, box};
}

Shape Rotate(Shape a, float cx, float cy, float degrees) {
    const float r = degrees * kPi / 180, c = std::cos(r), s = std::sin(r);
    // The rotated box: the box of the four rotated corners.
    Box box{1e9f, 1e9f, -1e9f, -1e9f};
    const float xs[2] = {a.box.x0, a.box.x1}, ys[2] = {a.box.y0, a.box.y1};
    for (float x : xs)
        for (float y : ys) {
            // Corners turn forward, while the closure below turns the sample point back by the
            // same angle. Positive degrees look clockwise because y runs down: (1, 0) at 90
            // degrees goes to (0, 1).
            const float rx = cx + (x - cx) * c - (y - cy) * s,
                        ry = cy + (x - cx) * s + (y - cy) * c;
            box = Merge(box, {rx, ry, rx, ry});
        }
    return {[a = std::move(a.d), cx, cy, c, s](float x, float y) {
                const float dx = x - cx, dy = y - cy;
                return a(cx + dx * c + dy * s, cy - dx * s + dy * c);
            },
            box};
}

Shape Wobble(Shape a, float amount, float scale, uint32_t seed) {
    const Box box = a.box.Grow(amount);
    return {[a = std::move(a.d), amount, scale, seed](float x, float y) {
                // Noise stays in -1..1, so growing the box by `amount` is enough. Keep `amount`
                // small against `scale`: the noise steepens the distance, and the tile test in
                // ForShape leaves limited room for that.
                return a(x, y) - amount * Noise(x / scale, y / scale, seed);
            },
            box};
}

RGBA Fill::At(float x, float y) const {
    switch (kind) {
        case Kind::Solid:
            return a;
        case Kind::Linear: {
            const float ex = x1 - x0, ey = y1 - y0;
            const float len2 = ex * ex + ey * ey;
            const float t = len2 > 0 ? Clamp01(((x - x0) * ex + (y - y0) * ey) / len2) : 0;
            return Mix(a, b, t);
        }
        case Kind::Radial: {
            const float t = x1 > 0 ? Clamp01(Len(x - x0, y - y0) / x1) : 0;
            return Mix(a, b, t);
        }
        case Kind::Conic: {
            // Clockwise on screen from the start angle, a full turn from `a` to `b`.
            float deg = std::atan2(y - y0, x - x0) * 180 / kPi - x1;
            // Adding two turns first keeps fmod's input positive for ordinary start angles. With
            // start -90, straight up gives 0 and colour `a`, and right gives 90, a quarter of the
            // way to `b`.
            deg = std::fmod(deg + 720, 360.0f);
            return Mix(a, b, deg / 360);
        }
    }
    return a;
}

// Widening before the multiplication keeps the size from overflowing int. The canvas starts fully
// transparent.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.0f) {}

template <class D, class E, class I>
void Canvas::ForShape(Box b, const D& dist, float lo, float hi, E&& edge, I&& inside) {
    // Distances change by at most about one pixel per pixel, so one sample at a tile's
    // centre tells whether the whole tile is far outside, deep inside, or needs every pixel.
    constexpr int kTile = 8;
    constexpr float kReach = kTile * 0.7072f * 1.5f;  // half diagonal, with room for the
                                                      // shapes whose distance is approximate
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - 1);
    const int x1 = std::min(w_, static_cast<int>(std::ceil(b.x1)) + 1);
    const int y1 = std::min(h_, static_cast<int>(std::ceil(b.y1)) + 1);
    for (int ty = y0; ty < y1; ty += kTile)
        for (int tx = x0; tx < x1; tx += kTile) {
            const int ex = std::min(tx + kTile, x1), ey = std::min(ty + kTile, y1);
            const float d0 = dist((tx + ex) * 0.5f, (ty + ey) * 0.5f);
            // kReach is about 8.49, so with hi = 0.5 a tile whose centre is 9 pixels outside is
            // skipped, and with lo = -0.5 one 9 pixels inside is filled without sampling again.
            if (d0 - kReach >= hi) continue;
            const bool allInside = d0 + kReach <= lo;
            for (int y = ty; y < ey; ++y)
                for (int x = tx; x < ex; ++x) {
                    const float fx = x + 0.5f, fy = y + 0.5f;
                    if (allInside) {
                        inside(x, y, fx, fy);
                        continue;
                    }
                    const float d = dist(fx, fy);
                    if (d >= hi) continue;
                    if (d <= lo)
                        inside(x, y, fx, fy);
                    else
                        edge(x, y, fx, fy, d);
                }
        }
}

void Canvas::Blend(int x, int y, RGBA c, float cover) {
    // Source-over on premultiplied values: white at half cover on an empty pixel stores 0.5 in all
    // four channels.
    const float a = c.a * cover;
    if (a <= 0) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const float keep = 1 - a;
    p[0] = c.r * a + p[0] * keep;
    p[1] = c.g * a + p[1] * keep;
    p[2] = c.b * a + p[2] * keep;
    p[3] = a + p[3] * keep;
}

void Canvas::Paint(const Shape& s, const Fill& fill, float alpha) {
    ForShape(
        s.box, s, -0.5f, 0.5f,
        [&](int x, int y, float fx, float fy, float d) {
            // Coverage falls from 1 at d = -0.5 through 0.5 on the outline to 0 at d = 0.5.
            Blend(x, y, fill.At(fx, fy), (0.5f - d) * alpha);
        },
        [&](int x, int y, float fx, float fy) { Blend(x, y, fill.At(fx, fy), alpha); });
}

void Canvas::PaintClipped(const Shape& s, const Shape& clip, const Fill& fill, float alpha) {
    // Taking the larger distance gives one coverage for both shapes. Where their edges coincide a
    // pixel at 0.5 stays 0.5; multiplying two coverages would thin it to 0.25.
    auto both = [&](float x, float y) { return std::max(s(x, y), clip(x, y)); };
    ForShape(
        s.box, both, -0.5f, 0.5f,
        [&](int x, int y, float fx, float fy, float d) {
            Blend(x, y, fill.At(fx, fy), (0.5f - d) * alpha);
        },
        [&](int x, int y, float fx, float fy) { Blend(x, y, fill.At(fx, fy), alpha); });
}

void Canvas::Glow(const Shape& s, RGBA c, float radius, float strength) {
    ForShape(
        s.box.Grow(radius), s, -0.5f, radius,
        [&](int x, int y, float, float, float d) {
            // The radius must be above 0, as it divides here. Squaring t makes the halo drop
            // quickly: halfway out it has a quarter of `strength`.
            const float t = 1 - std::max(d, 0.0f) / radius;
            // Outside only: the shape itself is painted over the halo.
            const float outside = Clamp01(d + 0.5f);
            Blend(x, y, c, strength * t * t * outside);
        },
        [](int, int, float, float) {});
}

void Canvas::Soft(const Shape& s, RGBA c, float blur) {
    ForShape(
        s.box.Grow(blur), s, -blur / 2, blur / 2,
        [&](int x, int y, float, float, float d) {
            // The fade is centred on the outline, where cover is one half. With blur 0 both limits
            // meet and this callback never runs, so SmoothStep does not divide by 0.
            Blend(x, y, c, 1 - SmoothStep(-blur / 2, blur / 2, d));
        },
        [&](int x, int y, float, float) { Blend(x, y, c, 1); });
}

void Canvas::Stamp(const std::vector<uint8_t>& coverage, int cw, int ch, float x, float y, RGBA c) {
    // Snaps to whole pixels so the bitmap is copied without resampling. `coverage` must hold cw *
    // ch bytes, row by row; parts off the canvas are skipped.
    const int ox = static_cast<int>(std::lround(x)), oy = static_cast<int>(std::lround(y));
    for (int j = 0; j < ch; ++j) {
        const int py = oy + j;
        if (py < 0 || py >= h_) continue;
        for (int i = 0; i < cw; ++i) {
            const int px = ox + i;
            if (px < 0 || px >= w_) continue;
            const uint8_t v = coverage[static_cast<size_t>(j) * cw + i];
            if (v) Blend(px, py, c, v / 255.0f);
        }
    }
}

void Canvas::Draw(const Canvas& src, int x, int y, float alpha) {
    for (int j = 0; j < src.h_; ++j) {
        const int py = y + j;
        if (py < 0 || py >= h_) continue;
        for (int i = 0; i < src.w_; ++i) {
            const int px = x + i;
            if (px < 0 || px >= w_) continue;
            const float* s = &src.px_[(static_cast<size_t>(j) * src.w_ + i) * 4];
            if (s[3] <= 0) continue;
            float* d = &px_[(static_cast<size_t>(py) * w_ + px) * 4];
            const float keep = 1 - s[3] * alpha;
            // The source is premultiplied already, so `alpha` scales its colour and its alpha
            // alike.
            for (int k = 0; k < 4; ++k) d[k] = s[k] * alpha + d[k] * keep;
        }
    }
}

void Canvas::Clip(const Shape& s) {
    // Visits the whole canvas, not just the shape's box, because everything outside must be
    // erased. Scaling all four channels fades a pixel without changing its colour.
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            if (p[3] <= 0) continue;
            const float keep = Clamp01(0.5f - s(x + 0.5f, y + 0.5f));
            for (int k = 0; k < 4; ++k) p[k] *= keep;
        }
}

std::vector<uint8_t> Canvas::ToRGBA8() const {
    std::vector<uint8_t> out(px_.size());
    for (size_t i = 0; i < px_.size(); i += 4) {
        const float a = px_[i + 3];
        for (int k = 0; k < 3; ++k) {
            const float v = a > 0 ? px_[i + k] / a : 0;
            // Clamping comes before the cast, since a float outside the byte range has no defined
            // conversion; adding 0.5 rounds to nearest.
            out[i + k] = static_cast<uint8_t>(Clamp01(v) * 255 + 0.5f);
        }
        out[i + 3] = static_cast<uint8_t>(Clamp01(a) * 255 + 0.5f);
    }
    return out;
}

RGBA Canvas::PixelAt(int x, int y) const {
    // No bounds check: x and y must lie on the canvas.
    const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    const float a = p[3];
    if (a <= 0) return {0, 0, 0, 0};
    return {p[0] / a, p[1] / a, p[2] / a, a};
}

}  // namespace art
