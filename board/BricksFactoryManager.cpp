/*
 * Clones the brick template, or makes a bare node when there is none, then places it and
 * initialises its Brick component.
 */
#include "board/BricksFactoryManager.h"

#include "board/Brick.h"
#include "core/DebugTool.h"
#include "core/GameConstant.h"
#include "engine/Node.h"

Brick* BricksFactoryManager::CreateBrick(int array, int index, int value) {
    eng::Node* n = nullptr;
    if (m_brick) {
        n = m_brick->Clone(node(), true);
    } else {
        DebugTool::Error("brick template missing; the brick has no picture");
        n = node()->AddChild("Brick");
    }
    n->SetLocalScale(1.0f);
    // Column 2 is the centre: column 0 starts two slots left of it, column 4 two slots right.
    n->SetLocalPosition({static_cast<float>((array - 2) * GameConstant::BrickSize),
                         static_cast<float>(GameConstant::GameOverHeight), 0});
    auto* brick = n->AddComponent<Brick>();
    brick->m_Time = m_Time;
    brick->Init(array, index, value);
    return brick;
}
