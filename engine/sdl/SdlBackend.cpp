#include "engine/sdl/SdlBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/sdl/AtomPrefetch.h"
#include "engine/sdl/Desktop.h"
#include "engine/sdl/Gamepads.h"
#include "engine/sdl/LateLibrary.h"
#include "engine/sdl/PngFile.h"
#include "engine/sdl/PresentSync.h"
#include "engine/sdl/SceneDrawer.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/ServerPages.h"
#include "engine/sdl/WindowPlace.h"
// Last: Xlib's macros (None, Bool, Success, ...) must not reach the headers above.
#include <SDL2/SDL_syswm.h>
#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xatom.h>
#endif

namespace eng::sdl {

namespace {

// OpenGL done on the processor (Mesa's llvmpipe, as on a virtual display or a machine
// without a graphics driver) costs about ten times SDL's own software renderer per frame.
bool IsSoftwareOpenGl(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!name) return false;
    const std::string s(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (s.find(soft) != std::string::npos) return true;
    return false;
}

bool HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec);
#else
    return true;
#endif
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
    // A renderer asked for through SDL_RENDER_DRIVER is taken as it is.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool userChose = chosen && *chosen;
    SDL_Renderer* r = nullptr;
    if (userChose || HasGpuDevice()) {
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (r && !userChose && IsSoftwareOpenGl(r)) {
            log::Info("OpenGL runs in software here; drawing with SDL's software renderer");
            SDL_DestroyRenderer(r);
            r = nullptr;
        } else if (!r) {
            log::Warn(std::string("no accelerated renderer (") + SDL_GetError() + ")");
        }
    }
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0) log::Info(std::string("renderer: ") + info.name);
    return r;
}

// Whether a session bus listens where libdbus looks when no address is given: the user's
// runtime folder.
bool SessionBusAtUsualPlace() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    const std::string socket = std::string(runtime) + "/bus";
    return stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// Starts SDL's video. On X11 that opens an input method, and libX11's own one parses the
// locale's whole compose table (half a megabyte of text, a fifth of the work before the
// first frame). The game takes no text input (it is switched off once the window is
// open), so for that moment libX11 is pointed at an empty table; the environment is put
// back afterwards, so programs started from the game (a browser) get the player's.
//
// SDL also connects to the session's message bus as it starts. Where there is no session bus
// (no address in the environment, none at the usual place: a virtual display, a remote
// session), libdbus would fork and exec dbus-launch to start one for the display, which
// takes milliseconds with the early pictures' threads running (and, where dbus-launch is
// installed, leaves a bus daemon behind): SDL is told there is none, as it would find.
//
// The atoms SDL asks the X server for one at a time come in one round trip with the display.
bool StartVideo() {
    struct Setting {
        const char* name;
        bool set = false;
        std::string saved;
    };
    Setting compose{"XCOMPOSEFILE", false, {}}, bus{"DBUS_SESSION_BUS_ADDRESS", false, {}};
    auto put = [](Setting& s, const char* value) {
        if (const char* old = std::getenv(s.name)) {
            s.set = true;
            s.saved = old;
        }
        setenv(s.name, value, 1);
    };
    auto restore = [](const Setting& s) {
        if (s.set)
            setenv(s.name, s.saved.c_str(), 1);
        else
            unsetenv(s.name);
    };
    put(compose, "/dev/null");
    const bool noBus = !std::getenv(bus.name) && !SessionBusAtUsualPlace();
    if (noBus) put(bus, "disabled:");
    PrefetchAtomsOnNextDisplay(true);
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    PrefetchAtomsOnNextDisplay(false);
    restore(compose);
    if (noBus) restore(bus);
    return ok;
}

