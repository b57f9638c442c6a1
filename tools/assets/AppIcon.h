#pragma once
// The program's icon for the desktop's menus and task bar: a board of five columns with
// bricks, the bottom one on its way up. Painted at any size, drawn for the small sizes
// with fewer details.
#include "tools/assets/Paint.h"

namespace art {

// Sizes the desktop looks for (hicolor theme), in pixels.
inline constexpr int kAppIconSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

void PaintAppIcon(Canvas& c);

}  // namespace art
