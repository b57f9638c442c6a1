#include "core/tool.h"

#include <algorithm>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

eng::Color tool::HexcolorTofloat(std::string_view hexStr) {
    if (hexStr.size() != 7 || hexStr[0] != '#') return eng::Color::white();
    float channel[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = HexDigit(hexStr[1 + 2 * i]);
        const int lo = HexDigit(hexStr[2 + 2 * i]);
        if (hi < 0 || lo < 0) return eng::Color::white();
        channel[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channel[0], channel[1], channel[2], 1};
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
