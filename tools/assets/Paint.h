#pragma once
// A small anti-aliased painter for the art generator. Shapes are signed distance functions in
// pixel units (negative inside); coverage comes from the distance at each pixel centre, so
// every edge gets one pixel of smooth ramp whatever the shape.
//
// Canvas coordinates: origin top-left, y down, in pixels of the output picture.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace art {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;  // straight (not premultiplied), 0..1
};

// "#RRGGBB" or "#RRGGBBAA"; false on anything else.
bool ParseColor(std::string_view text, RGBA& out);
RGBA Mix(RGBA a, RGBA b, float t);
RGBA Shade(RGBA c, float factor);  // factor < 1 darkens, > 1 lightens toward white
RGBA WithAlpha(RGBA c, float a);
// WCAG relative luminance of the opaque colour.
float Luminance(RGBA c);

struct Box {
    float x0, y0, x1, y1;
    Box Grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    Box Shift(float dx, float dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

// A shape: distance from a point to its outline (negative inside) and a box that holds it.
struct Shape {
    std::function<float(float, float)> d;
    Box box;
    float operator()(float x, float y) const { return d(x, y); }
};

// Primitives.
Shape Circle(float cx, float cy, float r);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Capsule(float ax, float ay, float bx, float by, float r);
// Closed polygon (any winding); `round` grows it with rounded corners.
Shape Polygon(std::vector<float> xy, float round = 0);
// Ring of width w around the circle of radius r; with a0 != a1 only the arc from a0 to a1
// (degrees, clockwise on screen from +x), with round caps.
Shape Ring(float cx, float cy, float r, float w, float a0 = 0, float a1 = 360);
Shape Ellipse(float cx, float cy, float rx, float ry);
// Regular star with `points` tips.
Shape Star(float cx, float cy, float outer, float inner, int points, float rotDeg = -90,
           float round = 0);

// Combinators.
Shape Union(Shape a, Shape b);
Shape Union(std::vector<Shape> parts);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Grow(Shape a, float by);        // negative shrinks
Shape Outline(Shape a, float width);  // a band of `width` centred on the outline
Shape Translate(Shape a, float dx, float dy);
Shape Rotate(Shape a, float cx, float cy, float degrees);
// Moves the outline by a smooth pseudo-random amount (organic edges); `amount` in pixels.
Shape Wobble(Shape a, float amount, float scale, uint32_t seed);

// What fills a shape.
struct Fill {
    enum class Kind { Solid, Linear, Radial, Conic };
    Kind kind = Kind::Solid;
    RGBA a, b;  // start and end colour
    float x0 = 0, y0 = 0, x1 = 0,
          y1 = 0;  // Linear: from (x0,y0) to (x1,y1); Radial: centre, radius x1;
                   // Conic: centre, start angle x1 (degrees, clockwise from +x)
    static Fill Solid(RGBA c) { return {Kind::Solid, c, c}; }
    static Fill Linear(RGBA a, RGBA b, float x0, float y0, float x1, float y1) {
        return {Kind::Linear, a, b, x0, y0, x1, y1};
    }
    static Fill Radial(RGBA a, RGBA b, float cx, float cy, float r) {
        return {Kind::Radial, a, b, cx, cy, r, 0};
    }
    static Fill Conic(RGBA a, RGBA b, float cx, float cy, float startDeg) {
        return {Kind::Conic, a, b, cx, cy, startDeg, 0};
    }
    RGBA At(float x, float y) const;
};

class Canvas {
public:
    Canvas(int w, int h);
    int width() const { return w_; }
    int height() const { return h_; }

    // Paints `fill` where the shape is, with anti-aliased edges; `alpha` scales it.
    void Paint(const Shape& s, const Fill& fill, float alpha = 1);
    // Paints `fill` inside `s` but only where `clip` is too.
    void PaintClipped(const Shape& s, const Shape& clip, const Fill& fill, float alpha = 1);
    // A soft halo outside the shape, fading over `radius` pixels.
    void Glow(const Shape& s, RGBA c, float radius, float strength = 1);
    // A blurred copy of the shape (drop shadow); `blur` is the width of the soft edge.
    void Soft(const Shape& s, RGBA c, float blur);
    // Composites a coverage bitmap (e.g. rendered text), top-left at (x, y), tinted `c`.
    void Stamp(const std::vector<uint8_t>& coverage, int cw, int ch, float x, float y, RGBA c);
    // Composites another canvas with its top-left at whole pixel (x, y), scaled by `alpha`.
    void Draw(const Canvas& src, int x, int y, float alpha = 1);
    // Keeps only what lies inside the shape (anti-aliased at its edge).
    void Clip(const Shape& s);

    // 8-bit straight RGBA, rows top to bottom.
    std::vector<uint8_t> ToRGBA8() const;
    RGBA PixelAt(int x, int y) const;

private:
    void Blend(int x, int y, RGBA c, float cover);
    // Visits the pixels of `b` where `dist` is below `hi`: `edge` gets those between `lo`
    // and `hi` with their distance, `inside` those below `lo`.
    template <class D, class E, class I>
    void ForShape(Box b, const D& dist, float lo, float hi, E&& edge, I&& inside);
    int w_, h_;
    std::vector<float> px_;  // premultiplied RGBA
};

}  // namespace art
