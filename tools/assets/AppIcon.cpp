#include "tools/assets/AppIcon.h"

#include <algorithm>

namespace art {
namespace {

RGBA Hex(const char* text) {
    RGBA c;
    ParseColor(text, c);
    return c;
}

}  // namespace

void PaintAppIcon(Canvas& c) {
    const float s = static_cast<float>(std::min(c.width(), c.height()));
    const bool small = s < 40;
    // Everything is laid out on a 100-unit square.
    auto u = [s](float v) { return v * s / 100.0f; };

    const Shape plate = RoundRect(u(4), u(4), u(96), u(96), u(20));
    if (!small) c.Soft(Translate(plate, 0, u(1.5f)), WithAlpha(Hex("#000000"), 0.35f), u(3));
    c.Paint(plate, Fill::Linear(Hex("#2b3f8f"), Hex("#151f4d"), 0, u(4), 0, u(96)));

    // Five columns, faint, and the fail line near the bottom.
    const float colW = 15.2f, gap = 1.8f, left = 50 - (5 * colW + 4 * gap) / 2;
    if (!small) {
        for (int i = 0; i < 5; ++i) {
            const float x = left + i * (colW + gap);
            c.Paint(RoundRect(u(x), u(12), u(x + colW), u(82), u(3)), Fill::Solid(Hex("#ffffff")),
                    0.07f);
        }
    }
    // Bricks hanging from the top of the board: height in bricks per column and colours.
    const int heights[5] = {2, 3, 1, 2, 3};
    const char* colours[] = {"#ff8a3d", "#ffc93d", "#3ddc97", "#47b5ff", "#ff5c8a"};
    const float brickH = 14.5f;
    for (int col = 0; col < 5; ++col) {
        const float x = left + col * (colW + gap);
        for (int k = 0; k < heights[col]; ++k) {
            const float y = 12 + k * (brickH + gap);
            const RGBA base = Hex(colours[(col * 2 + k) % 5]);
            c.Paint(
                RoundRect(u(x), u(y), u(x + colW), u(y + brickH), u(3)),
                Fill::Linear(Shade(base, 1.15f), Shade(base, 0.85f), 0, u(y), 0, u(y + brickH)));
        }
    }
    // The next brick under the middle column, with an arrow up.
    const float nx = left + 2 * (colW + gap), ny = 74;
    const RGBA next = Hex("#ffffff");
    c.Paint(RoundRect(u(nx - 1), u(ny), u(nx + colW + 1), u(ny + brickH + 2), u(3.5f)),
            Fill::Solid(next));
    const float cx = nx + colW / 2;
    c.Paint(Polygon({u(cx), u(ny + 3), u(cx + 4.5f), u(ny + 9), u(cx - 4.5f), u(ny + 9)}),
            Fill::Solid(Hex("#2b3f8f")));
    if (!small) {
        c.Paint(RoundRect(u(cx - 1.4f), u(ny + 8), u(cx + 1.4f), u(ny + 13.5f), u(1)),
                Fill::Solid(Hex("#2b3f8f")));
        // A trail from the next brick to the gap it flies into.
        c.Paint(RoundRect(u(cx - 1), u(12 + brickH + gap + 2), u(cx + 1), u(ny - 3), u(1)),
                Fill::Solid(next), 0.45f);
    }
}

}  // namespace art
