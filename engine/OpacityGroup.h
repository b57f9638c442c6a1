#pragma once
// Multiplies the alpha of everything below its node, and can make the whole subtree
// ignore the pointer.
#include "engine/Component.h"

namespace eng {

class OpacityGroup : public CloneableComponent<OpacityGroup> {
public:
    float alpha() const { return alpha_; }
    void SetAlpha(float a);
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    const OpacityGroup* AsOpacityGroup() const override { return this; }
    bool blocksRaycasts() const { return blocks_; }
    void SetBlocksRaycasts(bool on) { blocks_ = on; }

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocks_ = true;
};

}  // namespace eng
