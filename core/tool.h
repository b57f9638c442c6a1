#pragma once
// Small helpers for colours and node positions.
#include <string_view>

#include "engine/Math.h"
#include "engine/Node.h"

struct tool {
    // "#rrggbb" (either case) to an opaque colour; any other text gives opaque white.
    static eng::Color HexcolorTofloat(std::string_view hexStr);
    // `cur` with its alpha replaced, clamped into 0..1.
    static eng::Color ChangeAlpha(eng::Color cur, float alpha);
    // Set one coordinate of the node's local position and keep the others; a null node is
    // skipped.
    static void SetLocalPositionX(eng::Node* self, float x);
    static void SetLocalPositionY(eng::Node* self, float y);
    static void SetLocalPositionZ(eng::Node* self, float z);
};
