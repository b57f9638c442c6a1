/*
 * Builds the layered shading of plates and glyphs, choosing the recipe by a switch on st.shading.
 * A plate takes three steps: FramePlate reserves room for lip, shadow or glow, PlateShape builds
 * the outline in that box, and PaintPlate stacks layers on the canvas from back to front, so
 * reordering the calls hides layers. Sizes are fractions of a unit u, the shorter side capped at
 * 240 pixels; the fractions in FramePlate and PaintPlate belong together. Glyphs go straight to
 * PaintGlyph, which gets its unit from the caller.
 */
#include "tools/assets/Looks.h"

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Effects (shadows, borders, glows) scale with the plate but stop growing on big panels.
float EffectUnit(Box b) {
    // A 600 x 100 plate gets 100 and a 600 x 400 one gets 240, where a lip of 0.04 stops growing
    // at 9.6 pixels.
    return std::min(std::min(b.x1 - b.x0, b.y1 - b.y0), 240.0f);
}

// Xorshift step that advances the caller's state in place. A state of 0 would stay 0, so it must
// start non-zero.
uint32_t NextRandom(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}
float Random01(uint32_t& s) {
    // A float holds 24 bits exactly, so the result stays below 1; using all 32 bits could round up
    // to 1.
    return (NextRandom(s) & 0xffffff) / 16777216.0f;
}

const RGBA kWhite{1, 1, 1, 1};

// The thin crescent along the top edge of a shape: where the shape is and its copy moved
// down is not.
Shape TopEdge(const Shape& s, float by) {
    return Subtract(s, Translate(s, 0, by));
}

}  // namespace

PlateFrame FramePlate(const Style& st, float w, float h, float margin) {
    // Measured on the whole picture, while PaintPlate measures the plate inside it. With a margin
    // of 0 or more the plate's unit is no larger, so the lip and the hard shadow fit in the room
    // kept here.
    const float u = std::min(std::min(w, h), 240.0f);
    const float m = margin * u;
    PlateFrame f;
    switch (st.shading) {
        case Shading::Soft: {
            const float lip = 0.04f * u;
            // Only the bottom gives way to the lip. For 200 x 100 and margin 0.05: u = 100, m = 5,
            // lip = 4, plate {5, 5, 195, 91}.
            f.plate = {m, m, w - m, h - m - lip};
            f.content = f.plate;
            break;
        }
        case Shading::Neon: {
            // The halo needs room even when the margin is 0, hence the lower limit.
            const float g = std::max(m, 0.07f * u);
            f.plate = {g, g, w - g, h - g};
            f.content = f.plate.Grow(-0.03f * u);
            break;
        }
        case Shading::Organic:
        case Shading::Glass:
            f.plate = {m, m, w - m, h - m - 0.015f * u};
            f.content = f.plate.Grow(-st.border * u);
            break;
        case Shading::Bold: {
            const float sh = 0.05f * u;
            const float mm = m * 0.6f;
            // The shadow falls right and down, so only those sides lose sh. For 100 x 100 and
            // margin 0.05: mm = 3, sh = 5, plate {3, 3, 92, 92}.
            f.plate = {mm, mm, w - mm - sh, h - mm - sh};
            f.content = f.plate.Grow(-st.border * u);
            break;
        }
    }
    return f;
}

Shape PlateShape(const Style& st, Box plate, float radius, uint32_t seed) {
    Shape s = RoundRect(plate.x0, plate.y0, plate.x1, plate.y1, radius);
    if (st.shading == Shading::Organic) {
        const float u = EffectUnit(plate);
        // The edge may move up to 0.018u beyond the plate box; Wobble enlarges the shape's box to
        // match, but `plate` stays as it was.
        s = Wobble(std::move(s), 0.018f * u, 0.35f * u, seed);
    }
    return s;
}

