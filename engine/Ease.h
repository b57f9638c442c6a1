#pragma once
// Easing curves by name. Each maps progress 0..1 to eased progress (Back curves overshoot).
#include <optional>
#include <string_view>

namespace eng {

// clang-format off
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The ease a tween has unless it sets another: OutQuad, a quick start that settles softly.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in 0..1. t <= 0 gives exactly 0 and t >= 1 exactly 1 (NaN counts as
// 0), so a tween always lands on its end value.
float Evaluate(Ease ease, float t);
// "OutBack" -> Ease::OutBack; unknown names give nullopt.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace eng
