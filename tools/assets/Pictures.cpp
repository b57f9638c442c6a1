/*
 * Paints one named picture of a skin into a canvas, in the colours and proportions of its style.
 * PaintPicture bundles the canvas, style, picture entry, fonts and warnings into a Ctx and picks
 * the painter: brick numbers first, then icons, then the name table, and PaintInterface for
 * whatever is left. Painters derive their measures mainly from the picture's pixel size and layer
 * shapes from back to front, so the order of the paint calls decides what covers what. The
 * scattered details of a background come from a generator seeded with the skin's name, which keeps
 * them in place from run to run.
 */
#include "tools/assets/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/assets/Icons.h"
#include "tools/assets/Interface.h"
#include "tools/assets/Looks.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;
const RGBA kWhite{1, 1, 1, 1};

}  // namespace

// FNV-1a hash: each byte is xored in before the multiply, and the product wraps at 32 bits by
// design. Equal texts give equal seeds, so a picture's random details depend on its name alone.
// The cast keeps bytes above 127 from being sign-extended where char is signed.
uint32_t Seed(const std::string& text) {
    uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Neon plates are dark glass lit by their colour; the other looks are solid in it.
void Plate(Ctx& x, RGBA col, float radiusFrac, float margin, const Shape* custom) {
    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), margin);
    const float minSide = std::min(f.plate.x1 - f.plate.x0, f.plate.y1 - f.plate.y0);
    // A custom shape replaces the rounded plate altogether, and radiusFrac then has no effect.
    // Otherwise the fraction is taken of the plate's smaller side: 0.25 on a 200 by 80 plate gives
    // a radius of 20.
    const Shape shape =
        custom ? *custom : PlateShape(x.st, f.plate, radiusFrac * minSide, Seed(x.pic.name));
    // The two colour arguments swap roles here: neon passes the darkened colour as fill and the
    // full one as edge, the other looks the reverse.
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, shape, f.plate, Shade(col, 0.22f), col, Seed(x.pic.name));
    else
        PaintPlate(x.c, x.st, shape, f.plate, col, Shade(col, 0.62f), Seed(x.pic.name));
}