void PaintPlate(Canvas& c, const Style& st, const Shape& shape, Box plate, RGBA fill, RGBA edge,
                uint32_t seed) {
    const float u = EffectUnit(plate);
    const float top = plate.y0, bottom = plate.y1;
    const float cx = (plate.x0 + plate.x1) / 2;
    switch (st.shading) {
        case Shading::Soft: {
            // Candy look: soft shadow, a darker lip below, a gentle top highlight.
            c.Soft(Translate(shape, 0, 0.06f * u), RGBA{0.1f, 0.15f, 0.3f, 0.22f}, 0.10f * u);
            // The face painted next covers this copy except for the strip that sticks out below.
            c.Paint(Translate(shape, 0, 0.04f * u), Fill::Solid(Shade(fill, 0.80f)));
            c.Paint(shape, Fill::Linear(Shade(fill, 1.10f), fill, cx, top, cx, bottom));
            c.PaintClipped(TopEdge(shape, 0.035f * u), shape, Fill::Solid(kWhite), 0.45f);
            break;
        }
        case Shading::Neon: {
            // A tube of light: halo, dark glass, a bright stroke and a faint inner line.
            const float w = 0.035f * u;
            c.Glow(shape, edge, 0.09f * u, 0.75f);
            c.Paint(shape,
                    Fill::Linear(Shade(fill, 1.12f), Shade(fill, 0.85f), cx, top, cx, bottom));
            // Shrinking by half the stroke first keeps the whole stroke inside the plate: with u =
            // 200, w = 7 and it covers depths 0 to 7.
            c.Paint(Outline(Grow(shape, -w / 2), w), Fill::Solid(edge));
            c.Paint(Outline(Grow(shape, -w * 0.5f), w * 0.35f), Fill::Solid(kWhite), 0.55f);
            c.Paint(Outline(Grow(shape, -w * 2.1f), w * 0.35f), Fill::Solid(edge), 0.35f);
            break;
        }
        case Shading::Organic: {
            // Clay or wood: warm shadow, a darker rim, a rounded face with grain speckles.
            const float bw = st.border * u;
            c.Soft(Translate(shape, 0.02f * u, 0.045f * u), RGBA{0.25f, 0.15f, 0.05f, 0.35f},
                   0.08f * u);
            c.Paint(shape, Fill::Solid(edge));
            const Shape face = Grow(shape, -bw);
            c.Paint(face, Fill::Radial(Shade(fill, 1.12f), Shade(fill, 0.90f),
                                       plate.x0 + (plate.x1 - plate.x0) * 0.35f,
                                       plate.y0 + (plate.y1 - plate.y0) * 0.3f, 1.1f * u));
            // Adding a constant gives seed 0 a non-zero start, which NextRandom needs.
            uint32_t rs = seed * 2654435761u + 12345u;
            // Keeps speckle density even across plate sizes: a 100 x 100 plate gets 26, a 400 x
            // 100 one 104, and very large ones stop at 400.
            const int dots = static_cast<int>(std::clamp(
                (plate.x1 - plate.x0) * (plate.y1 - plate.y0) / (u * u) * 26, 10.0f, 400.0f));
            for (int i = 0; i < dots; ++i) {
                // Each speckle takes four draws in a fixed order; adding or moving one changes the
                // whole pattern for every seed.
                const float x = plate.x0 + Random01(rs) * (plate.x1 - plate.x0);
                const float y = plate.y0 + Random01(rs) * (plate.y1 - plate.y0);
                const float r = (0.006f + Random01(rs) * 0.012f) * u;
                const bool dark = Random01(rs) < 0.6f;
                c.PaintClipped(Circle(x, y, r), face,
                               Fill::Solid(dark ? Shade(fill, 0.78f) : Shade(fill, 1.2f)), 0.45f);
            }
            c.PaintClipped(TopEdge(face, 0.025f * u), face, Fill::Solid(kWhite), 0.25f);
            break;
        }
        case Shading::Glass: {
            // Cut glass: deep gradient, a reversed bevel, a gloss over the top half, a rim.
            c.Soft(Translate(shape, 0, 0.05f * u), RGBA{0.05f, 0.05f, 0.25f, 0.28f}, 0.10f * u);
            c.Paint(shape,
                    Fill::Linear(Shade(fill, 1.35f), Shade(fill, 0.72f), cx, top, cx, bottom));
            const Shape inner = Grow(shape, -0.09f * u);
            c.Paint(inner,
                    Fill::Linear(Shade(fill, 0.88f), Shade(fill, 1.18f), cx, top, cx, bottom),
                    0.7f);
            const float pw = plate.x1 - plate.x0, ph = plate.y1 - plate.y0;
            // The gloss reaches down to at most 0.12 + 0.32 = 0.44 of the height, which is where
            // its gradient ends.
            const Shape gloss = Ellipse(plate.x0 + pw * 0.42f, plate.y0 + ph * 0.12f, pw * 0.62f,
                                        std::min(ph * 0.32f, 0.45f * u));
            c.PaintClipped(gloss, Grow(shape, -0.02f * u),
                           Fill::Linear(WithAlpha(kWhite, 0.6f), WithAlpha(kWhite, 0.08f), cx, top,
                                        cx, plate.y0 + ph * 0.44f));
            c.Paint(Outline(Grow(shape, -0.012f * u), 0.018f * u), Fill::Solid(kWhite), 0.6f);
            const float sx = plate.x0 + 0.17f * u, sy = plate.y0 + 0.17f * u;
            c.Paint(Star(sx, sy, 0.07f * u, 0.014f * u, 4, -90), Fill::Solid(kWhite), 0.85f);
            break;
        }
        case Shading::Bold: {
            // Poster look: a hard offset shadow, a thick dark border, a flat face.
            const float bw = st.border * u;
            c.Paint(Translate(shape, 0.05f * u, 0.05f * u), Fill::Solid(st.outline));
            c.Paint(shape, Fill::Solid(st.outline));
            const Shape face = Grow(shape, -bw);
            c.Paint(face, Fill::Solid(fill));
            // A flat light crescent along the top-left edge of the face.
            c.PaintClipped(Subtract(face, Translate(face, 0.03f * u, 0.03f * u)), face,
                           Fill::Solid(Shade(fill, 1.25f)), 0.9f);
            break;
        }
    }
}

