#pragma once
// The desktop window: a resizable portrait window showing the design canvas letterboxed and
// drawn at the screen's own pixel density, mouse and touch input, app events, sound and
// rumble.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/Backend.h"
#include "engine/Input.h"
#include "engine/Math.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Rect;
typedef struct _SDL_Haptic SDL_Haptic;
union SDL_Event;

namespace eng::sdl {

class EarlyPictures;
class Gamepads;
class SceneDrawer;
class SdlAudio;

struct WindowOptions {
    std::string title = "Plinkoro";
    int width = 450, height = 800;  // window points
    int minWidth = 270, minHeight = 480;
    // Where the window keeps what it learnt on one start for the next (the text font, its
    // place on the desktop); the player's data folder. Empty: nothing is kept.
    std::filesystem::path dataDir = {};
    // The size above was asked for: it is taken as it is, not the remembered one, nor made
    // to fit the screen.
    bool sizeGiven = false;
    // The file the window's size, position and full-screen state are kept in between runs;
    // empty: "window.txt" in dataDir, except on SDL's dummy and offscreen drivers (no screen
    // to remember a place on).
    std::filesystem::path placeFile = {};
};

class SdlBackend : public Backend {
public:
    // Opens the window; nullptr (logged) when there is no display or no renderer.
    static std::unique_ptr<SdlBackend> Create(const WindowOptions& options = {});
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool headless() const override { return false; }
    double Now() override;
    void Poll(Input& input, std::vector<AppEvent>& events) override;
    // Draws when the scene changed or the window needs it (exposed, resized); the frame is
    // shown at the next wait or poll, so a capture in between reads exactly this frame.
    void Render(Scene& scene, bool changed) override;
    bool Capture(const std::filesystem::path& file) override;
    void WaitUntil(double deadline) override;
    AudioDevice& audio() override;

    // Opens sound, the haptic device and gamepads; the window does it by itself after its
    // first frame is on screen. Once per backend.
    void FinishStartup();

    // Rumbles the first haptic device; false when there is none.
    bool Rumble(float strength, int milliseconds);
    // Known once the start-up is finished.
    bool hasHaptics() const { return haptic_ != nullptr; }
    // Gamepads plugged in now.
    int gamepadCount() const;

    // Frames put on screen so far, and when the first one was (Now() seconds; -1 before).
    uint64_t presentedFrames() const { return presented_; }
    double firstPresentTime() const { return firstPresent_; }
    // Frames actually drawn (changed or exposed).
    uint64_t drawnFrames() const { return drawn_; }
    // Pictures that were decoded ahead for the first frame (see EarlyPictures).
    size_t picturesDecodedAhead() const { return decodedAhead_; }

    // A window point (as SDL mouse events give it) in design screen pixels.
    Vec2 WindowToDesign(float x, float y) const;
    void ToggleFullscreen();
    SDL_Window* window() const { return window_; }

private:
    SdlBackend() = default;
    void PresentPending();
    // The window's pixels are mapped but not yet backed: the first frame drawn whole would
    // take a page fault every 4 KiB of its 8 MB. They are backed on a thread while the game
    // is built, and the first drawing (or poll) waits for that and for the textures made
    // ahead (it is long done by then).
    void BackPixelsAhead();
    void WaitForPixels();
    void HandleEvent(const SDL_Event& e, Input& input, std::vector<AppEvent>& events);
    int FingerIndex(int64_t fingerId, bool down);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<EarlyPictures> early_;  // until the first frame is on screen
    std::thread backing_;                   // BackPixelsAhead, until the first drawing
    size_t decodedAhead_ = 0;
    std::unique_ptr<SceneDrawer> drawer_;
    std::unique_ptr<SdlAudio> audio_;
    SDL_Haptic* haptic_ = nullptr;
    std::unique_ptr<Gamepads> pads_;  // from the end of start-up
    bool videoStarted_ = false, hapticStarted_ = false;
    bool startupFinished_ = false;
    Vec2 design_{640, 1136};
    Scene* lastScene_ = nullptr;
    bool needRedraw_ = true;
    bool pendingPresent_ = false;
    // The renderer is SDL's software one, drawing into the window's own surface.
    bool windowSurface_ = false;
    std::vector<SDL_Rect> areas_;  // what the pending present must send
    bool minimised_ = false;
    // Full screen done by hand (an X display without a window manager): the window's place
    // and size to go back to.
    bool ownFullscreen_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
    bool mouseDown_ = false;
    uint64_t presented_ = 0, drawn_ = 0;
    double firstPresent_ = -1;
    uint64_t counterStart_ = 0;
    double counterPeriod_ = 0;
    std::unordered_map<int64_t, int> fingers_;  // SDL finger id -> 0, 1, ...
    std::filesystem::path placeFile_;           // empty: the place is not kept
    void NotePlace();
    int placeX_ = 0, placeY_ = 0, placeW_ = 0, placeH_ = 0;  // last place in a normal window
};

}  // namespace eng::sdl