namespace {

void Brick(Ctx& x) {
    const std::string& number = x.pic.name;
    // Fallback in the order fill, text, edge. It stays in use when the style has no entry for this
    // number, so an incomplete style still gives a readable brick plus a warning.
    BrickColors col{{0.7f, 0.7f, 0.7f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.4f, 0.4f, 0.4f, 1}};
    if (auto it = x.st.bricks.find(number); it != x.st.bricks.end())
        col = it->second;
    else
        x.warnings.push_back(x.st.skin + ": no colours for brick " + number + ", painted grey");

    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), 0.05f);
    const float side = std::min(f.plate.x1 - f.plate.x0, f.plate.y1 - f.plate.y0);
    const Shape shape = PlateShape(x.st, f.plate, x.st.brickRadius * side, Seed(number));
    PaintPlate(x.c, x.st, shape, f.plate, col.fill, col.edge, Seed(number));

    // The digits are laid out in the content box of the frame, not in the whole picture, so the
    // room that the plate's margin takes does not push them off centre.
    const Box face = f.content;
    const float fw = face.x1 - face.x0, fh = face.y1 - face.y0;
    const float cx = (face.x0 + face.x1) / 2, cy = (face.y0 + face.y1) / 2;
    if (number == "-1") {
        // The bonus marker: a star instead of a number.
        const Shape star = Star(cx, cy + fh * 0.03f, fh * 0.34f, fh * 0.15f, 5, -90, fh * 0.02f);
        PaintGlyph(x.c, x.st, star, col.text, fh);
        // A smaller white star on the same centre, under half the size of the first, lightens the
        // middle.
        x.c.Paint(Star(cx, cy + fh * 0.03f, fh * 0.16f, fh * 0.07f, 5, -90), Fill::Solid(kWhite),
                  0.3f);
        return;
    }
    const Coverage cov = x.font.Render(number);
    // The box the digits fill: wide numbers use the whole face, short ones are capped by
    // height so "2" does not look swollen next to "2048".
    const Box target{cx - fw * 0.40f, cy - fh * 0.23f, cx + fw * 0.40f, cy + fh * 0.23f};
    // Numbers from three digits on, such as "128", are narrowed to 84% so they can stay taller
    // inside the target width; "64" keeps its natural width.
    const float squeeze = number.size() >= 3 ? 0.84f : 1.0f;
    int tx0, ty0, tx1, ty1;
    cov.Tight(tx0, ty0, tx1, ty1);
    // Height of the inked digits in the font's own rendering, before StampFit scales them. Halo
    // and outline widths are fractions of it, so they shrink together with the digits: a height of
    // 200 gives a halo width of 12.
    const float capMaster = static_cast<float>(ty1 - ty0);
    switch (x.st.shading) {
        case Shading::Soft:
        case Shading::Glass: {
            // The darker copy is stamped first and a little lower, so the real digits cover all
            // but its lower rim. On a face 200 high the offset is 5 pixels.
            const float drop = fh * 0.025f;
            StampFit(x.c, cov, target.Shift(0, drop), WithAlpha(Shade(col.fill, 0.6f), 0.6f),
                     squeeze);
            StampFit(x.c, cov, target, col.text, squeeze);
            break;
        }
        case Shading::Neon: {
            // The halo is a second rendering of the same number, handed to StampFit along with the
            // digits so that both are fitted in one call and stay aligned.
            const Coverage halo = x.font.Render(number, static_cast<int>(capMaster * 0.06f));
            StampFit(x.c, cov, target, col.text, squeeze, &halo, WithAlpha(col.edge, 0.45f));
            break;
        }
        case Shading::Organic: {
            StampFit(x.c, cov, target.Shift(0, fh * 0.015f),
                     WithAlpha(Shade(col.fill, 0.55f), 0.5f), squeeze);
            StampFit(x.c, cov, target, col.text, squeeze);
            break;
        }
        case Shading::Bold: {
            // A textOutline of 0 skips the second rendering, and the digits are stamped alone.
            if (x.st.textOutline > 0) {
                const Coverage ring =
                    x.font.Render(number, static_cast<int>(capMaster * x.st.textOutline));
                StampFit(x.c, cov, target, col.text, squeeze, &ring, x.st.textOutlineColor);
            } else {
                StampFit(x.c, cov, target, col.text, squeeze);
            }
            break;
        }
    }
}

void Button(Ctx& x, RGBA col, float radiusFrac) {
    Plate(x, col, radiusFrac);
}

void Panel(Ctx& x) {
    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), 0.12f);
    const float side = std::min(f.plate.x1 - f.plate.x0, f.plate.y1 - f.plate.y0);
    // The radius follows the style but stops at 60 pixels, so big panels don't get balloon
    // corners: a side of 400 with uiRadius 0.25 would give 100 and is cut to 60.
    const float radius = std::min(x.st.uiRadius * side, 0.25f * 240);
    const Shape shape = PlateShape(x.st, f.plate, radius, Seed(x.pic.name));
    PaintPlate(x.c, x.st, shape, f.plate, x.st.panel, x.st.panelEdge, Seed(x.pic.name));
    // A quiet inner frame gives the panel a finished edge in every look; the soft look's
    // pale edge colour needs it stronger to show at all.
    const float inset = std::min(side * 0.035f, 18.0f);
    // The frame's distance from the edge grows with the panel up to 18 pixels, and its line is 18%
    // of that but at least 2 pixels wide. A side of 400 gives an inset of 14 and a line of about
    // 2.5.
    x.c.Paint(Outline(Grow(shape, -inset), std::max(2.0f, inset * 0.18f)),
              Fill::Solid(x.st.panelEdge),
              x.st.shading == Shading::Neon   ? 0.5f
              : x.st.shading == Shading::Soft ? 0.7f
                                              : 0.35f);
}

