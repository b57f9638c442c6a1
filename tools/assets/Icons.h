#pragma once
// Interface icons built from shapes, shaded in the skin's look.
#include <string_view>

#include "tools/assets/Paint.h"
#include "tools/assets/Style.h"

namespace art {

// Paints icon `name` into the square (x0, y0, size); false when there is no such icon.
bool PaintIcon(Canvas& c, const Style& st, std::string_view name, float x0, float y0, float size);
bool IsIcon(std::string_view name);

}  // namespace art
