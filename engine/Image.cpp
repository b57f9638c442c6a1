/*
 * Setters here mark the node's scene changed only when the value really differs, and skip that
 * while the image has no node.
 */
#include "engine/Image.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

void Image::SetSprite(SpritePtr s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    if (node()) node()->scene()->MarkChanged();
}

void Image::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    if (node()) node()->scene()->MarkChanged();
}

void Image::SetNativeSize() {
    if (sprite_ && node()) node()->SetSize({float(sprite_->width()), float(sprite_->height())});
}

}  // namespace eng