void Toast(Ctx& x) {
    // The board sets its texts on this pill, so its face stays plain and dark in every skin
    // (no gloss or grain under the letters); the skin shows in its edge, shadow and rim.
    const float h = x.H(), w = x.W();
    // The bottom margin is 14% of the height against 10% elsewhere, which leaves room for the
    // shadow below the pill.
    const Box plate{h * 0.1f, h * 0.1f, w - h * 0.1f, h * 0.86f};
    const Shape pill = PlateShape(x.st, plate, h, Seed(x.pic.name));
    // These layers go down before the pill, so they show mainly where they stick out around it.
    switch (x.st.shading) {
        case Shading::Bold:
            // The shifted copy is a hard shadow. It must come before the unshifted outline, which
            // then covers it except at the lower right.
            x.c.Paint(Translate(Grow(pill, h * 0.04f), h * 0.05f, h * 0.05f),
                      Fill::Solid(x.st.outline));
            x.c.Paint(Grow(pill, h * 0.04f), Fill::Solid(x.st.outline));
            break;
        case Shading::Neon:
            x.c.Glow(pill, x.st.accent, h * 0.1f, 0.7f);
            break;
        default:
            x.c.Soft(Translate(pill, 0, h * 0.05f), {0, 0, 0, 0.3f}, h * 0.12f);
            break;
    }
    x.c.Paint(pill, Fill::Solid({0.08f, 0.08f, 0.12f, 0.82f}));
    // Pulling the pill in before outlining puts the accent rim on the dark face, clear of the
    // pill's own edge.
    x.c.Paint(Outline(Grow(pill, -h * 0.03f), h * 0.025f), Fill::Solid(x.st.accent), 0.7f);
}

void Ribbon(Ctx& x) {
    const float w = x.W(), h = x.H();
    // The notch is the depth of the swallowtail cut at both ends. With w = 400 and h = 100 the
    // margin is 12 and the cut 28, so the left tip lies at x = 40 and the right one at 360, both
    // at half height.
    const float m = h * 0.12f, notch = h * 0.28f;
    const Shape band = Polygon({m, m, w - m, m, w - m - notch, h / 2, w - m, h - m * 1.3f, m,
                                h - m * 1.3f, m + notch, h / 2},
                               h * 0.03f);
    // Only the frame's plate box is used, as the area PaintPlate works with; the outline itself is
    // the band above.
    const PlateFrame f = FramePlate(x.st, w, h, 0.08f);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, band, f.plate, Shade(x.st.accent, 0.22f), x.st.accent, 3);
    else
        PaintPlate(x.c, x.st, band, f.plate, x.st.accent, Shade(x.st.accent, 0.62f), 3);
}

void FailLine(Ctx& x) {
    const float w = x.W(), h = x.H();
    const float cy = h / 2, r = h * 0.17f;
    const float dash = h * 2.2f, gap = h * 1.1f;
    std::vector<Shape> dashes;
    // Starting half a gap in keeps the first dash off the left edge. With h = 20 the dashes are 44
    // long and the gaps 22, so they start at x = 11, 77, 143 and so on. The capsule's end points
    // are pulled in by r because its round caps add that much again.
    for (float x0 = gap / 2; x0 < w; x0 += dash + gap)
        dashes.push_back(Capsule(x0 + r, cy, std::min(x0 + dash, w - r) - r, cy, r));
    const Shape line = Union(std::move(dashes));
    // The glow lies under the line, and a thin white core goes on last to make the line look lit
    // from inside. Shrinking by 0.55 r leaves a core a little under half as thick.
    x.c.Glow(line, x.st.danger, h * 0.4f, 0.8f);
    x.c.Paint(line, Fill::Solid(x.st.danger));
    x.c.Paint(Grow(line, -r * 0.55f), Fill::Solid(kWhite), 0.45f);
}

void NextFrame(Ctx& x) {
    const float s = std::min(x.W(), x.H());
    const float m = s * 0.08f, w = s * 0.05f;
    const Shape sq = RoundRect(m, m, x.W() - m, x.H() - m, s * 0.22f);
    // The panel colour goes on at 35% strength, so whatever the frame is laid over still shows
    // through.
    x.c.Paint(sq, Fill::Solid(x.st.panel), 0.35f);
    PaintGlyph(x.c, x.st, Outline(Grow(sq, -w / 2), w), x.st.accent, s);
}

