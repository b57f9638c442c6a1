#pragma once
// The panels' pictures beyond plates and icons: the title, mode buttons, bars, tags, emblems,
// tutorial marks, effect sprites, the store's skin previews and the house ads.
#include "tools/assets/Context.h"

namespace art {

// Paints `x.pic` when it is one of these pictures; false when it is none of them. A name
// "<base>_<suffix>" is painted by the painter of <base>: the suffix names a language (the
// words come with the entry) or a skin (the picture shows that skin).
bool PaintInterface(Ctx& x);

}  // namespace art
