/*
 * Clamps a group's alpha to 0..1 and marks the scene changed when the value differs; NaN is
 * ignored.
 */
#include "engine/OpacityGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

void OpacityGroup::SetAlpha(float a) {
    if (std::isnan(a)) return;
    a = std::clamp(a, 0.f, 1.f);
    if (a == alpha_) return;
    alpha_ = a;
    if (node()) node()->scene()->MarkChanged();
}

}  // namespace eng