// A window's pictures, prepared copies and rendered texts are buffers of hundreds of
// kilobytes to megabytes, made and freed as screens come and go. glibc serves such a
// buffer from the heap once a bigger one has been freed (its threshold follows the biggest
// buffer freed), and a heap only shrinks from its top: a released picture would leave its
// pages in the process. A fixed threshold keeps every big buffer a mapping of its own,
// returned to the system the moment it is freed.
void KeepBigBuffersApart() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// Backs `bytes` of memory from `start` with pages of their own, writable, without changing
// what they hold: the page faults a first write would take, taken all at once.
void BackPages(void* start, size_t bytes) {
    const auto page = static_cast<uintptr_t>(std::max(4096L, sysconf(_SC_PAGESIZE)));
    const uintptr_t from = reinterpret_cast<uintptr_t>(start) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(start) + bytes;
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14
#endif
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE) == 0) return;
    // An older kernel: a write of what is there, a page at a time. Nothing else touches
    // these pixels before the thread doing this is joined.
    for (uintptr_t p = std::max(from, reinterpret_cast<uintptr_t>(start)); p < to;
         p = (p & ~(page - 1)) + page) {
        volatile unsigned char* b = reinterpret_cast<unsigned char*>(p);
        *b = *b;
    }
}

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Create(const WindowOptions& options) {
    StartupMark("window module loaded");
    KeepBigBuffersApart();
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    // The pictures the last start's first frame showed are decoded while the display starts
    // and the game is built.
    if (!options.dataDir.empty()) {
        b->early_ = std::make_unique<EarlyPictures>();
        b->early_->Start(options.dataDir / "first-pictures.txt");
        b->decodedAhead_ = b->early_->started();
    }
    // A click that focuses the window also counts as a click in the game.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Keep the desktop compositor running: this is a puzzle game, not a shooter.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // When drawing falls back to SDL's software renderer, show its frames directly instead
    // of through an OpenGL texture: a software OpenGL (Mesa's llvmpipe) costs some 80 MB.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!StartVideo()) {
        log::Error(std::string("cannot start the display: ") + SDL_GetError());
        return nullptr;
    }
    b->videoStarted_ = true;
    StartupMark("display started");
    b->counterStart_ = SDL_GetPerformanceCounter();
    b->counterPeriod_ = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());

    // Where the player left the window, if that is still on a screen; else centred, at a
    // size that fits the screen.
    b->placeFile_ = options.placeFile;
    // SDL's dummy and offscreen drivers have no screen to fit or to remember a place on.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const bool screen = driver != "dummy" && driver != "offscreen";
    if (b->placeFile_.empty() && !options.dataDir.empty() && screen)
        b->placeFile_ = options.dataDir / "window.txt";
    std::vector<ScreenArea> screens;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) screens.push_back({r.x, r.y, r.w, r.h});
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    int w = std::max(options.width, 1), h = std::max(options.height, 1);
    bool fullscreen = false;
    std::optional<WindowPlace> kept;
    if (!options.sizeGiven && !b->placeFile_.empty()) kept = ReadWindowPlace(b->placeFile_);
    if (kept && ReachableOn(*kept, screens.data(), static_cast<int>(screens.size()))) {
        x = kept->x;
        y = kept->y;
        w = std::max(kept->width, options.minWidth);
        h = std::max(kept->height, options.minHeight);
        fullscreen = kept->fullscreen;
    } else if (!options.sizeGiven && screen && !screens.empty()) {
        FitToScreen(w, h, screens[0], options.minWidth, options.minHeight);
    }
    b->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!b->window_) {
        log::Error(std::string("cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(b->window_, options.minWidth, options.minHeight);
    b->NotePlace();
    if (fullscreen && SDL_SetWindowFullscreen(b->window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log::Warn(std::string("full screen: ") + SDL_GetError());
    b->renderer_ = CreateRenderer(b->window_);
    if (!b->renderer_) {
        log::Error(std::string("cannot draw into the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_StopTextInput();  // no input method popups over the board
    b->drawer_ = std::make_unique<SceneDrawer>(
        b->renderer_,
        options.dataDir.empty() ? std::filesystem::path() : options.dataDir / "text-font.txt");
    b->drawer_->SetEarlyPictures(b->early_.get());
    b->windowSurface_ = b->drawer_->software();
    b->BackPixelsAhead();
    if (b->early_ && b->windowSurface_) b->early_->MakeTexturesAhead(b->renderer_);
    // For weighing memory against drawing time: the prepared copies' budget in MiB.
    if (const char* mib = std::getenv("PLINKORO_CACHE_MIB"))
        b->drawer_->SetCacheBudget(int64_t{std::clamp(std::atoi(mib), 0, 1024)} << 20);
    StartupMark("window open");
    b->audio_ = std::make_unique<SdlAudio>();
    return b;
}

void SdlBackend::BackPixelsAhead() {
    SDL_Surface* s = windowSurface_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || !s->pixels || s->pitch <= 0 || s->h <= 0) return;
    void* pixels = s->pixels;
    const size_t bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h);
    try {
        backing_ = std::thread([pixels, bytes] { BackPages(pixels, bytes); });
    } catch (const std::system_error&) {
        // No thread to be had: the first frame takes the faults as it draws.
    }
    WarmWindowPixelsInServer(window_, s);
}

void SdlBackend::WaitForPixels() {
    if (backing_.joinable()) backing_.join();
    if (early_) early_->WaitForTextures();
}

void SdlBackend::FinishStartup() {
    if (startupFinished_) return;
    startupFinished_ = true;
    if (early_) {
        drawer_->SetEarlyPictures(nullptr);
        // Noted only from a first frame that was shown: a rumble may come sooner.
        if (!early_->Finish(presented_ > 0))
            log::Warn("cannot note the first frame's pictures in the data folder");
        early_.reset();
    }
    // Nothing the first frame shows needs sound, rumble or fontconfig: they start once it
    // is on screen (sound sooner if a cue asks for it).
    audio_->Open();
    drawer_->texts().FinishStartup();
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) {
        hapticStarted_ = true;
        if (SDL_NumHaptics() > 0) {
            SDL_Haptic* h = SDL_HapticOpen(0);
            if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
                haptic_ = h;
                log::Info(std::string("rumble: ") + SDL_HapticName(0));
            } else if (h) {
                SDL_HapticClose(h);
            }
        }
    }
    // Pads plugged in already are reported as plugged in at the next poll.
    pads_ = std::make_unique<Gamepads>();
    if (!pads_->Start()) pads_.reset();
    StartupMark("sound, rumble and gamepads started");
}

int SdlBackend::gamepadCount() const {
    return pads_ ? pads_->count() : 0;
}

void SdlBackend::NotePlace() {
    // Only a normal window's place is kept: full screen, maximised and minimised are states
    // the window comes back out of to this place.
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    SDL_GetWindowPosition(window_, &placeX_, &placeY_);
    SDL_GetWindowSize(window_, &placeW_, &placeH_);
    // The position asked for when the window is made is where its frame goes; the one read
    // back is inside the frame. Kept as the frame's, a window does not creep down by a title
    // bar on every start.
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr) == 0) {
        placeX_ -= left;
        placeY_ -= top;
    }
}

SdlBackend::~SdlBackend() {
    if (window_ && !placeFile_.empty()) {
        NotePlace();
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        if (placeW_ > 0 && placeH_ > 0 &&
            !WriteWindowPlace(placeFile_, {placeX_, placeY_, placeW_, placeH_, full}))
            log::Warn("cannot keep the window's place in " + placeFile_.string());
    }
    WaitForPixels();
    early_.reset();
    drawer_.reset();  // textures and fonts first, while the renderer is there
    audio_.reset();
    pads_.reset();
    if (haptic_) SDL_HapticClose(haptic_);
    if (hapticStarted_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    // The last one out also frees SDL's own globals (its D-Bus connection among them).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

double SdlBackend::Now() {
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) * counterPeriod_;
}

AudioDevice& SdlBackend::audio() {
    return *audio_;
}

Vec2 SdlBackend::WindowToDesign(float x, float y) const {
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ww <= 0 || wh <= 0) return {};
    // Window points to output pixels (they differ on high-density screens), then undo the
    // letterbox. Points over the bars stick to the canvas edge.
    const Letterbox lb = Letterbox::Fit(design_, ow, oh);
    const Vec2 p = lb.ToDesign(x * ow / ww, y * oh / wh);
    return {std::clamp(p.x, 0.0f, design_.x), std::clamp(p.y, 0.0f, design_.y)};
}

int SdlBackend::FingerIndex(int64_t fingerId, bool down) {
    if (auto it = fingers_.find(fingerId); it != fingers_.end()) return it->second;
    if (!down) return -1;
    // The lowest free number: the first finger on the glass is always 0.
    int index = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(),
                       [index](const auto& f) { return f.second == index; }))
        ++index;
    fingers_[fingerId] = index;
    return index;
}

