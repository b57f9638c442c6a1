#pragma once
// Shrinks a layout made for the design height to fit a taller screen rectangle: once, when
// it starts, its element is scaled by 1136 / h when the screen's root rectangle is more than
// 1140 high (a few pixels of slack before anything shrinks).
#include "engine/Component.h"

namespace eng {
class Node;
}

class ScreenAdapt : public eng::Component {
public:
    eng::Node* m_Parent = nullptr;  // the screen's root rectangle; unset: the topmost node
    eng::Node* m_Mine = nullptr;    // the element to scale; unset: its own node

    void Start() override { Adapt(); }
    void Adapt();
};
