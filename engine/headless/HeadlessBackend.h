#pragma once
// No window, no sound device: a virtual clock that moves only when the engine waits for the
// next frame, pointer and key input fed by the test or script, and a recording audio device.
#include <deque>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/Backend.h"
#include "engine/Input.h"

namespace eng {

class HeadlessBackend : public Backend {
public:
    bool headless() const override { return true; }
    double Now() override { return clock_; }
    void Poll(Input& input, std::vector<AppEvent>& events) override;
    void Render(Scene& scene, bool changed) override;
    bool Capture(const std::filesystem::path& file) override;
    void WaitUntil(double deadline) override {
        if (deadline > clock_) clock_ = deadline;
    }
    AudioDevice& audio() override { return audio_; }
    RecordingAudio& recordingAudio() { return audio_; }

    // Scripted input: events are delivered at the next frame's input step.
    void Press(Vec2 screen) { pointer_.push_back({PointerEvent::Kind::Down, screen}); }
    void Move(Vec2 screen) { pointer_.push_back({PointerEvent::Kind::Move, screen}); }
    void Release(Vec2 screen) { pointer_.push_back({PointerEvent::Kind::Up, screen}); }
    void Wheel(Vec2 notches) {
        wheel_.x += notches.x;
        wheel_.y += notches.y;
    }
    void SendAppEvent(AppEvent e) { app_.push_back(e); }
    // A key or pad button going down or up, delivered like the pointer's events.
    void SendKey(Key k, bool down) { keys_.push_back({k, down}); }

    // Optional renderer for captures and render tests (e.g. a software renderer); without
    // one, Capture writes nothing and reports failure. Render calls it (with no file) for
    // frames that changed, and for the first frame after it is set.
    using Renderer = std::function<bool(Scene&, const std::filesystem::path* captureTo)>;
    void SetRenderer(Renderer r) {
        renderer_ = std::move(r);
        rendererFresh_ = true;
    }

    // The program's own headless runs: nothing will ever draw or capture this scene. Tests
    // leave it off, and a renderer set later draws as before.
    void SetNothingDraws(bool on) { nothingDraws_ = on; }
    bool draws() const override { return !nothingDraws_ || renderer_ != nullptr; }

    uint64_t renderCalls() const { return renderCalls_; }
    uint64_t changedRenders() const { return changedRenders_; }

private:
    double clock_ = 0;
    std::deque<PointerEvent> pointer_;
    Vec2 wheel_{};
    std::deque<AppEvent> app_;
    std::deque<KeyEvent> keys_;
    RecordingAudio audio_;
    Renderer renderer_;
    bool rendererFresh_ = false;
    bool nothingDraws_ = false;
    Scene* lastScene_ = nullptr;
    uint64_t renderCalls_ = 0, changedRenders_ = 0;
};

}  // namespace eng
