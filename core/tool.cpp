/*
 * Makes colours from text and changes single parts of colours and node positions. The position
 * setters read the whole vector, replace one coordinate and write it back.
 */
#include "core/tool.h"

#include <algorithm>

#include "engine/Parse.h"

eng::Color tool::HexcolorTofloat(std::string_view hexStr) {
    // Only the opaque form: a colour text with alpha is no colour here.
    if (hexStr.size() != 7) return eng::Color::white();
    // Seven characters can still be no colour; the parser's empty result then becomes white.
    return eng::ParseHexColor(hexStr).value_or(eng::Color::white());
}

eng::Color tool::ChangeAlpha(eng::Color cur, float alpha) {
    cur.a = std::clamp(alpha, 0.0f, 1.0f);
    return cur;
}

void tool::SetLocalPositionX(eng::Node* self, float x) {
    if (!self) return;
    eng::Vec3 p = self->localPosition();
    p.x = x;
    self->SetLocalPosition(p);
}

void tool::SetLocalPositionY(eng::Node* self, float y) {
    if (!self) return;
    eng::Vec3 p = self->localPosition();
    p.y = y;
    self->SetLocalPosition(p);
}

void tool::SetLocalPositionZ(eng::Node* self, float z) {
    if (!self) return;
    eng::Vec3 p = self->localPosition();
    p.z = z;
    self->SetLocalPosition(p);
}