// Dashes along a rounded square: keep the outline where the angle around the centre falls
// in every other sector.
Shape Dashed(Shape outline, float cx, float cy, int sectors) {
    // Angle of one dash plus its gap. With 24 sectors it is 15 degrees, of which the middle 7.5
    // are kept, so the outline ends up with 24 dashes.
    const float step = 360.0f / sectors;
    // The box is copied out before the shape is moved into the lambda. Cutting gaps only removes
    // area, so the old box still encloses the result.
    const Box box = outline.box;
    return {[o = std::move(outline), cx, cy, step](float px, float py) {
                // atan2 gives -180 to 180 and fmod keeps the sign of its input, so a full turn is
                // added to make the angle positive before it is split into sectors.
                float ang = std::atan2(py - cy, px - cx) * 180 / kPi + 360;
                const float into = std::fmod(ang, step) - step / 2;  // -step/2 .. step/2
                const float r = std::hypot(px - cx, py - cy);
                // Distance from the dash's end, turned from degrees into pixels along the arc and
                // negative inside the dash. With a step of 15 degrees, a point 5 degrees off the
                // sector's middle at radius 100 is about 2.2 pixels outside.
                const float gapD = (std::fabs(into) - step / 4) * kPi / 180 * r;
                // The larger of two signed distances is their intersection: a point counts as
                // inside only when it is in the outline and in a dash.
                return std::max(o(px, py), gapD);
            },
            box};
}

void CellMarker(Ctx& x) {
    const float s = std::min(x.W(), x.H());
    const float m = s * 0.07f, w = s * 0.045f;
    const Shape sq = RoundRect(m, m, x.W() - m, x.H() - m, x.st.brickRadius * s);
    // The faint fill is pulled in by the full stroke width, so it stays within the dashed border.
    x.c.Paint(Grow(sq, -w), Fill::Solid(x.st.accent), 0.2f);
    PaintGlyph(x.c, x.st, Dashed(Outline(Grow(sq, -w / 2), w), x.W() / 2, x.H() / 2, 24),
               x.st.accent, s);
}

void BoardBg(Ctx& x) {
    const float w = x.W(), h = x.H();
    // Five lanes of one brick each (105 of 540 design units) with a margin on both sides.
    const float unit = w / 540.0f, lane = 105 * unit, left = (w - 5 * lane) / 2;
    // All lane measures scale with the picture's width. At 1080 pixels a unit is 2, a lane 210 and
    // the side margin 15.
    const Shape well = RoundRect(2, 2, w - 2, h - 2, 24 * unit);
    x.c.Paint(well, Fill::Linear(x.st.lane, WithAlpha(x.st.lane, x.st.lane.a * 0.6f), w / 2, 0,
                                 w / 2, h));
    for (int i = 0; i < 5; ++i) {
        // Lanes 1 and 3 get the second coat, which makes the stripes symmetric about the middle
        // lane. Clipping to the well keeps the full-height strips from running over its rounded
        // corners.
        if (i % 2 == 1)
            x.c.PaintClipped(RoundRect(left + i * lane, 0, left + (i + 1) * lane, h, 0), well,
                             Fill::Solid(x.st.lane), 0.6f);
    }
    // Starts at 1 because only the four borders between lanes get a line; the outer sides are left
    // to the rim drawn last.
    for (int i = 1; i < 5; ++i) {
        const float lx = left + i * lane;
        x.c.PaintClipped(RoundRect(lx - 1, 0, lx + 1, h, 0), well, Fill::Solid(x.st.lane), 0.8f);
    }
    x.c.Paint(Outline(Grow(well, -2), 3 * unit), Fill::Solid(x.st.lane), 1.0f);
}

