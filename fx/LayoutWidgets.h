#pragma once
// Gives the elements of a built layout the animated widgets their "data" asks for:
//   "pulse":   {"min": 0.95, "max": 1.05, "step": 0.005}   TextTweener (scale step a frame)
//   "breathe": {"scale": 1.1, "time": 0.6}                 ScaleTweener
//   "badge":   {"max": 30, "min": -30, "step": 3, "rest": 5, "swings": 2}   RedHit
//   "spacing": 4                                           TextSpacing (design pixels)
//   "fit":     true                                        ScreenAdapt (root rectangle)
// A member left out keeps the widget's own default; a malformed one is logged and skipped.
// A widget already on the element (a panel attached it when it bound) is the one set.
namespace eng {
class Node;
}

struct LayoutWidgets {
    static void AttachAll(eng::Node& root);
};