void SdlBackend::HandleEvent(const SDL_Event& e, Input& input, std::vector<AppEvent>& events) {
    using Kind = PointerEvent::Kind;
    switch (e.type) {
        case SDL_QUIT:
            events.push_back(AppEvent::Quit);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            events.push_back(AppEvent::Paused);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            events.push_back(AppEvent::Resumed);
            needRedraw_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    events.push_back(AppEvent::FocusGained);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    events.push_back(AppEvent::FocusLost);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (!minimised_) events.push_back(AppEvent::Paused);
                    minimised_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    if (minimised_) events.push_back(AppEvent::Resumed);
                    minimised_ = false;
                    needRedraw_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    needRedraw_ = true;
                    NotePlace();
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    NotePlace();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                ToggleFullscreen();
            } else if (e.type == SDL_KEYUP && e.key.keysym.sym == SDLK_TAB) {
                // Shift may have been let go first: both Tabs are up.
                input.QueueKey({Key::Tab, false});
                input.QueueKey({Key::BackTab, false});
            } else if (auto k = KeyFromSdl(e.key.keysym.sym, e.key.keysym.mod, e.key.repeat)) {
                input.QueueKey({*k, e.type == SDL_KEYDOWN});
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            if (pads_) pads_->Handle(e, input);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouseDown_ = true;
            input.Queue(
                {Kind::Down,
                 WindowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                 0});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                !mouseDown_)
                break;
            mouseDown_ = false;
            input.Queue(
                {Kind::Up,
                 WindowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                 0});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input.Queue(
                {Kind::Move,
                 WindowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                 0});
            break;
        case SDL_MOUSEWHEEL: {
            const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
            input.QueueWheel(
                {sign * static_cast<float>(e.wheel.x), sign * static_cast<float>(e.wheel.y)});
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int index = FingerIndex(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (index < 0) break;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            const Vec2 p = WindowToDesign(e.tfinger.x * ww, e.tfinger.y * wh);
            const Kind kind = e.type == SDL_FINGERDOWN ? Kind::Down
                              : e.type == SDL_FINGERUP ? Kind::Up
                                                       : Kind::Move;
            input.Queue({kind, p, index});
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            break;
        }
        default:
            break;
    }
}

