#pragma once
// The engine in a browser page: the canvas, pointer and touch input through pointer events
// (mapped through the letterbox), page lifecycle as app events, and sound through WebAudio.
// Frames are paced by the browser (emscripten_set_main_loop), not by WaitUntil.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Backend.h"
#include "engine/web/WebDrawer.h"

namespace eng::web {

class WebAudio : public AudioDevice {
public:
    void Play(const std::string& clip, float volume) override;
    void StopAll() override;
};

class WebBackend : public Backend {
public:
    WebBackend();
    bool headless() const override { return false; }
    double Now() override;
    void Poll(Input& input, std::vector<AppEvent>& events) override;
    void Render(Scene& scene, bool changed) override;
    bool Capture(const std::filesystem::path& file) override;
    void WaitUntil(double) override {}
    AudioDevice& audio() override { return audio_; }

    // Off: frames are run without being drawn (a virtual clock running many frames at a
    // time); the next drawn frame draws everything that changed meanwhile.
    void SetDrawing(bool on) { drawing_ = on; }

    // Frames that drew something, and the first frame with every picture on it.
    uint64_t drawnFrames() const { return drawn_; }
    bool complete() const { return complete_; }

private:
    WebDrawer drawer_;
    WebAudio audio_;
    std::vector<float> events_;
    uint64_t drawn_ = 0;
    bool complete_ = false;
    bool drewFirst_ = false;
    bool drawing_ = true;
    bool changedSinceDrawn_ = false;
};

}  // namespace eng::web
