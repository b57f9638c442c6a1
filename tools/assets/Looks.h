#pragma once
// The five looks: how a plate (brick, button, panel) and a glyph (icon) are shaded in each.
#include <cstdint>

#include "tools/assets/Paint.h"
#include "tools/assets/Style.h"

namespace art {

// Where a plate's shadow, lip and glow leave room: the plate's own box inside a picture of
// `w` x `h` pixels, and the part of it where content (digits, icons) should sit.
struct PlateFrame {
    Box plate;    // the plate shape's box
    Box content;  // the face, without lip or border
};
PlateFrame FramePlate(const Style& st, float w, float h, float margin);

// The plate's own outline for this look (organic looks get a hand-made edge).
Shape PlateShape(const Style& st, Box plate, float radius, uint32_t seed);

// Paints a plate of colour `fill` (with `edge` for outlines and neon tubes).
void PaintPlate(Canvas& c, const Style& st, const Shape& shape, Box plate, RGBA fill, RGBA edge,
                uint32_t seed);

// Paints an icon part in colour `col`; `size` is the icon's box size (effects scale with it).
void PaintGlyph(Canvas& c, const Style& st, const Shape& shape, RGBA col, float size);

}  // namespace art