void SdlBackend::Poll(Input& input, std::vector<AppEvent>& events) {
    // SDL's events may reach the renderer (a resized window): the start's threads that use
    // it are done first.
    if (drawn_ == 0) WaitForPixels();
    PresentPending();
    if (presented_ > 0) FinishStartup();
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, input, events);
}

void SdlBackend::Render(Scene& scene, bool changed) {
    if (drawn_ == 0) StartupMark("first frame begun");
    WaitForPixels();
    lastScene_ = &scene;
    design_ = scene.designSize();
    if (!changed && !needRedraw_) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
        needRedraw_ = true;  // drawn when the window comes back
        return;
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return;
    FinishPresentWait();
    // The software renderer draws straight into the window's surface, which keeps the last
    // frame: only what changed is drawn and sent. Any other renderer's back buffer holds
    // nothing reliable after a present, and a window that was exposed or resized needs all.
    const bool keeps = windowSurface_ && !needRedraw_;
    // Asked every frame: a resized window has a new surface.
    drawer_->SetOutput(windowSurface_ ? SDL_GetWindowSurface(window_) : nullptr);
    std::vector<SDL_Rect> areas;
    if (!drawer_->DrawChanges(scene, ow, oh, keeps, areas)) {
        if (!needRedraw_) return;  // not one pixel would change
        drawer_->Draw(scene, ow, oh);
        areas.assign(1, SDL_Rect{0, 0, ow, oh});
    }
    needRedraw_ = false;
    if (drawn_ == 0) StartupMark("first frame drawn");
    if (pendingPresent_) {
        // Two frames drawn before one present (a capture in between): send both.
        areas_.insert(areas_.end(), areas.begin(), areas.end());
    } else {
        areas_ = std::move(areas);
    }
    pendingPresent_ = true;
    ++drawn_;
}

void SdlBackend::PresentPending() {
    if (!pendingPresent_) return;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const bool whole =
        areas_.empty() || (areas_.size() == 1 && areas_[0].w >= ow && areas_[0].h >= oh);
    // The window's pixels are sent without waiting for the server to have read them; the
    // next frame waits, if it must, before it draws into them (the first frame's present is
    // waited for, as the start's marks tell when it is on screen).
    DeferPresentWait(windowSurface_ && presented_ > 0);
    if (windowSurface_ && !whole) {
        // Only the changed parts go to the display.
        SDL_RenderFlush(renderer_);
        if (SDL_UpdateWindowSurfaceRects(window_, areas_.data(), static_cast<int>(areas_.size())) !=
            0)
            SDL_RenderPresent(renderer_);
    } else {
        SDL_RenderPresent(renderer_);
    }
    DeferPresentWait(false);
    areas_.clear();
    pendingPresent_ = false;
    ++presented_;
    if (firstPresent_ < 0) {
        firstPresent_ = Now();
        StartupMark("first frame on screen");
    } else if (presented_ <= 3) {
        // The frames right after: a game's first frame may be all black.
        StartupMark("frame " + std::to_string(presented_) + " on screen");
    }
}

