#pragma once
// What the engine needs from the machine it runs on: a clock, input and app events, drawing
// and screen capture, and sound. The headless backend serves tests and automation; the SDL
// backend opens a window.
#include <filesystem>
#include <vector>

#include "engine/Audio.h"

namespace eng {

class Input;
class Scene;

enum class AppEvent { FocusGained, FocusLost, Paused, Resumed, Quit };

class Backend {
public:
    virtual ~Backend() = default;
    virtual bool headless() const = 0;
    // Monotonic seconds (virtual in the headless backend).
    virtual double Now() = 0;
    // Feeds pending pointer events to `input` and app events to `events`.
    virtual void Poll(Input& input, std::vector<AppEvent>& events) = 0;
    // Draws the scene. `changed` is false when nothing was modified since the last call; a
    // backend may then skip drawing.
    virtual void Render(Scene& scene, bool changed) = 0;
    // Writes the last drawn frame to a PNG file. False if nothing could be written.
    virtual bool Capture(const std::filesystem::path& file) = 0;
    // Waits until `deadline` (from Now()); the headless backend just moves its clock.
    virtual void WaitUntil(double deadline) = 0;
    // Whether anything looks at the scene's pictures: false for a headless program that
    // neither draws nor captures, where work done only for the eye can be left out.
    virtual bool draws() const { return true; }
    virtual AudioDevice& audio() = 0;
};

}  // namespace eng
