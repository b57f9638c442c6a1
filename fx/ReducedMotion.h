#pragma once
// For players whom motion makes sick: with the settings' motion switch turned to reduced
// (or --reduced-motion on), shakes, fireworks and pulses play as short fades in place.
// The effects and animated widgets ask here before they move anything.
#include "engine/Tween.h"

namespace eng {
class Node;
}

namespace motion {

// A pulse's calm form: its element fades in from this share of its alpha, once.
inline constexpr float kFadeFrom = 0.4f;
inline constexpr float kFadeSeconds = 0.35f;

// True when the player asked for reduced motion (false before the saved state exists).
bool Reduced();

// Fades `n` and everything below it in from `from` to fully shown, once.
void FadeIn(eng::Node* n, float from = kFadeFrom, float seconds = kFadeSeconds);

// Dims `n` and everything below it to `to` and brings it back, `seconds` in all: a shake's
// calm form. It ends exactly at fully shown, also when cut short by the next one.
eng::TweenRef Dip(eng::Node* n, float to, float seconds);

}  // namespace motion