void Background(Ctx& x) {
    const float w = x.W(), h = x.H();
    const Shape all = RoundRect(0, 0, w, h, 0);
    x.c.Paint(all, Fill::Linear(x.st.bgTop, x.st.bgBottom, w / 2, 0, w / 2, h));
    // Every random pattern below draws from this one sequence. An added, removed or reordered draw
    // shifts all the values after it and so changes the look of the skins that use the pattern.
    Rng rng(Seed(x.st.skin));
    const RGBA pc = x.st.patternColor;
    // A name that matches no branch, such as the default "none", leaves just the gradient.
    const std::string& p = x.st.pattern;
    if (p == "clouds") {
        for (int i = 0; i < 9; ++i) {
            // Centres may fall up to a tenth of the width outside, so some clouds are cut by the
            // picture's edge instead of all sitting neatly within it.
            const float cx = rng.Range(-0.1f, 1.1f) * w, cy = rng.Range(0.03f, 0.95f) * h;
            const float s = rng.Range(0.6f, 1.3f) * w * 0.09f;
            const Shape cloud = Union(
                {Circle(cx - s, cy, s * 0.8f), Circle(cx, cy - s * 0.45f, s * 1.05f),
                 Circle(cx + s * 1.05f, cy - s * 0.05f, s * 0.75f),
                 RoundRect(cx - s * 1.6f, cy - s * 0.2f, cx + s * 1.7f, cy + s * 0.75f, s * 0.5f)});
            x.c.Soft(cloud, WithAlpha(pc, pc.a * rng.Range(0.5f, 1.0f)), s * 0.25f);
        }
    } else if (p == "stars") {
        // A dark sky with a neon floor grid fading toward the horizon.
        for (int i = 0; i < 160; ++i) {
            const float cx = rng.Next() * w, cy = rng.Next() * h * 0.8f;
            x.c.Paint(Circle(cx, cy, rng.Range(0.5f, 1.7f)), Fill::Solid(kWhite),
                      rng.Range(0.25f, 0.9f));
        }
        for (int i = 0; i < 10; ++i) {
            const float cx = rng.Next() * w, cy = rng.Next() * h * 0.7f, s = rng.Range(5, 11);
            x.c.Paint(Star(cx, cy, s, s * 0.18f, 4, -90), Fill::Solid(kWhite), 0.8f);
        }
        const float horizon = h * 0.72f;
        for (int i = 0; i < 12; ++i) {
            const float t = i / 11.0f;
            // Squaring t bunches the grid lines near the horizon and spreads them toward the
            // viewer. With h = 1000 the horizon is at 720, the second line lies only 2 pixels
            // below it, and the last gap is about 49.
            const float y = horizon + (h - horizon) * t * t;
            x.c.Paint(RoundRect(0, y - 1, w, y + 1, 0), Fill::Solid(pc), pc.a * (0.3f + 0.7f * t));
        }
        for (int i = -8; i <= 8; ++i) {
            // Lines start 2% of the width apart at the horizon and end 16% apart at the bottom,
            // which makes them fan out from a distant point. They run 4 pixels past the edge so
            // their round ends are not seen.
            const float bx = w / 2 + i * w * 0.16f;
            x.c.Paint(Capsule(w / 2 + i * w * 0.02f, horizon, bx, h + 4, 1.0f), Fill::Solid(pc),
                      pc.a * 0.8f);
        }
        x.c.Paint(RoundRect(0, horizon - 60, w, horizon + 2, 0),
                  Fill::Linear(WithAlpha(pc, 0), WithAlpha(pc, pc.a * 0.8f), 0, horizon - 60, 0,
                               horizon));
    } else if (p == "leaves") {
        for (int i = 0; i < 26; ++i) {
            const float cx = rng.Next() * w, cy = rng.Next() * h, s = rng.Range(16, 34);
            const float angle = rng.Range(0, 180);
            // Two circles of radius s, set 0.55 s above and below the centre, overlap in a pointed
            // lens about 1.67 s long and 0.9 s wide. For s = 20 that is roughly 33 by 18 pixels.
            const Shape leaf =
                Rotate(Intersect(Circle(cx, cy - s * 0.55f, s), Circle(cx, cy + s * 0.55f, s)), cx,
                       cy, angle);
            x.c.Paint(leaf, Fill::Solid(pc), pc.a * rng.Range(0.6f, 1.0f));
            // The vein turns about the same centre by the same angle as the leaf, so it stays on
            // the long axis. Its centre line is 1.6 s long and fits between the tips.
            x.c.PaintClipped(
                Rotate(Capsule(cx - s * 0.8f, cy, cx + s * 0.8f, cy, 0.9f), cx, cy, angle), leaf,
                Fill::Solid(Shade(pc, 0.7f)), pc.a);
        }
        for (int i = 0; i < 500; ++i) {
            const float cx = rng.Next() * w, cy = rng.Next() * h;
            x.c.Paint(Circle(cx, cy, rng.Range(0.6f, 1.8f)),
                      Fill::Solid(Shade(x.st.bgBottom, 0.7f)), 0.25f);
        }
    } else if (p == "facets") {
        // Low-poly glass: a jittered grid of triangles, each a little lighter or darker.
        const int cols = 6, rows = 10;
        std::vector<float> px((cols + 1) * (rows + 1)), py(px.size());
        for (int j = 0; j <= rows; ++j)
            for (int i = 0; i <= cols; ++i) {
                // Border points move only along their own edge and corners not at all, so the
                // triangles reach the picture's edges without gaps. Inner points shift by at most
                // 0.3 of a cell, so neighbours stay at least 0.4 apart in each direction and the
                // grid can't fold over.
                const bool edgeX = i == 0 || i == cols, edgeY = j == 0 || j == rows;
                px[j * (cols + 1) + i] =
                    i * w / cols + (edgeX ? 0 : rng.Range(-0.3f, 0.3f) * w / cols);
                py[j * (cols + 1) + i] =
                    j * h / rows + (edgeY ? 0 : rng.Range(-0.3f, 0.3f) * h / rows);
            }
        auto tri = [&](int a, int b, int c2) {
            // The sign picks light or dark and the size sets the strength: v = -0.5 with a pattern
            // alpha of 0.3 paints the dark colour at 0.15. Only the alpha of the pattern colour
            // matters here.
            const float v = rng.Range(-1, 1);
            const RGBA col = v > 0 ? kWhite : RGBA{0, 0, 0.1f, 1};
            x.c.Paint(Polygon({px[a], py[a], px[b], py[b], px[c2], py[c2]}, 0.5f), Fill::Solid(col),
                      std::fabs(v) * pc.a);
        };
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                // Corner indexes of one cell: top left, top right, bottom left, bottom right. In
                // row 1, column 2 they are 9, 10, 16 and 17. Both triangles share the diagonal
                // from a to d, so they tile the cell.
                const int a = j * (cols + 1) + i, b = a + 1, c2 = a + cols + 1, d = c2 + 1;
                tri(a, b, d);
                tri(a, d, c2);
            }
    } else if (p == "stripes") {
        const float band = w * 0.11f;
        // Each stripe leans right by 0.6 of the height on its way down, so those that fill the
        // lower left corner must start far outside the picture. At 1000 by 2000 the lean is 1200
        // and the first stripe starts at -2640.
        for (int i = -12; i < 12; ++i) {
            const float x0 = i * band * 2;
            x.c.Paint(Polygon({x0, 0, x0 + band, 0, x0 + band + h * 0.6f, h, x0 + h * 0.6f, h}),
                      Fill::Solid(pc), pc.a);
        }
    }
}

