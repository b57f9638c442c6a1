#pragma once
// The engine: owns the scene and every engine service, and runs frames.
//
// Order inside one frame (Step):
//   1. input: the engine clock moves on by the frame's dt; the backend's pointer events
//      become this frame's pointer state; app events (focus, pause, quit) are delivered to
//      the enabled components of active nodes;
//   2. pointer events to buttons and scroll views (clicks, drags); then keys that move the
//      focus between buttons or press the focused one (engine/Focus.h);
//   3. per-frame updates of components, in scene order (services first: they live on the
//      first top-level object, "Main"); a component gets Start right before its first
//      Update; components and nodes added during this step get their first Start and
//      Update in the next frame;
//   4. tweens;
//   5. timed sequences: first the results of background work (resource bundles) are
//      handed over on the main thread, then routines waiting for seconds or for the next
//      frame resume;
//   6. drawing (skipped by the backend when nothing changed);
//   7. end-of-frame work: routines waiting for the end of the frame, then screen capture;
//   8. deferred destroys;
//   9. the preference store commits what the frame wrote.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Focus.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

namespace eng {

struct EngineConfig {
    Vec2 designSize{640, 1136};
    uint64_t seed = 1;
    // ":memory:" for a store that lives in memory only; empty = the player's data folder.
    std::string prefsPath = ":memory:";
    // A store of the caller's own (a browser page's); null opens the SQLite store above.
    std::unique_ptr<PrefStore> prefs;
    // Searched in order; empty = the shipped data folder, then the generated assets.
    std::vector<std::filesystem::path> resourceRoots;
    // Null = a recording platform (tests); the program passes the desktop platform.
    std::unique_ptr<Platform> platform;
};

struct FrameTime {
    float deltaTime = 0;      // seconds of the frame being run
    double time = 0;          // engine clock, seconds since start
    uint64_t frameCount = 0;  // frames run so far, this one included
};

class Engine {
public:
    Engine(std::unique_ptr<Backend> backend, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run; the last one constructed that is still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    Scene& scene() { return *scene_; }
    TweenManager& tweens() { return *tweens_; }
    RoutineRunner& routines() { return *routines_; }
    Input& input() { return input_; }
    // Keyboard and gamepad focus over the buttons on screen.
    FocusNavigator& focus() { return *focus_; }
    PrefStore& prefs() { return *prefs_; }
    // For a process about to end without tearing the game down: what was set reaches the
    // disk and the store is closed (its file left as an orderly shutdown leaves it). No
    // frame may run after it, and nothing may use the store.
    void CloseStoreForExit();
    Resources& resources() { return resources_; }
    Platform& platform() { return *platform_; }
    AudioDevice& audio() { return backend_->audio(); }
    Random& random() { return random_; }
    // Randomness of looks only (particles, shakes): seeded from the same seed, but its own
    // sequence, so an effect never changes what the game draws next.
    Random& effectsRandom() { return effectsRandom_; }
    Backend& backend() { return *backend_; }
    bool backendDraws() const { return backend_->draws(); }
    const FrameTime& time() const { return time_; }

    int targetFrameRate() const { return targetFps_; }
    void SetTargetFrameRate(int fps);

    // Runs one frame. dt < 0: the headless backend uses 1 / target frame rate; a windowed
    // run uses the real time since the last frame (capped at 0.1 s).
    void Step(float dt = -1);
    // Runs frames at the target rate until Quit() (or the backend's quit event), or
    // until `keepGoing` returns false. Sleeps between frames when windowed.
    void Run(const std::function<bool()>& keepGoing = {});
    void Quit() { quit_ = true; }
    // Delivered at the start of the next frame, after the backend's own events: a window
    // asked by a signal to close is closed as if by its close button.
    void PostAppEvent(AppEvent e) { posted_.push_back(e); }
    bool quitRequested() const { return quit_; }

    // Captures the screen at the end of this frame into WritableDir()/fileName; the callback
    // gets whether it worked and the file's path.
    void CaptureScreenshot(std::string fileName,
                           std::function<void(bool ok, const std::filesystem::path&)> done = {});

    // Number of frames in which the backend was asked to draw a changed scene.
    uint64_t changedFrames() const { return changedFrames_; }

    // Whether the last press (the current one while the pointer is held, and through its
    // release frame) landed on an element that takes the pointer (an image or text with
    // raycast on), so play input can ignore presses meant for the interface.
    bool pointerOverUI() const;

private:
    void DispatchAppEvent(AppEvent e);
    void DispatchPointer();
    void UpdateComponents();
    // forUpdate: only those that still want Start or Update.
    void CollectLive(std::vector<Component*>& out, bool forUpdate);
    bool StillLive(const Component* c) const;
    void BeginPress(Vec2 world);
    void TrackDrag(Vec2 world);
    void FinishPress(Vec2 world, bool allowClick);
    void RunCaptures();

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<RoutineRunner> routines_;
    std::unique_ptr<PrefStore> prefs_;
    std::unique_ptr<Platform> platform_;
    Input input_;
    Resources resources_;
    Random random_;
    Random effectsRandom_;
    FrameTime time_;
    int targetFps_ = 60;
    bool quit_ = false;
    double lastFrameStart_ = -1;
    bool inBackground_ = false;  // between a Paused and a Resumed app event
    uint64_t drawnRevision_ = 0;
    uint64_t changedFrames_ = 0;
    struct Capture {
        std::string file;
        std::function<void(bool, const std::filesystem::path&)> done;
    };
    std::vector<Capture> captures_;
    struct PointerTarget;
    std::unique_ptr<PointerTarget> pointer_;
    std::unique_ptr<FocusNavigator> focus_;
    Engine* previous_ = nullptr;
    // Components that get this frame's Update, rebuilt when the scene's structure changed.
    std::vector<Component*> updateList_;
    uint64_t updateListVersion_ = 0;
    bool updateListStale_ = false;  // a component in it turned out to have no Update
    std::vector<Component*> eventList_;
    std::vector<AppEvent> appEvents_;
    std::vector<AppEvent> posted_;
    bool stepping_ = false;
};

// Shorthands for game code.
inline Engine& Current() {
    return Engine::Current();
}

}  // namespace eng
