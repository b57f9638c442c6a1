/*
 * Scales an element down on tall screens; a height of 1420 gives 0.8.
 */
#include "fx/ScreenAdapt.h"

#include "engine/Node.h"

void ScreenAdapt::Adapt() {
    eng::Node* parent = m_Parent;
    // The climb stops at the node just below the tree's root.
    if (!parent)
        for (parent = node(); parent->parent() && parent->parent()->parent();)
            parent = parent->parent();
    eng::Node* mine = m_Mine ? m_Mine : node();
    const float h = parent->size().y;
    if (h > 1140) mine->SetLocalScale(1136 / h);
}
