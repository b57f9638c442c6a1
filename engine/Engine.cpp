#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/OpacityGroup.h"
#include "engine/ScrollView.h"
#include "engine/Text.h"
#include "engine/headless/HeadlessBackend.h"

namespace eng {

namespace {

Engine* g_current = nullptr;

// A press becomes a scroll drag once it has moved this far sideways (design pixels).
constexpr float kDragThreshold = 8;
// Longest frame a windowed run will simulate; a stall (debugger, suspended laptop) must not
// make the board jump.
constexpr double kMaxFrameSeconds = 0.1;
// Behind schedule by more than this, Run stops trying to catch up.
constexpr double kMaxLag = 0.25;

// The capture name as the game gives it ("/Plinkoro-GameOver-Screen.png"), made relative to
// the writable folder. Names that would climb out of it are refused.
bool SafeCaptureName(const std::string& name, std::filesystem::path& out) {
    size_t start = name.find_first_not_of("/\\");
    if (start == std::string::npos) return false;
    std::filesystem::path rel(name.substr(start));
    if (rel.is_absolute() || rel.has_root_name()) return false;
    for (const auto& part : rel)
        if (part == ".." || part == ".") return false;
    out = rel;
    return true;
}

struct Hit {
    Node* node = nullptr;
    bool interactable = true;
};

bool TakesPointer(const Node& n) {
    for (auto& c : n.components())
        if (c->enabled() && c->TakesPointer()) return true;
    return false;
}

// The node's first opacity group, as GetComponent<OpacityGroup> finds it.
const OpacityGroup* GroupOf(const Node& n) {
    for (auto& c : n.components())
        if (const OpacityGroup* g = c->AsOpacityGroup()) return g;
    return nullptr;
}

// Walks the draw order backwards (children after their parent, later siblings on top).
bool HitTest(Node& n, Vec2 p, bool interactable, Hit& out) {
    if (!n.activeSelf() || n.destroyed()) return false;
    if (auto* g = GroupOf(n); g && g->enabled()) {
        if (!g->blocksRaycasts()) return false;
        if (!g->interactable()) interactable = false;
    }
    for (size_t i = n.childCount(); i-- > 0;)
        if (HitTest(*n.child(i), p, interactable, out)) return true;
    if (TakesPointer(n) && n.ContainsWorldPoint(p)) {
        out = {&n, interactable};
        return true;
    }
    return false;
}

Hit HitTestScene(Scene& scene, Vec2 world) {
    Hit h;
    HitTest(scene.root(), world, true, h);
    return h;
}

template <class T>
Node* NearestWith(Node* n) {
    for (; n; n = n->parent()) {
        for (auto& c : n->components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return n;
    }
    return nullptr;
}

template <class T>
T* EnabledOn(Node* n) {
    if (!n) return nullptr;
    for (auto& c : n->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
    return nullptr;
}

bool Usable(const Node* n) {
    return n && !n->destroyed() && n->activeInHierarchy();
}

}  // namespace

struct Engine::PointerTarget {
    bool active = false;  // a press is being followed
    bool overUI = false;
    bool dragging = false;
    Node* button = nullptr;  // node of the button the press began on
    Node* scroll = nullptr;  // node of the scroll view under the press
    float pressX = 0, lastX = 0;
};

Engine::Engine(std::unique_ptr<Backend> backend, EngineConfig config)
    : backend_(std::move(backend)),
      random_(config.seed),
      effectsRandom_(config.seed ^ 0x9e3779b97f4a7c15ull) {
    if (!backend_) {
        log::Error("Engine: no backend given; running headless");
        backend_ = std::make_unique<HeadlessBackend>();
    }
    previous_ = g_current;
    g_current = this;

    Vec2 design = config.designSize;
    if (!(design.x > 0) || !(design.y > 0) || !std::isfinite(design.x) ||
        !std::isfinite(design.y)) {
        log::Error("Engine: bad design size; using 640x1136");
        design = {640, 1136};
    }
    scene_ = std::make_unique<Scene>(design);
    scene_->engine_ = this;
    input_.SetDesignSize(design);
    tweens_ = std::make_unique<TweenManager>();
    routines_ = std::make_unique<RoutineRunner>(&time_.time);

    if (config.prefs) {
        prefs_ = std::move(config.prefs);
    } else {
        std::string prefsPath = config.prefsPath;
        if (prefsPath.empty()) prefsPath = (DefaultDataDir() / "prefs.sqlite3").string();
        prefs_ = OpenSqlitePrefs(prefsPath);
        if (!prefs_) prefs_ = OpenSqlitePrefs(":memory:");
    }

    platform_ = std::move(config.platform);
    // The recording platform picks its own temporary folder and removes it when it goes.
    if (!platform_) platform_ = std::make_unique<RecordingPlatform>();

    if (config.resourceRoots.empty()) {
        resources_.AddRoot(PLINKORO_DATA_DIR);
        resources_.AddRoot(PLINKORO_ASSET_DIR);
    } else {
        for (auto& r : config.resourceRoots) resources_.AddRoot(r);
    }
    pointer_ = std::make_unique<PointerTarget>();
    focus_ = std::make_unique<FocusNavigator>(*scene_);
}

Engine::~Engine() {
    // Every OnDestroy runs while all services are still there, with this engine current.
    scene_->DestroyAll();
    routines_->StopEverything();
    tweens_->KillAll(false);
    if (prefs_ && !prefs_->Commit())
        log::Error("Engine: the last preference writes could not be saved");
    scene_->engine_ = nullptr;

    if (g_current == this) {
        g_current = previous_;
    } else {
        for (Engine* e = g_current; e; e = e->previous_) {
            if (e->previous_ == this) {
                e->previous_ = previous_;
                break;
            }
        }
    }
}

void Engine::CloseStoreForExit() {
    if (!prefs_) return;
    if (!prefs_->Commit()) log::Error("Engine: the last preference writes could not be saved");
    prefs_.reset();  // the store's own shutdown: a busy file is waited for, the file closed
}

Engine& Engine::Current() {
    if (!g_current) {
        log::Error("Engine::Current: no engine is running");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::CurrentOrNull() {
    return g_current;
}

void Engine::SetTargetFrameRate(int fps) {
    if (fps <= 0) {
        log::Warn("SetTargetFrameRate(" + std::to_string(fps) + "): using 60");
        fps = 60;
    }
    targetFps_ = std::min(fps, 1000);
}

bool Engine::pointerOverUI() const {
    return pointer_->overUI;
}

void Engine::CaptureScreenshot(std::string fileName,
                               std::function<void(bool, const std::filesystem::path&)> done) {
    captures_.push_back({std::move(fileName), std::move(done)});
}

bool Engine::StillLive(const Component* c) const {
    return !c->dead_ && c->enabled_ && c->node_ && c->node_->activeInHierarchy();
}

void Engine::CollectLive(std::vector<Component*>& out, bool forUpdate) {
    out.clear();
    Scene::Visit(scene_->root(), [&](Node& n) {
        if (!n.activeSelf() || n.destroyed()) return false;
        // Most of a scene is pictures and texts, which want no frame calls: only the
        // subtrees that hold a component that does are walked.
        if (forUpdate && n.frameCount_ == 0) return false;
        for (auto& c : n.components())
            if (c->enabled_ && !c->dead_ && (!forUpdate || c->counted_)) out.push_back(c.get());
        return true;
    });
}

void Engine::DispatchAppEvent(AppEvent e) {
    CollectLive(eventList_, false);
    // Handlers may change the scene (or deliver nested events): work on a copy.
    std::vector<Component*> list = eventList_;
    for (Component* c : list) {
        // Rare enough to ask every time: a handler may hide any node, including those the
        // frame list does not follow.
        if (!StillLive(c)) continue;
        switch (e) {
            case AppEvent::FocusGained:
                c->OnApplicationFocus(true);
                break;
            case AppEvent::FocusLost:
                c->OnApplicationFocus(false);
                break;
            case AppEvent::Paused:
                c->OnApplicationPause(true);
                break;
            case AppEvent::Resumed:
                c->OnApplicationPause(false);
                break;
            case AppEvent::Quit:
                c->OnApplicationQuit();
                break;
        }
    }
    if (e == AppEvent::Quit) quit_ = true;
}

void Engine::UpdateComponents() {
    Scene& s = *scene_;
    if (updateListVersion_ != s.structureVersion() || updateListStale_) {
        CollectLive(updateList_, true);
        updateListVersion_ = s.structureVersion();
        updateListStale_ = false;
    }
    const uint64_t version = updateListVersion_;
    const float dt = time_.deltaTime;
    // Index loop over a list that only a rebuild (next frame) changes.
    for (size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (s.structureVersion() != version && !StillLive(c)) continue;
        if (!c->started_) {
            c->started_ = true;
            c->Start();
            if (s.structureVersion() != version && !StillLive(c)) continue;
        }
        c->Update(dt);
        if (c->noUpdate_ && c->counted_) {
            // It has no Update: the next frame's list goes without it. Not a change of
            // structure, which would make the rest of this frame check every component.
            Node::Uncount(c, false);
            updateListStale_ = true;
        }
    }
}

void Engine::BeginPress(Vec2 world) {
    PointerTarget& p = *pointer_;
    const Hit h = HitTestScene(*scene_, world);
    p = PointerTarget{};
    p.active = true;
    p.overUI = h.node != nullptr;
    p.pressX = p.lastX = world.x;
    if (h.node) {
        p.button = h.interactable ? NearestWith<Button>(h.node) : nullptr;
        p.scroll = NearestWith<ScrollView>(h.node);
    }
}

void Engine::TrackDrag(Vec2 world) {
    PointerTarget& p = *pointer_;
    if (!p.scroll) return;
    ScrollView* sv = Usable(p.scroll) ? EnabledOn<ScrollView>(p.scroll) : nullptr;
    if (!sv) {
        p.scroll = nullptr;
        p.dragging = false;
        return;
    }
    if (!p.dragging) {
        if (!(std::fabs(world.x - p.pressX) > kDragThreshold)) return;
        p.dragging = true;
        p.button = nullptr;  // a drag is no click
        sv->BeginDrag();
        p.lastX = p.pressX;
    }
    const float dx = world.x - p.lastX;
    p.lastX = world.x;
    if (dx != 0) sv->Drag(dx);
}

void Engine::FinishPress(Vec2 world, bool allowClick) {
    PointerTarget& p = *pointer_;
    // A swipe that crossed the threshold and ended within one frame is still a drag.
    if (allowClick) TrackDrag(world);
    if (p.dragging) {
        if (ScrollView* sv = Usable(p.scroll) ? EnabledOn<ScrollView>(p.scroll) : nullptr)
            sv->EndDrag();
    } else if (allowClick && Usable(p.button)) {
        const Hit h = HitTestScene(*scene_, world);
        Node* over = h.node && h.interactable ? NearestWith<Button>(h.node) : nullptr;
        if (over == p.button) {
            if (Button* b = EnabledOn<Button>(over); b && b->interactable()) {
                p.active = false;
                p.button = p.scroll = nullptr;
                input_.ConsumePointer();
                b->Click();
            }
        }
    }
    p.active = false;
    p.dragging = false;
    p.button = p.scroll = nullptr;
}

void Engine::DispatchPointer() {
    const bool pressed = input_.pressed(), released = input_.released();
    if (!pressed && !released && !input_.held()) return;
    const Vec2 world = scene_->ScreenToWorld(input_.screenPosition());
    const bool downNow = input_.fingers_ != 0;
    PointerTarget& p = *pointer_;
    if (pressed) {
        // An earlier press that ended in this frame (its Up came before this Down), or
        // one whose Up never came.
        if (p.active) FinishPress(world, released);
        BeginPress(world);
        if (released && !downNow) FinishPress(world, true);
    } else if (released) {
        if (p.active) FinishPress(world, true);
    } else if (p.active) {
        TrackDrag(world);
    }
}

void Engine::RunCaptures() {
    if (captures_.empty()) return;
    std::vector<Capture> batch;
    batch.swap(captures_);  // captures asked for by a callback wait for the next frame
    for (auto& c : batch) {
        std::filesystem::path rel;
        std::filesystem::path file;
        bool ok = false;
        const std::filesystem::path dir = platform_->WritableDir();
        if (!SafeCaptureName(c.file, rel)) {
            log::Error("CaptureScreenshot: refused file name '" + c.file + "'");
        } else if (dir.empty()) {
            log::Error("CaptureScreenshot: the platform has no writable folder");
        } else {
            file = dir / rel;
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            if (ec) log::Error("CaptureScreenshot: cannot create " + file.parent_path().string());
            ok = !ec && backend_->Capture(file);
            if (!ok) log::Warn("CaptureScreenshot: nothing written to " + file.string());
        }
        if (c.done) c.done(ok, file);
    }
}

void Engine::Step(float dt) {
    if (stepping_) {
        log::Error("Engine::Step called from inside a frame; ignored");
        return;
    }
    stepping_ = true;
    if (backend_->headless()) {
        if (!(dt >= 0) || !std::isfinite(dt)) dt = 1.0f / float(targetFps_);
    } else {
        const double now = backend_->Now();
        if (!(dt >= 0) || !std::isfinite(dt)) {
            // A window in the background (minimised, hidden) stands still, as an app on a
            // phone does: its frames still run and deliver events, but no game time passes.
            dt = inBackground_ ? 0.f
                 : lastFrameStart_ < 0
                     ? 1.0f / float(targetFps_)
                     : float(std::clamp(now - lastFrameStart_, 0.0, kMaxFrameSeconds));
        }
        lastFrameStart_ = now;
    }
    time_.deltaTime = dt;
    time_.time += dt;
    ++time_.frameCount;

    // 1. input and app events
    appEvents_.clear();
    backend_->Poll(input_, appEvents_);
    appEvents_.insert(appEvents_.end(), posted_.begin(), posted_.end());
    posted_.clear();
    input_.BeginFrame();
    if (!appEvents_.empty()) {
        std::vector<AppEvent> events;
        events.swap(appEvents_);
        for (AppEvent e : events) {
            if (e == AppEvent::Paused) inBackground_ = true;
            if (e == AppEvent::Resumed) inBackground_ = false;
            DispatchAppEvent(e);
        }
    }
    // 2. clicks and drags, then the keys of the focus
    DispatchPointer();
    focus_->Step(input_);
    // 3.-5.
    UpdateComponents();
    tweens_->Step(dt);
    // Results of background work (bundle loads) land before the routines that wait on them.
    MainThreadQueue::Main().Drain();
    routines_->StepFrame();
    // 6. drawing
    const uint64_t revision = scene_->revision();
    const bool changed = revision != drawnRevision_;
    backend_->Render(*scene_, changed);
    if (changed) ++changedFrames_;
    drawnRevision_ = revision;
    // 7. end of frame
    routines_->StepEndOfFrame();
    RunCaptures();
    // 8. deferred destroys; the pointer forgets nodes that are about to be freed
    PointerTarget& p = *pointer_;
    if (p.button && p.button->destroyed()) p.button = nullptr;
    if (p.scroll && p.scroll->destroyed()) {
        p.scroll = nullptr;
        p.dragging = false;
    }
    focus_->ForgetDestroyed();
    scene_->FlushDestroyed();
    // 9. save point
    prefs_->Commit();
    stepping_ = false;
}

void Engine::Run(const std::function<bool()>& keepGoing) {
    double next = backend_->Now();
    while (!quit_) {
        if (keepGoing && !keepGoing()) break;
        Step();
        if (quit_) break;
        next += 1.0 / double(targetFps_);
        const double now = backend_->Now();
        if (now - next > kMaxLag) next = now;
        backend_->WaitUntil(next);
    }
}

}  // namespace eng