void LevelCell(Ctx& x, bool locked) {
    Plate(x, locked ? x.st.starOff : x.st.accent2, x.st.uiRadius, 0.06f);
    if (locked) {
        // The lock takes 46% of the smaller side and sits slightly above the middle: in a 100
        // pixel cell it is 46 wide and starts at x = 27, y = 24.7.
        const float s = std::min(x.W(), x.H()) * 0.46f;
        PaintIcon(x.c, x.st, "Lock", (x.W() - s) / 2, (x.H() - s) / 2 - s * 0.05f, s);
    }
}

void Dot(Ctx& x, bool on) {
    const float s = std::min(x.W(), x.H());
    const Shape dot = Circle(x.W() / 2, x.H() / 2, s * 0.36f);
    PaintGlyph(x.c, x.st, dot, on ? x.st.accent : WithAlpha(x.st.starOff, 0.7f), s);
}

void GlowPicture(Ctx& x) {
    // White so it can be tinted; a peaked falloff reads as light rather than as a disc.
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    x.c.Paint(Circle(cx, cy, s * 0.5f),
              Fill::Radial({1, 1, 1, 0.55f}, {1, 1, 1, 0}, cx, cy, s * 0.5f));
    // A second, smaller disc on top of the first steepens the falloff toward the centre. Both fade
    // to zero alpha exactly at their rim, so no edge shows.
    x.c.Paint(Circle(cx, cy, s * 0.28f),
              Fill::Radial({1, 1, 1, 0.6f}, {1, 1, 1, 0}, cx, cy, s * 0.28f));
}

