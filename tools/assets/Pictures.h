#pragma once
// Every picture a skin provides, by name: bricks, interface plates, icons, lines, frames and
// backgrounds.
#include <string>
#include <vector>

#include "tools/assets/Context.h"

namespace art {

// Paints picture `pic` into `c` (already sized to its pixel size). False when there is no
// painter for the name. Problems with the style data go to `warnings`.
bool PaintPicture(Canvas& c, const Style& st, const PictureEntry& pic, const PaintKit& kit,
                  std::vector<std::string>& warnings);

// Whether `name` is a brick picture ("2" .. "8192", "-1").
bool IsBrickName(const std::string& name);

}  // namespace art
