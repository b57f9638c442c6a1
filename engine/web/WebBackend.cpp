/*
 * Connects the engine's frames to the browser page: queued page events become pointer input and
 * app events, and a scene goes to the drawer only when something changed or a whole redraw is due.
 * Poll maps pointer positions through the drawer's letterbox, which Render sets when it draws, so
 * a press is read against the last frame drawn. Two milestones are reported to the page, each
 * once.
 */
#include "engine/web/WebBackend.h"

#include <emscripten.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/web/WebCalls.h"

namespace eng::web {
namespace {

// Event kinds as library.js queues them.
enum : int {
    kDown = 0,
    kMove = 1,
    kUp = 2,
    kFocusGained = 10,
    kFocusLost = 11,
    kPaused = 12,
    kResumed = 13,
    kQuit = 14,
};

}  // namespace

void WebAudio::Play(const std::string& clip, float volume) {
    // The negated test also silences a NaN volume, which a plain `volume <= 0` would let through.
    if (!(volume > 0)) return;
    Engine* engine = Engine::CurrentOrNull();
    const auto file = engine ? engine->resources().Resolve(clip, {".wav", ".ogg"}) : std::nullopt;
    if (!file) {
        log::Warn("sound " + clip + " not found");
        return;
    }
    plk_audio_play(file->c_str(), std::min(volume, 1.0f));
}

void WebAudio::StopAll() {
    plk_audio_stop_all();
}

WebBackend::WebBackend() {
    plk_init();
}

double WebBackend::Now() {
    return emscripten_get_now() / 1000.0;
}

void WebBackend::Poll(Input& input, std::vector<AppEvent>& events) {
    // Room for 64 events of three floats each: kind, x, y. The loop asks again until a call
    // returns none, so a longer queue is still emptied within one Poll.
    events_.resize(3 * 64);
    int n;
    while ((n = plk_take_events(events_.data(), 64)) > 0) {
        for (int i = 0; i < n; ++i) {
            const int kind = static_cast<int>(events_[3 * i]);
            const float x = events_[3 * i + 1], y = events_[3 * i + 2];
            switch (kind) {
                case kDown:
                case kMove:
                case kUp: {
                    const Vec2 p = drawer_.letterbox().ToDesign(x, y);
                    const auto k = kind == kDown   ? PointerEvent::Kind::Down
                                   : kind == kMove ? PointerEvent::Kind::Move
                                                   : PointerEvent::Kind::Up;
                    input.Queue({k, p});
                    break;
                }
                case kFocusGained:
                    events.push_back(AppEvent::FocusGained);
                    break;
                case kFocusLost:
                    events.push_back(AppEvent::FocusLost);
                    break;
                case kPaused:
                    events.push_back(AppEvent::Paused);
                    break;
                case kResumed:
                    events.push_back(AppEvent::Resumed);
                    break;
                case kQuit:
                    events.push_back(AppEvent::Quit);
                    break;
                default:
                    break;
            }
        }
    }
}

void WebBackend::Render(Scene& scene, bool changed) {
    // A change in a frame run undrawn is still to be drawn.
    changedSinceDrawn_ = changedSinceDrawn_ || changed;
    // Returning here leaves the change flag set and a redraw request untaken, so both are still
    // there for the next drawn frame.
    if (!drawing_) return;
    const int packed = plk_canvas_size();
    // Both sizes come in one int: 800x600 arrives as 800 * 65536 + 600 = 52429400.
    const int w = packed / 65536, h = packed % 65536;
    // The call stands left of the || so that a waiting request is taken even on the first frame,
    // which is whole anyway.
    const bool whole = plk_take_redraw() != 0 || !drewFirst_;
    if (!changedSinceDrawn_ && !whole) return;
    changedSinceDrawn_ = false;
    if (drawer_.Draw(scene, w, h, whole)) ++drawn_;
    if (!drewFirst_) {
        drewFirst_ = true;
        plk_milestone(1);
    }
    // The first frame drawn with its pictures: one drawn after they have all decoded.
    if (!complete_ && WebDrawer::picturesAsked() > 0 && plk_pending_pictures() == 0) {
        // picturesAsked keeps a scene that has not asked for a picture yet from passing as
        // complete.
        complete_ = true;
        plk_milestone(2);
    }
}

bool WebBackend::Capture(const std::filesystem::path& file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return plk_capture(file.c_str()) != 0;
}

}  // namespace eng::web
