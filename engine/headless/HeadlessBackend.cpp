#include "engine/headless/HeadlessBackend.h"

#include "engine/Scene.h"

namespace eng {

void HeadlessBackend::Poll(Input& input, std::vector<AppEvent>& events) {
    // Nearly every frame of a headless run has nothing queued: clearing an empty queue is
    // not free, so only a filled one is emptied.
    if (!pointer_.empty()) {
        for (const PointerEvent& e : pointer_) input.Queue(e);
        pointer_.clear();
    }
    if (wheel_.x != 0 || wheel_.y != 0) {
        input.QueueWheel(wheel_);
        wheel_ = {};
    }
    if (!keys_.empty()) {
        for (const KeyEvent& e : keys_) input.QueueKey(e);
        keys_.clear();
    }
    if (!app_.empty()) {
        events.insert(events.end(), app_.begin(), app_.end());
        app_.clear();
    }
}

void HeadlessBackend::Render(Scene& scene, bool changed) {
    ++renderCalls_;
    if (changed) ++changedRenders_;
    lastScene_ = &scene;
    if (renderer_ && (changed || rendererFresh_)) {
        rendererFresh_ = false;
        renderer_(scene, nullptr);
    }
}

bool HeadlessBackend::Capture(const std::filesystem::path& file) {
    if (!renderer_ || !lastScene_) return false;
    return renderer_(*lastScene_, &file);
}

}  // namespace eng