void PaintGlyph(Canvas& c, const Style& st, const Shape& shape, RGBA col, float size) {
    // The unit is the caller's size, not this shape's box, so small and large parts drawn with one
    // size get equally wide effects.
    const float u = size;
    const Box b = shape.box;
    const float cx = (b.x0 + b.x1) / 2;
    switch (st.shading) {
        case Shading::Soft:
            c.Soft(Translate(shape, 0, 0.035f * u), RGBA{0.1f, 0.15f, 0.3f, 0.25f}, 0.06f * u);
            c.Paint(shape, Fill::Linear(Shade(col, 1.06f), Shade(col, 0.94f), cx, b.y0, cx, b.y1));
            break;
        case Shading::Neon:
            c.Glow(shape, col, 0.10f * u, 0.8f);
            c.Paint(shape, Fill::Solid(col));
            c.Paint(Grow(shape, -0.022f * u), Fill::Solid(kWhite), 0.45f);
            break;
        case Shading::Organic: {
            const Shape w = Wobble(shape, 0.008f * u, 0.12f * u, 7);
            c.Paint(Grow(w, 0.035f * u), Fill::Solid(WithAlpha(Shade(col, 0.45f), col.a)));
            c.Paint(w, Fill::Linear(Shade(col, 1.12f), Shade(col, 0.88f), cx, b.y0, cx, b.y1));
            break;
        }
        case Shading::Glass:
            c.Soft(Translate(shape, 0, 0.03f * u), RGBA{0.05f, 0.05f, 0.25f, 0.3f}, 0.06f * u);
            c.Paint(shape, Fill::Linear(Shade(col, 1.4f), Shade(col, 0.75f), cx, b.y0, cx, b.y1));
            // Moved up by half the box height and clipped to the glyph, the copy lightens roughly
            // the upper half of a solid shape.
            c.PaintClipped(Translate(Grow(shape, -0.01f * u), 0, -0.5f * (b.y1 - b.y0)), shape,
                           Fill::Solid(kWhite), 0.3f);
            c.Paint(Outline(shape, 0.012f * u), Fill::Solid(kWhite), 0.5f);
            break;
        case Shading::Bold: {
            // The outline fades with the glyph (the loading wheel's spokes).
            const RGBA line = WithAlpha(st.outline, st.outline.a * col.a);
            c.Paint(Translate(Grow(shape, 0.045f * u), 0.035f * u, 0.035f * u), Fill::Solid(line));
            c.Paint(Grow(shape, 0.045f * u), Fill::Solid(line));
            c.Paint(shape, Fill::Solid(col));
            break;
        }
    }
}

}  // namespace art