void Spark(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    x.c.Paint(Circle(cx, cy, s * 0.3f),
              Fill::Radial({1, 1, 1, 0.7f}, {1, 1, 1, 0}, cx, cy, s * 0.3f));
    x.c.Paint(Star(cx, cy, s * 0.48f, s * 0.08f, 4, -90), Fill::Solid(kWhite));
}

using Painter = std::function<void(Ctx&)>;

// Names tied to their painters; lambdas fill in the colour and radius where several names share
// one. Doubling uiRadius on the wide and small buttons turns 0.25 into half the smaller side, a
// full pill end, while the round button has that in every skin.
const std::map<std::string, Painter>& Painters() {
    // Built on the first call, which the language makes thread-safe, and only read afterwards, so
    // several threads may paint at once.
    static const std::map<std::string, Painter> kPainters = {
        {"ButtonWide", [](Ctx& x) { Button(x, x.st.button, x.st.uiRadius * 2); }},
        {"ButtonWideAlt", [](Ctx& x) { Button(x, x.st.accent2, x.st.uiRadius * 2); }},
        {"ButtonSmall", [](Ctx& x) { Button(x, x.st.button, x.st.uiRadius * 2); }},
        {"ButtonRound", [](Ctx& x) { Button(x, x.st.button, 0.5f); }},
        {"ButtonSquare", [](Ctx& x) { Button(x, x.st.button, x.st.uiRadius); }},
        {"PanelBg", Panel},
        {"PanelSmall", Panel},
        {"Toast", Toast},
        {"Ribbon", Ribbon},
        {"FailLine", FailLine},
        {"NextFrame", NextFrame},
        {"CellMarker", CellMarker},
        {"BoardBg", BoardBg},
        {"Background", Background},
        {"LevelCell", [](Ctx& x) { LevelCell(x, false); }},
        {"LevelCellLocked", [](Ctx& x) { LevelCell(x, true); }},
        {"DotOn", [](Ctx& x) { Dot(x, true); }},
        {"DotOff", [](Ctx& x) { Dot(x, false); }},
        {"Glow", GlowPicture},
        {"Spark", Spark},
    };
    return kPainters;
}

}  // namespace

bool IsBrickName(const std::string& name) {
    if (name == "-1") return true;
    // Compares texts, not values: "64" matches, but "3", "064" and "16384" do not.
    for (int v = 2; v <= 8192; v *= 2)
        if (name == std::to_string(v)) return true;
    return false;
}

bool PaintPicture(Canvas& c, const Style& st, const PictureEntry& pic, const PaintKit& kit,
                  std::vector<std::string>& warnings) {
    Ctx x{c, st, pic, kit.digits, warnings, kit};
    // Bricks come first and count as painted even when the style lacks their colours; the missing
    // entry shows up only in the warnings.
    if (IsBrickName(pic.name)) {
        Brick(x);
        return true;
    }
    if (IsIcon(pic.name)) {
        // Icons keep a margin for their shadow, outline or glow.
        const float s = std::min(x.W(), x.H());
        // The icon gets 84% of the smaller side, centred: in a 200 pixel picture it is 168 wide
        // and starts at 16.
        const float inner = s * 0.84f;
        return PaintIcon(c, st, pic.name, (x.W() - inner) / 2, (x.H() - inner) / 2, inner);
    }
    auto it = Painters().find(pic.name);
    if (it == Painters().end()) return PaintInterface(x);
    it->second(x);
    return true;
}

}  // namespace art
