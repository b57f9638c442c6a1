#pragma once
// A picture drawn over its node's rectangle, tinted by a colour with alpha.
// Without a sprite it is a plain coloured rectangle.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Sprite.h"

namespace eng {

class Image final : public CloneableComponent<Image> {
public:
    const SpritePtr& sprite() const { return sprite_; }
    void SetSprite(SpritePtr s);
    Color color() const { return color_; }
    void SetColor(Color c);
    void SetAlpha(float a) { SetColor({color_.r, color_.g, color_.b, a}); }
    // Whether the image takes pointer presses (hit tests for buttons and scroll views).
    bool raycastTarget() const { return raycast_; }
    void SetRaycastTarget(bool on) { raycast_ = on; }
    bool TakesPointer() const override { return raycast_; }
    Drawn drawn() const override { return Drawn::Picture; }
    // Sets the node's size to the sprite's pixel size.
    void SetNativeSize();

private:
    SpritePtr sprite_;
    Color color_{};
    bool raycast_ = true;
};

}  // namespace eng
