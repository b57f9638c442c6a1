#include "engine/Component.h"

#include "engine/Node.h"
#include "engine/Scene.h"

namespace eng {

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (node_) {
        // A disabled widget is not drawn and a disabled component gets no frame calls.
        node_->scene()->MarkChanged();
        if (counted_) node_->scene()->MarkStructureChanged();
    }
}

}  // namespace eng
