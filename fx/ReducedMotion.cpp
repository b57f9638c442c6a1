#include "fx/ReducedMotion.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "save/GameDataManager.h"

namespace motion {
namespace {

// The element's own alpha group; one is added the first time it fades. A group at full
// alpha changes nothing in the drawing.
eng::OpacityGroup* Group(eng::Node* n) {
    auto* g = n->GetComponent<eng::OpacityGroup>();
    return g ? g : n->AddComponent<eng::OpacityGroup>();
}

}  // namespace

bool Reduced() {
    return GameDataManager::HasInstance() && GameDataManager::Instance()->ReducedMotion();
}

void FadeIn(eng::Node* n, float from, float seconds) {
    if (!n) return;
    eng::OpacityGroup* g = Group(n);
    eng::TweenManager& tweens = eng::Current().tweens();
    tweens.Kill(g);
    g->SetAlpha(from);
    tweens.Fade(g, 1, seconds).OnComplete([g] { g->SetAlpha(1); });
}

eng::TweenRef Dip(eng::Node* n, float to, float seconds) {
    eng::OpacityGroup* g = Group(n);
    eng::TweenManager& tweens = eng::Current().tweens();
    tweens.Kill(g);
    g->SetAlpha(1);
    return tweens.Fade(g, to, seconds / 2).SetLoops(2, eng::LoopType::Yoyo).OnComplete([g] {
        g->SetAlpha(1);
    });
}

}  // namespace motion
