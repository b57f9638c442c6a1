#include "engine/ParticleEffect.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
    if (node()) node()->scene()->MarkChanged();
}

void ParticleEffect::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (node()) node()->scene()->MarkChanged();
}

void ParticleEffect::SetStartColor(Color c) {
    if (c == color_) return;
    color_ = c;
    if (node()) node()->scene()->MarkChanged();
}

void ParticleEffect::Update(float dt) {
    if (!playing_) return;
    if (dt > 0) elapsed_ += dt;
    // A burst that is playing changes the picture every frame.
    if (node()) node()->scene()->MarkChanged();
    if (!loop_ && !(elapsed_ < duration_)) playing_ = false;
}

}  // namespace eng