bool SdlBackend::Capture(const std::filesystem::path& file) {
    WaitForPixels();
    FinishPresentWait();
    if (!lastScene_) return false;
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
    // The software renderer's window surface still holds the frame, and is written as it
    // stands, row by row: no copy of the screen is made.
    if (windowSurface_) {
        if (SDL_Surface* shown = SDL_GetWindowSurface(window_)) {
            if (!pendingPresent_ && needRedraw_) {
                drawer_->SetOutput(shown);
                drawer_->Draw(*lastScene_, ow, oh);
                areas_.assign(1, SDL_Rect{0, 0, ow, oh});
                pendingPresent_ = true;
            }
            std::string why;
            if (WriteOpaquePng(shown, file, why)) return true;
            log::Error("cannot write " + file.string() + ": " + why);
            return false;
        }
    }
    // After a present the back buffer holds nothing reliable: draw the same frame again.
    if (!pendingPresent_) {
        drawer_->Draw(*lastScene_, ow, oh);
        areas_.assign(1, SDL_Rect{0, 0, ow, oh});
        pendingPresent_ = true;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 24, SDL_PIXELFORMAT_RGB24);
    if (!s) return false;
    bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, s->pixels, s->pitch) == 0;
    if (!ok) log::Error(std::string("cannot read the screen: ") + SDL_GetError());
    std::string why;
    if (ok && !WritePng(s, file, why)) {
        log::Error("cannot write " + file.string() + ": " + why);
        ok = false;
    }
    SDL_FreeSurface(s);
    return ok;
}

void SdlBackend::WaitUntil(double deadline) {
    PresentPending();
    // The rest of the start-up takes the wait after the first frame.
    if (presented_ > 0) FinishStartup();
    // Sleep, never spin: a still screen must cost next to nothing. Waking up to a
    // millisecond early is fine at 30 frames a second.
    for (;;) {
        const double remaining = deadline - Now();
        if (remaining < 0.001) return;
        SDL_Delay(static_cast<Uint32>(remaining * 1000));
    }
}

bool SdlBackend::Rumble(float strength, int milliseconds) {
    FinishStartup();
    if (!haptic_) return false;
    return SDL_HapticRumblePlay(haptic_, std::clamp(strength, 0.0f, 1.0f),
                                static_cast<Uint32>(std::max(milliseconds, 1))) == 0;
}

namespace {

// False only on an X display that no window manager runs: there SDL's full screen asks a
// window manager that is not there, yet takes the desktop's size for the window's, and the
// frame comes out zoomed into a corner. Libxlib is SDL's own, looked up when asked.
bool WindowManagerRuns(SDL_Window* window) {
#ifdef SDL_VIDEO_DRIVER_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    struct {
        decltype(&XInternAtom) InternAtom = nullptr;
        decltype(&XDefaultRootWindow) RootOf = nullptr;
        decltype(&XGetWindowProperty) GetWindowProperty = nullptr;
        decltype(&XFree) Free = nullptr;
    } x;
    std::string error;
    if (!LoadLate("libX11.so.6",
                  {Late("XInternAtom", x.InternAtom), Late("XDefaultRootWindow", x.RootOf),
                   Late("XGetWindowProperty", x.GetWindowProperty), Late("XFree", x.Free)},
                  error))
        return true;
    Display* d = info.info.x11.display;
    // A window manager of our time names its check window on the root window.
    const Atom check = x.InternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int rc = x.GetWindowProperty(d, x.RootOf(d), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &items, &after, &data);
    if (data) x.Free(data);
    return rc == Success && type == XA_WINDOW && items == 1;
#else
    (void)window;
    return true;
#endif
}

// SDL takes the size it asked for as the window's at once and reports no change when the
// display's answer agrees, so its software renderer would go on drawing into the surface
// of the old size: it is told, as a window manager's resize would tell it.
void AnnounceSize(SDL_Window* window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(window);
    SDL_GetWindowSize(window, &e.window.data1, &e.window.data2);
    SDL_PushEvent(&e);
}

}  // namespace

void SdlBackend::ToggleFullscreen() {
    WaitForPixels();
    needRedraw_ = true;
    if (ownFullscreen_) {
        // Back to the window it was.
        ownFullscreen_ = false;
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
        AnnounceSize(window_);
        return;
    }
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full && !WindowManagerRuns(window_)) {
        // Nobody to ask: the window covers its display by itself. The drawing follows the
        // size the window really gets.
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) {
            log::Warn(std::string("full screen: ") + SDL_GetError());
            return;
        }
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        ownFullscreen_ = true;
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        AnnounceSize(window_);
        return;
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log::Warn(std::string("full screen: ") + SDL_GetError());
}

}  // namespace eng::sdl
