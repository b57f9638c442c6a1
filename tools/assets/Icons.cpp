/*
 * Draws named icons from geometric shapes laid out in a unit square and scaled to the pixel square
 * the caller asks for. PaintIcon looks the name up in a table of painter functions, wraps the
 * target square in the coordinate helper U, and hands canvas, style and helper to the painter it
 * finds. A painter joins and cuts shapes into a silhouette, sends it through Glyph so the skin's
 * shading applies, and may then paint flat details over it, so its order of calls is the stacking
 * order. The table is built once, on first use, and does not change afterwards.
 */
#include "tools/assets/Icons.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "tools/assets/Looks.h"

namespace art {
namespace {

// Needed only where points are computed by hand with sin and cos, which take radians; the angles
// given to Ring, Star and Rotate are in degrees.
constexpr float kPi = 3.14159265358979f;

// Shapes in the icon's unit square (0..1, y down), mapped to canvas pixels.
struct U {
    // Top left corner and side length of the target square in canvas pixels. Positions go through
    // X and Y, lengths are just multiplied by s: with x0 = 100 and s = 64, X(0.5) is 132 while a
    // radius of 0.5 becomes 32.
    float x0, y0, s;
    float X(float u) const { return x0 + u * s; }
    float Y(float v) const { return y0 + v * s; }
    Shape C(float cx, float cy, float r) const { return Circle(X(cx), Y(cy), r * s); }
    Shape E(float cx, float cy, float rx, float ry) const {
        return Ellipse(X(cx), Y(cy), rx * s, ry * s);
    }
    Shape R(float a, float b, float c, float d, float r) const {
        return RoundRect(X(a), Y(b), X(c), Y(d), r * s);
    }
    Shape L(float ax, float ay, float bx, float by, float r) const {
        return Capsule(X(ax), Y(ay), X(bx), Y(by), r * s);
    }
    // Takes the corners as a flat list x, y, x, y and flips isX after each number. Leaving one
    // number out would turn the later x values into y values, so lists must hold an even count.
    Shape P(std::initializer_list<float> pts, float round = 0) const {
        std::vector<float> v;
        bool isX = true;
        for (float p : pts) {
            v.push_back(isX ? X(p) : Y(p));
            isX = !isX;
        }
        return Polygon(std::move(v), round * s);
    }
    // Angles follow (cos, sin) with y pointing down: 0 is to the right, 90 is down, and growing
    // angles run clockwise on screen. 180 to 360 is therefore the upper half.
    Shape A(float cx, float cy, float r, float w, float a0 = 0, float a1 = 360) const {
        return Ring(X(cx), Y(cy), r * s, w * s, a0, a1);
    }
    // The fixed start of -90 degrees puts the first tip at the top.
    Shape St(float cx, float cy, float outer, float inner, int n, float round = 0) const {
        return Star(X(cx), Y(cy), outer * s, inner * s, n, -90, round * s);
    }
    // Turns about the centre of the unit square, not about the shape's own centre. To tilt a part
    // in place, call Rotate with the part's centre instead, as Notes does for its heads.
    Shape Rot(Shape a, float deg) const { return Rotate(std::move(a), X(0.5f), Y(0.5f), deg); }
};

using Painter = std::function<void(Canvas&, const Style&, const U&)>;

// Two beamed eighth notes.
Shape Notes(const U& u) {
    const Shape beam = u.P({0.36f, 0.18f, 0.80f, 0.10f, 0.80f, 0.22f, 0.36f, 0.30f}, 0.01f);
    // Each head sits 0.10 left of its stem but is 0.13 wide to either side, so it reaches into the
    // stem and the union shows no gap. The stems likewise start inside the beam.
    return Union({beam, u.L(0.39f, 0.22f, 0.39f, 0.70f, 0.04f),
                  u.L(0.77f, 0.15f, 0.77f, 0.62f, 0.04f),
                  Rotate(u.E(0.29f, 0.71f, 0.13f, 0.10f), u.X(0.29f), u.Y(0.71f), -20),
                  Rotate(u.E(0.67f, 0.63f, 0.13f, 0.10f), u.X(0.67f), u.Y(0.63f), -20)});
}

// Two circles and a triangle. At y = 0.47 the left circle's edge lies at about 0.335 - 0.179 =
// 0.156, which is where the triangle's corner (0.155) starts, so the outline runs on without a
// step. Moving a circle means moving that corner too.
Shape HeartShape(const U& u) {
    return Union({u.C(0.335f, 0.38f, 0.2f), u.C(0.665f, 0.38f, 0.2f),
                  u.P({0.155f, 0.47f, 0.845f, 0.47f, 0.5f, 0.86f}, 0.015f)});
}

// A flame standing on the bottom of the box; `k` shrinks it toward its base.
Shape FlameShape(const U& u, float k) {
    // The fixed point of the scaling: y pulls heights toward 0.86 and x pulls sideways positions
    // toward 0.5. With k = 0.55 the tip at 0.10 moves to 0.86 - 0.76 * 0.55 = 0.442, while a point
    // at 0.86 stays where it is.
    const float base = 0.86f;
    auto y = [&](float v) { return base - (base - v) * k; };
    auto x = [&](float v) { return 0.5f + (v - 0.5f) * k; };
    // The round belly has its centre 0.24 * k above the base and a radius of 0.24 * k, so its
    // lowest point stays at 0.86 for any k and a small flame stands on the same ground as a large
    // one.
    return Union(u.C(0.5f, y(0.62f), 0.24f * k),
                 u.P({x(0.27f), y(0.60f), x(0.36f), y(0.36f), x(0.50f), y(0.10f), x(0.58f),
                      y(0.34f), x(0.70f), y(0.26f), x(0.74f), y(0.60f)},
                     0.02f * k));
}

// The colour of "done" marks, the same in every skin.
const RGBA kGood{0.27f, 0.76f, 0.42f, 1};

// Passes the side of the whole icon as the reference size, not that of the part, so the parts of
// one icon get the same measure however small they are.
void Glyph(Canvas& c, const Style& st, const U& u, const Shape& s, RGBA col) {
    PaintGlyph(c, st, s, col, u.s);
}

// A switch's off face: the icon with a gap cut along the stroke through it, the stroke in the
// skin's danger colour.
void StruckThrough(Canvas& c, const Style& st, const U& u, const Shape& icon, const Shape& slash) {
    // Shapes are already in canvas pixels here, so the growth is scaled by the side as well. A
    // slash of radius 0.045 cuts 0.095 to each side of its middle line and leaves a clear gap of
    // 0.05 beside the stroke painted next.
    Glyph(c, st, u, Subtract(icon, Grow(slash, 0.05f * u.s)), st.icon);
    Glyph(c, st, u, slash, st.danger);
}

// dx slides the whole speaker sideways. The box reaches to 0.32 and the cone starts at 0.26, an
// overlap that hides the rounded corners where the two meet.
Shape Speaker(const U& u, float dx) {
    return Union(
        u.R(0.12f + dx, 0.37f, 0.32f + dx, 0.63f, 0.03f),
        u.P({0.26f + dx, 0.40f, 0.50f + dx, 0.18f, 0.50f + dx, 0.82f, 0.26f + dx, 0.60f}, 0.02f));
}

// A ball flying to the right with three speed lines behind it: the motion switch.
Shape Moving(const U& u) {
    // The lines end, caps included, at 0.42 and 0.44, short of the ball's left edge at 0.48, so
    // they stay separate from it.
    return Union({u.C(0.68f, 0.5f, 0.2f), u.L(0.12f, 0.36f, 0.38f, 0.36f, 0.04f),
                  u.L(0.06f, 0.5f, 0.40f, 0.5f, 0.04f), u.L(0.12f, 0.64f, 0.38f, 0.64f, 0.04f)});
}

// Screen and button are holes, so whatever lies under the icon shows through them. The narrow
// body, 0.34 to 0.66, leaves room for the shake lines that VibrateOn adds on both sides.
Shape Phone(const U& u) {
    return Subtract(
        Subtract(u.R(0.34f, 0.14f, 0.66f, 0.86f, 0.07f), u.R(0.39f, 0.23f, 0.61f, 0.70f, 0.02f)),
        u.C(0.5f, 0.78f, 0.03f));
}

// The arms run between the corners (a, a) and (b, b) and between (b, a) and (a, b). The cross is
// centred when a + b is 1, as with 0.24 and 0.76; the round caps reach r further out.
Shape Cross(const U& u, float a, float b, float r) {
    return Union(u.L(a, a, b, b, r), u.L(b, a, a, b, r));
}

// The tip of an arrow at the end of the restart arc.
Shape ArcArrowHead(const U& u, float cx, float cy, float r, float angleDeg) {
    // The angle convention must match the one of Ring, or the head would leave the arc. p is the
    // point on the arc's middle line and n points outward from the centre.
    const float a = angleDeg * kPi / 180;
    const float px = cx + r * std::cos(a), py = cy + r * std::sin(a);
    // Moving along a growing angle goes (-sin, cos); the negated vector points back past the arc's
    // start, where the head belongs.
    const float dx = std::sin(a), dy = -std::cos(a);  // direction of decreasing angle
    const float nx = std::cos(a), ny = std::sin(a);
    const float len = 0.16f, half = 0.14f;
    // The base lies across the stroke, half to either side of the arc, and the tip lies len ahead
    // of it. For the restart icon, at -40 degrees, the base is centred near (0.71, 0.35) and the
    // tip lands near (0.61, 0.23).
    return u.P({px + nx * half, py + ny * half, px + dx * len, py + dy * len, px - nx * half,
                py - ny * half},
               0.01f);
}

// The local static is initialised once, even if several threads ask first at the same time.
// std::less<> lets a string_view be looked up without building a std::string. Should a name be
// listed twice, the first entry wins.
const std::map<std::string, Painter, std::less<>>& Painters() {
    static const std::map<std::string, Painter, std::less<>> kPainters = {
        {"Gear",
         [](Canvas& c, const Style& st, const U& u) {
             // A disc of radius 0.29 with eight teeth at 45 degree steps. The tooth is described
             // once, at the top, and its lower end at 0.32 lies inside the disc, whose top is at
             // 0.21, so the turned copies merge with it.
             std::vector<Shape> parts{u.C(0.5f, 0.5f, 0.29f)};
             for (int i = 0; i < 8; ++i)
                 parts.push_back(u.Rot(u.R(0.43f, 0.08f, 0.57f, 0.32f, 0.035f), 45.0f * i));
             // The hole is cut after the union; cutting the disc alone would give the same hole
             // only as long as no tooth reaches the middle.
             Glyph(c, st, u, Subtract(Union(std::move(parts)), u.C(0.5f, 0.5f, 0.115f)), st.icon);
         }},
        {"SoundOn",
         [](Canvas& c, const Style& st, const U& u) {
             // Both waves share a centre on the cone's mouth and open 50 degrees up and down to
             // the right. With radii 0.16 and 0.31 and a width of 0.075, the gap between them is
             // as wide as a stroke.
             Glyph(c, st, u,
                   Union({Speaker(u, 0), u.A(0.50f, 0.5f, 0.16f, 0.075f, -50, 50),
                          u.A(0.50f, 0.5f, 0.31f, 0.075f, -50, 50)}),
                   st.icon);
         }},
        {"SoundOff",
         [](Canvas& c, const Style& st, const U& u) {
             // The cross stands beside the speaker, not over it: its caps start at 0.575 and the
             // cone ends at 0.50, so no gap has to be cut as StruckThrough does.
             Glyph(c, st, u, Speaker(u, 0), st.icon);
             Glyph(c, st, u,
                   Union(u.L(0.62f, 0.37f, 0.86f, 0.63f, 0.045f),
                         u.L(0.62f, 0.63f, 0.86f, 0.37f, 0.045f)),
                   st.danger);
         }},
        {"VibrateOn",
         [](Canvas& c, const Style& st, const U& u) {
             // The bars get shorter away from the phone, 0.28 and then 0.16 long without caps, and
             // mirror each other about 0.5.
             Glyph(c, st, u,
                   Union({Phone(u), u.L(0.23f, 0.36f, 0.23f, 0.64f, 0.035f),
                          u.L(0.11f, 0.42f, 0.11f, 0.58f, 0.035f),
                          u.L(0.77f, 0.36f, 0.77f, 0.64f, 0.035f),
                          u.L(0.89f, 0.42f, 0.89f, 0.58f, 0.035f)}),
                   st.icon);
         }},
        {"VibrateOff",
         [](Canvas& c, const Style& st, const U& u) {
             StruckThrough(c, st, u, Phone(u), u.L(0.18f, 0.84f, 0.82f, 0.16f, 0.045f));
         }},
        {"MotionOn",
         [](Canvas& c, const Style& st, const U& u) { Glyph(c, st, u, Moving(u), st.icon); }},
        {"MotionOff",
         [](Canvas& c, const Style& st, const U& u) {
             StruckThrough(c, st, u, Moving(u), u.L(0.18f, 0.84f, 0.82f, 0.16f, 0.045f));
         }},
        {"Coin",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, u.C(0.5f, 0.5f, 0.42f), st.coin);
             // Ring and star are a darker shade of the coin's own colour, so they follow the skin,
             // and are painted flat on top of the shaded disc.
             c.Paint(u.A(0.5f, 0.5f, 0.32f, 0.04f), Fill::Solid(Shade(st.coin, 0.72f)), 0.9f);
             // A star with its tip up reaches less far down than up: outer radius 0.18 gives 0.18
             // above the centre but about 0.146 below. Setting it at 0.52 makes it look centred.
             c.Paint(u.St(0.5f, 0.52f, 0.18f, 0.075f, 5, 0.01f), Fill::Solid(Shade(st.coin, 0.72f)),
                     0.9f);
             c.Paint(u.E(0.36f, 0.30f, 0.12f, 0.06f), Fill::Solid({1, 1, 1, 1}), 0.35f);
         }},
        {"Heart",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.C(0.335f, 0.38f, 0.2f), u.C(0.665f, 0.38f, 0.2f),
                          u.P({0.155f, 0.47f, 0.845f, 0.47f, 0.5f, 0.86f}, 0.015f)}),
                   st.heart);
             // Tilted about its own centre; u.Rot would swing the highlight around the middle of
             // the icon instead.
             c.Paint(Rotate(u.E(0.30f, 0.32f, 0.08f, 0.05f), u.X(0.30f), u.Y(0.32f), -35),
                     Fill::Solid({1, 1, 1, 1}), 0.5f);
         }},
        {"Lock",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape keyhole =
                 Union(u.C(0.5f, 0.61f, 0.065f),
                       u.P({0.465f, 0.62f, 0.535f, 0.62f, 0.56f, 0.77f, 0.44f, 0.77f}));
             // The legs have radius 0.0375, half the bow's width of 0.075, so they continue its
             // ends at the same thickness. They run down into the body, which starts at 0.46. The
             // keyhole is cut from the body alone.
             Glyph(c, st, u,
                   Union({u.A(0.5f, 0.42f, 0.17f, 0.075f, 180, 360),
                          u.L(0.33f, 0.42f, 0.33f, 0.5f, 0.0375f),
                          u.L(0.67f, 0.42f, 0.67f, 0.5f, 0.0375f),
                          Subtract(u.R(0.22f, 0.46f, 0.78f, 0.87f, 0.08f), keyhole)}),
                   st.icon);
         }},
        {"StarOn",
         [](Canvas& c, const Style& st, const U& u) {
             // The centre at 0.54 evens out the margins of an upright star: the tip is at 0.09 and
             // the lower points are at about 0.90.
             Glyph(c, st, u, u.St(0.5f, 0.54f, 0.45f, 0.2f, 5, 0.025f), st.star);
             c.Paint(u.St(0.5f, 0.54f, 0.22f, 0.1f, 5, 0.01f), Fill::Solid({1, 1, 1, 1}), 0.22f);
         }},
        {"StarOff",
         [](Canvas& c, const Style& st, const U& u) {
             // Same geometry as StarOn, so swapping one for the other does not make the star jump.
             Glyph(c, st, u, u.St(0.5f, 0.54f, 0.45f, 0.2f, 5, 0.025f), st.starOff);
         }},
        {"Finger",
         [](Canvas& c, const Style& st, const U& u) {
             // The finger is a long capsule over a rounded palm, two circles make the bent
             // knuckles and a slanted capsule the thumb. One union gives them a single outline.
             const Shape hand =
                 Union({u.L(0.44f, 0.14f, 0.44f, 0.56f, 0.085f),
                        u.R(0.32f, 0.46f, 0.80f, 0.92f, 0.15f), u.C(0.58f, 0.50f, 0.08f),
                        u.C(0.70f, 0.54f, 0.075f), u.L(0.34f, 0.66f, 0.20f, 0.50f, 0.07f)});
             // A dark rim keeps the pointer visible over any board colour.
             c.Paint(Grow(hand, 0.035f * u.s), Fill::Solid({0.15f, 0.15f, 0.2f, 0.85f}));
             // Has to follow the rim, which was painted as the full grown hand; covering its
             // middle leaves just the outer 0.035 visible.
             Glyph(c, st, u, hand, st.finger);
             c.Paint(u.R(0.39f, 0.13f, 0.49f, 0.20f, 0.04f), Fill::Solid(Shade(st.finger, 0.85f)),
                     0.6f);
         }},
        {"ArrowLeft",
         [](Canvas& c, const Style& st, const U& u) {
             // Both strokes end in the same point, so their round caps make one rounded tip.
             // ArrowRight is this figure mirrored about 0.5; change the two together.
             Glyph(c, st, u,
                   Union(u.L(0.62f, 0.18f, 0.34f, 0.5f, 0.08f),
                         u.L(0.34f, 0.5f, 0.62f, 0.82f, 0.08f)),
                   st.icon);
         }},
        {"ArrowRight",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.L(0.38f, 0.18f, 0.66f, 0.5f, 0.08f),
                         u.L(0.66f, 0.5f, 0.38f, 0.82f, 0.08f)),
                   st.icon);
         }},
        {"Pause",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.R(0.26f, 0.18f, 0.43f, 0.82f, 0.05f),
                         u.R(0.57f, 0.18f, 0.74f, 0.82f, 0.05f)),
                   st.icon);
         }},
        {"Play",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, u.P({0.34f, 0.22f, 0.78f, 0.5f, 0.34f, 0.78f}, 0.05f), st.icon);
         }},
        {"Home",
         [](Canvas& c, const Style& st, const U& u) {
             // Roof and walls overlap between 0.42 and 0.49 so they join without a seam.
             const Shape house = Union(u.P({0.5f, 0.15f, 0.86f, 0.49f, 0.14f, 0.49f}, 0.035f),
                                       u.R(0.23f, 0.42f, 0.77f, 0.86f, 0.04f));
             // The door reaches down to 0.95, past the wall's end at 0.86, so it opens through the
             // floor and its lower rounded corners fall outside the house.
             Glyph(c, st, u, Subtract(house, u.R(0.42f, 0.60f, 0.58f, 0.95f, 0.035f)), st.icon);
         }},
        {"Restart",
         [](Canvas& c, const Style& st, const U& u) {
             // The arc covers 290 degrees and leaves a gap of 70 for the arrow head. Centre,
             // radius and the start angle of -40 are given twice and must stay equal in both
             // calls.
             Glyph(c, st, u,
                   Union(u.A(0.5f, 0.53f, 0.28f, 0.095f, -40, 250),
                         ArcArrowHead(u, 0.5f, 0.53f, 0.28f, -40)),
                   st.icon);
         }},
        {"Share",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.C(0.70f, 0.24f, 0.115f), u.C(0.28f, 0.5f, 0.115f),
                          u.C(0.70f, 0.76f, 0.115f), u.L(0.70f, 0.24f, 0.28f, 0.5f, 0.045f),
                          u.L(0.28f, 0.5f, 0.70f, 0.76f, 0.045f)}),
                   st.icon);
         }},
        {"Store",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape bag = u.P({0.2f, 0.38f, 0.8f, 0.38f, 0.84f, 0.86f, 0.16f, 0.86f}, 0.035f);
             // The handle's ends lie at y = 0.40, just inside the bag's top at 0.38, so the half
             // ring joins the bag. The two eyelets are holes.
             Glyph(c, st, u,
                   Union(Subtract(bag, Union(u.C(0.37f, 0.5f, 0.035f), u.C(0.63f, 0.5f, 0.035f))),
                         u.A(0.5f, 0.40f, 0.15f, 0.06f, 180, 360)),
                   st.icon);
         }},
        {"Close", [](Canvas& c, const Style& st,
                     const U& u) { Glyph(c, st, u, Cross(u, 0.24f, 0.76f, 0.085f), st.icon); }},
        {"LoadingWheel",
         [](Canvas& c, const Style& st, const U& u) {
             // Twelve spokes clockwise from the top. Each is painted by its own Glyph call because
             // each has its own strength.
             for (int i = 0; i < 12; ++i) {
                 const float a = (i * 30.0f - 90) * kPi / 180;
                 const float ca = std::cos(a), sa = std::sin(a);
                 const Shape spoke = u.L(0.5f + 0.22f * ca, 0.5f + 0.22f * sa, 0.5f + 0.39f * ca,
                                         0.5f + 0.39f * sa, 0.05f);
                 // Rises from about 0.22 for the top spoke (i = 0) to 1 for i = 11, just left of
                 // the top, so the strongest spoke is followed clockwise by the faintest.
                 const float t = 0.15f + 0.85f * (i + 1) / 12.0f;
                 RGBA col = st.icon;
                 col.a = t;
                 // Outlined looks fade the spoke's colour instead, so the see-through
                 // outlines of neighbouring spokes do not pile up into a grey smudge.
                 if (st.shading == Shading::Bold || st.shading == Shading::Organic)
                     col = Mix(st.starOff, st.icon, t);
                 Glyph(c, st, u, spoke, col);
             }
         }},
        {"Badge",
         [](Canvas& c, const Style& st, const U& u) {
             // The white rim takes the skin's look, so the dot belongs to its skin.
             Glyph(c, st, u, u.C(0.5f, 0.5f, 0.42f), {1, 1, 1, 1});
             // Radius 0.33 inside 0.42 leaves a white rim of 0.09. The gradient runs from 0.17 to
             // 0.83, the top and bottom of this disc.
             c.Paint(u.C(0.5f, 0.5f, 0.33f),
                     Fill::Linear(Shade(st.danger, 1.2f), Shade(st.danger, 0.85f), u.X(0.5f),
                                  u.Y(0.17f), u.X(0.5f), u.Y(0.83f)));
             c.Paint(u.E(0.42f, 0.36f, 0.12f, 0.07f), Fill::Solid({1, 1, 1, 1}), 0.45f);
         }},
        {"Video",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape cam = Union(u.R(0.10f, 0.28f, 0.66f, 0.72f, 0.08f),
                                     u.P({0.62f, 0.5f, 0.90f, 0.30f, 0.90f, 0.70f}, 0.02f));
             // The play mark is a hole in the camera's body. VideoOff uses the same body without
             // it, so its slash crosses a plain surface.
             Glyph(c, st, u, Subtract(cam, u.P({0.31f, 0.38f, 0.49f, 0.5f, 0.31f, 0.62f}, 0.01f)),
                   st.icon);
         }},
        {"Level",
         [](Canvas& c, const Style& st, const U& u) {
             std::vector<Shape> cells;
             for (int y = 0; y < 3; ++y)
                 for (int x = 0; x < 3; ++x) {
                     // Cells are 0.22 wide on a step of 0.25, which leaves gaps of 0.03 and fills
                     // 0.14 to 0.86 in both directions.
                     const float x0 = 0.14f + x * 0.25f, y0 = 0.14f + y * 0.25f;
                     cells.push_back(u.R(x0, y0, x0 + 0.22f, y0 + 0.22f, 0.04f));
                 }
             Glyph(c, st, u, Union(std::move(cells)), st.icon);
         }},
        {"Trophy",
         [](Canvas& c, const Style& st, const U& u) {
             // The rectangle cuts the ellipse off at y = 0.14 for a flat rim, leaving a bowl that
             // ends at 0.58. The stem starts at 0.50, inside it.
             const Shape cup =
                 Intersect(u.E(0.5f, 0.26f, 0.24f, 0.32f), u.R(0.2f, 0.14f, 0.8f, 0.62f, 0));
             Glyph(c, st, u,
                   Union({cup, u.A(0.26f, 0.33f, 0.1f, 0.05f, 90, 270),
                          u.A(0.74f, 0.33f, 0.1f, 0.05f, -90, 90),
                          u.R(0.45f, 0.50f, 0.55f, 0.74f, 0.02f),
                          u.R(0.31f, 0.72f, 0.69f, 0.86f, 0.035f)}),
                   st.star);
             c.Paint(u.St(0.5f, 0.33f, 0.09f, 0.04f, 5), Fill::Solid(Shade(st.star, 0.7f)), 0.8f);
         }},
        {"Clock",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.A(0.5f, 0.5f, 0.34f, 0.085f), u.L(0.5f, 0.5f, 0.5f, 0.29f, 0.045f),
                          u.L(0.5f, 0.5f, 0.65f, 0.57f, 0.045f)}),
                   st.icon);
         }},
        {"Check",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.L(0.22f, 0.53f, 0.42f, 0.72f, 0.085f),
                         u.L(0.42f, 0.72f, 0.78f, 0.30f, 0.085f)),
                   st.icon);
         }},
        {"Plus",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.L(0.5f, 0.2f, 0.5f, 0.8f, 0.085f), u.L(0.2f, 0.5f, 0.8f, 0.5f, 0.085f)),
                   st.icon);
         }},
        {"Hourglass",
         [](Canvas& c, const Style& st, const U& u) {
             // One outline that narrows to 0.47 to 0.53 at half height, listed clockwise from the
             // top left.
             const Shape glass = u.P(
                 {0.30f, 0.19f, 0.70f, 0.19f, 0.53f, 0.5f, 0.70f, 0.81f, 0.30f, 0.81f, 0.47f, 0.5f},
                 0.02f);
             Glyph(c, st, u, glass, Mix(st.icon, RGBA{0.8f, 0.92f, 1, 1}, 0.5f));
             c.Paint(u.P({0.37f, 0.30f, 0.63f, 0.30f, 0.5f, 0.46f}), Fill::Solid(st.coin));
             c.Paint(u.P({0.5f, 0.60f, 0.65f, 0.78f, 0.35f, 0.78f}), Fill::Solid(st.coin));
             // Painted last, so the end plates cover the glass's edges at 0.19 and 0.81.
             Glyph(c, st, u,
                   Union(u.R(0.22f, 0.11f, 0.78f, 0.2f, 0.035f),
                         u.R(0.22f, 0.8f, 0.78f, 0.89f, 0.035f)),
                   Shade(st.coin, 0.6f));
         }},
        {"Snowflake",
         [](Canvas& c, const Style& st, const U& u) {
             std::vector<Shape> arms;
             for (int i = 0; i < 6; ++i) {
                 const float a = (i * 60.0f - 90) * kPi / 180;
                 const float ca = std::cos(a), sa = std::sin(a);
                 arms.push_back(u.L(0.5f, 0.5f, 0.5f + 0.38f * ca, 0.5f + 0.38f * sa, 0.04f));
                 for (float side : {-1.0f, 1.0f}) {
                     // Side twigs leave the arm by 0.7 radians, about 40 degrees, to either side.
                     // They start 0.24 out and reach about 0.34 along the arm, short of its end at
                     // 0.38.
                     const float b = a + side * 0.7f;
                     const float bx = 0.5f + 0.24f * ca, by = 0.5f + 0.24f * sa;
                     arms.push_back(
                         u.L(bx, by, bx + 0.13f * std::cos(b), by + 0.13f * std::sin(b), 0.035f));
                 }
             }
             Glyph(c, st, u, Union(std::move(arms)), RGBA{0.55f, 0.85f, 1, 1});
         }},
        {"Bomb",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.C(0.46f, 0.58f, 0.30f), u.R(0.52f, 0.24f, 0.70f, 0.40f, 0.03f)),
                   RGBA{0.22f, 0.24f, 0.3f, 1});
             c.Paint(u.L(0.62f, 0.26f, 0.74f, 0.14f, 0.025f), Fill::Solid({0.55f, 0.4f, 0.25f, 1}));
             Glyph(c, st, u, u.St(0.76f, 0.13f, 0.11f, 0.045f, 8), st.coin);
             c.Paint(u.E(0.36f, 0.48f, 0.08f, 0.05f), Fill::Solid({1, 1, 1, 1}), 0.35f);
         }},
        {"MusicOn",
         [](Canvas& c, const Style& st, const U& u) { Glyph(c, st, u, Notes(u), st.icon); }},
        {"MusicOff",
         [](Canvas& c, const Style& st, const U& u) {
             StruckThrough(c, st, u, Notes(u), u.L(0.16f, 0.84f, 0.84f, 0.16f, 0.045f));
         }},
        {"Next",
         [](Canvas& c, const Style& st, const U& u) {
             // Play to the end: a triangle against a bar.
             Glyph(c, st, u,
                   Union(u.P({0.22f, 0.22f, 0.62f, 0.5f, 0.22f, 0.78f}, 0.045f),
                         u.R(0.66f, 0.22f, 0.78f, 0.78f, 0.04f)),
                   st.icon);
         }},
        {"Back",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.L(0.24f, 0.5f, 0.80f, 0.5f, 0.075f),
                          u.L(0.24f, 0.5f, 0.48f, 0.25f, 0.075f),
                          u.L(0.24f, 0.5f, 0.48f, 0.75f, 0.075f)}),
                   st.icon);
         }},
        {"Leaderboard",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.R(0.12f, 0.50f, 0.36f, 0.86f, 0.03f),
                          u.R(0.38f, 0.34f, 0.62f, 0.86f, 0.03f),
                          u.R(0.64f, 0.60f, 0.88f, 0.86f, 0.03f)}),
                   st.icon);
             // A second glyph, because the star has its own colour. It ends near 0.30, above the
             // middle column's top at 0.34.
             Glyph(c, st, u, u.St(0.5f, 0.19f, 0.14f, 0.06f, 5, 0.01f), st.star);
         }},
        {"Help",
         [](Canvas& c, const Style& st, const U& u) {
             // The hook runs clockwise from the lower left over the top to 390 degrees, that is 30
             // past the right side. It ends near (0.65, 0.42), where the slanted capsule takes
             // over and leads to the stem.
             Glyph(c, st, u,
                   Union({u.A(0.5f, 0.33f, 0.17f, 0.09f, 160, 390),
                          u.L(0.5f, 0.50f, 0.5f, 0.60f, 0.045f),
                          u.L(0.5f, 0.50f, 0.62f, 0.42f, 0.045f), u.C(0.5f, 0.78f, 0.065f)}),
                   st.icon);
         }},
        {"Info",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union({u.C(0.5f, 0.22f, 0.075f), u.R(0.43f, 0.38f, 0.57f, 0.84f, 0.04f),
                          u.R(0.33f, 0.38f, 0.57f, 0.47f, 0.03f),
                          u.R(0.33f, 0.76f, 0.67f, 0.85f, 0.03f)}),
                   st.icon);
         }},
        {"StarOutline",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape star = u.St(0.5f, 0.54f, 0.45f, 0.2f, 5, 0.025f);
             // Subtracting a copy shrunk by 0.075 keeps a band inside the star's edge, so the
             // outer contour is the same as that of the filled stars.
             Glyph(c, st, u, Subtract(star, Grow(star, -0.075f * u.s)), st.star);
         }},
        {"StarLarge",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, u.St(0.5f, 0.54f, 0.45f, 0.2f, 5, 0.025f), st.star);
             c.Paint(u.St(0.5f, 0.54f, 0.22f, 0.1f, 5, 0.01f), Fill::Solid({1, 1, 1, 1}), 0.22f);
         }},
        {"StarLargeOff",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, u.St(0.5f, 0.54f, 0.45f, 0.2f, 5, 0.025f), st.starOff);
         }},
        {"HeartOff",
         [](Canvas& c, const Style& st, const U& u) {
             // A grey heart sunk in the middle, as if emptied. (Not a hole: the outlined
             // looks grow the shape, and the rounded union's inside is not exact enough.)
             const U in{u.X(0.15f), u.Y(0.17f), u.s * 0.70f};
             // The inner square maps x = 0.5 onto 0.5 again and shrinks to 70 %, so the small
             // heart stays centred. Its fill is darker at the top than at the bottom, which makes
             // it look recessed.
             Glyph(c, st, u, HeartShape(u), st.starOff);
             c.Paint(HeartShape(in), Fill::Linear(Shade(st.starOff, 0.72f), Shade(st.starOff, 0.9f),
                                                  u.X(0.5f), u.Y(0.25f), u.X(0.5f), u.Y(0.8f)));
         }},
        {"Skin",
         [](Canvas& c, const Style& st, const U& u) {
             // A painter's palette dotted with the skin's own brick colours.
             const Shape palette = Subtract(u.E(0.5f, 0.52f, 0.40f, 0.33f), u.C(0.66f, 0.68f, 0.07f));
             Glyph(c, st, u, palette, st.icon);
             const char* const numbers[] = {"2", "8", "32", "128"};
             const float at[][2] = {{0.32f, 0.42f}, {0.48f, 0.32f}, {0.66f, 0.38f}, {0.34f, 0.64f}};
             for (int i = 0; i < 4; ++i) {
                 RGBA col = st.accent;
                 // The numbers are keys of the skin's brick table; one that is missing there gets
                 // the accent colour instead.
                 if (auto it = st.bricks.find(numbers[i]); it != st.bricks.end()) col = it->second.fill;
                 // The darker, larger dot goes first and stays visible as a rim 0.015 wide.
                 c.Paint(u.C(at[i][0], at[i][1], 0.075f), Fill::Solid(Shade(col, 0.7f)));
                 c.Paint(u.C(at[i][0], at[i][1], 0.06f), Fill::Solid(col));
             }
         }},
        {"ArrowUp",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.L(0.18f, 0.62f, 0.5f, 0.34f, 0.08f),
                         u.L(0.5f, 0.34f, 0.82f, 0.62f, 0.08f)),
                   st.icon);
         }},
        {"ArrowDown",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u,
                   Union(u.L(0.18f, 0.38f, 0.5f, 0.66f, 0.08f),
                         u.L(0.5f, 0.66f, 0.82f, 0.38f, 0.08f)),
                   st.icon);
         }},
        {"CheckBadge",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, u.C(0.5f, 0.5f, 0.42f), kGood);
             c.Paint(Union(u.L(0.30f, 0.52f, 0.44f, 0.66f, 0.06f),
                           u.L(0.44f, 0.66f, 0.71f, 0.36f, 0.06f)),
                     Fill::Solid({1, 1, 1, 1}));
         }},
        {"Crown",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape crown =
                 Union(u.P({0.14f, 0.34f, 0.33f, 0.52f, 0.5f, 0.24f, 0.67f, 0.52f, 0.86f, 0.34f,
                            0.80f, 0.74f, 0.20f, 0.74f},
                           0.02f),
                       u.R(0.20f, 0.76f, 0.80f, 0.86f, 0.03f));
             // The beads sit on the crown's three points and belong to the same glyph, so they
             // share its outline. The band below is separated from the crown by a slit from 0.74
             // to 0.76.
             Glyph(c, st, u,
                   Union({crown, u.C(0.14f, 0.31f, 0.06f), u.C(0.5f, 0.2f, 0.065f),
                          u.C(0.86f, 0.31f, 0.06f)}),
                   st.star);
             c.Paint(u.C(0.5f, 0.6f, 0.06f), Fill::Solid(st.heart));
             c.Paint(u.C(0.31f, 0.64f, 0.04f), Fill::Solid(Shade(st.star, 0.7f)));
             c.Paint(u.C(0.69f, 0.64f, 0.04f), Fill::Solid(Shade(st.star, 0.7f)));
         }},
        {"Flame",
         [](Canvas& c, const Style& st, const U& u) {
             Glyph(c, st, u, FlameShape(u, 1.0f), st.danger);
             // The inner flame has the same shape at 55 %, and both stand on the same base line.
             c.Paint(FlameShape(u, 0.55f), Fill::Solid(st.coin));
         }},
        {"Pointer",
         [](Canvas& c, const Style& st, const U& u) {
             // Points down; layouts turn it toward what it shows.
             Glyph(c, st, u,
                   Union(u.R(0.37f, 0.08f, 0.63f, 0.56f, 0.05f),
                         u.P({0.14f, 0.50f, 0.86f, 0.50f, 0.5f, 0.92f}, 0.04f)),
                   st.accent);
             c.Paint(u.R(0.42f, 0.12f, 0.49f, 0.50f, 0.03f), Fill::Solid({1, 1, 1, 1}), 0.35f);
         }},
        {"Infinity",
         [](Canvas& c, const Style& st, const U& u) {
             // Each ring reaches 0.205 from its centre: the left one to 0.515, the right one back
             // to 0.485. That overlap of 0.03 ties the loop together.
             Glyph(c, st, u,
                   Union(u.A(0.31f, 0.5f, 0.16f, 0.09f), u.A(0.69f, 0.5f, 0.16f, 0.09f)),
                   st.icon);
         }},
        {"VideoOff",
         [](Canvas& c, const Style& st, const U& u) {
             // No video to watch right now.
             const Shape cam = Union(u.R(0.10f, 0.28f, 0.66f, 0.72f, 0.08f),
                                     u.P({0.62f, 0.5f, 0.90f, 0.30f, 0.90f, 0.70f}, 0.02f));
             StruckThrough(c, st, u, cam, u.L(0.16f, 0.86f, 0.84f, 0.14f, 0.045f));
         }},
        {"Warning",
         [](Canvas& c, const Style& st, const U& u) {
             const Shape mark =
                 Union(u.L(0.5f, 0.38f, 0.5f, 0.6f, 0.045f), u.C(0.5f, 0.73f, 0.05f));
             // The exclamation mark is cut out, so the ground shows through it and no second
             // colour is needed.
             Glyph(c, st, u, Subtract(u.P({0.5f, 0.14f, 0.88f, 0.83f, 0.12f, 0.83f}, 0.05f), mark),
                   st.danger);
         }},
    };
    return kPainters;
}

}  // namespace

bool IsIcon(std::string_view name) {
    return Painters().count(name) > 0;
}

bool PaintIcon(Canvas& c, const Style& st, std::string_view name, float x0, float y0, float size) {
    // The match is exact, case included. An unknown name returns before anything is painted, so
    // the canvas stays untouched.
    auto it = Painters().find(name);
    if (it == Painters().end()) return false;
    // The helper lives for this one call. A single size serves both directions, so icons keep
    // their proportions.
    it->second(c, st, U{x0, y0, size});
    return true;
}

}  // namespace art
