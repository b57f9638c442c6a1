#pragma once
// Makes bricks from the brick template. Its object lies in the board container's space, so
// a brick's local position is its board position.
#include "core/MonoSingleton.h"

namespace eng {
class Node;
}
class Brick;

class BricksFactoryManager : public Toolkit::MonoSingleton<BricksFactoryManager> {
public:
    // A new brick at the spawn point below `array`, initialised for (array, index) with
    // `value`. It is in no column list and does not move: the caller does both.
    Brick* CreateBrick(int array, int index, int value);

    eng::Node* m_brick = nullptr;  // the brick template
    // Duration of the bricks' moves and merge pulse, set with the template.
    float m_Time = 0.5f;
};
