#pragma once
// Timed sequences as C++20 coroutines: "wait, then go on".
//
//   eng::Routine GameManager::Loading() {
//       co_await eng::WaitSeconds{3};
//       ShowHome();
//   }
//   eng::Current().routines().Start(Loading(), this);
//
// A routine runs at once up to its first wait. WaitSeconds resumes it in the sequence step
// of the first later frame at which that much engine time has passed since the wait began
// (WaitSeconds{0} is the next frame); WaitFrame in the next frame's sequence step;
// WaitEndOfFrame at the end of the current frame (after drawing), or of the next frame when
// awaited during the end-of-frame step itself. A routine that throws is logged and ends.
//
// Write routines as member functions or free functions taking their inputs by value: a
// coroutine made from a temporary lambda with captures outlives its captures.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Compat.h"

namespace eng {

struct WaitSeconds {
    float seconds;
};
struct WaitFrame {};
struct WaitEndOfFrame {};

class Routine {
public:
    struct promise_type;
    using Handle = compat::coro::coroutine_handle<promise_type>;

    enum class Wake { Now, Seconds, NextFrame, EndOfFrame };
    struct promise_type {
        Wake wake = Wake::Now;
        double wakeTime = 0;  // engine time to resume at, for Seconds
        float waitSeconds = 0;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        compat::coro::suspend_always initial_suspend() noexcept { return {}; }
        compat::coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        compat::coro::suspend_always await_transform(WaitSeconds w) {
            wake = Wake::Seconds;
            waitSeconds = w.seconds;
            return {};
        }
        compat::coro::suspend_always await_transform(WaitFrame) {
            wake = Wake::NextFrame;
            return {};
        }
        compat::coro::suspend_always await_transform(WaitEndOfFrame) {
            wake = Wake::EndOfFrame;
            return {};
        }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle release() {
        auto h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_{};
};

using RoutineId = uint64_t;

class RoutineRunner {
public:
    // `clock`: the engine time, read at every wait and step (may be null: time stays 0).
    explicit RoutineRunner(const double* clock);
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Runs the routine up to its first wait and keeps it for later frames. `owner` lets all
    // routines of an object be stopped together. Returns 0 if it finished at once.
    RoutineId Start(Routine r, const void* owner = nullptr);
    // Calls `f` after `seconds` of engine time (0: in the next sequence step).
    RoutineId After(float seconds, std::function<void()> f, const void* owner = nullptr);
    // Stopping destroys the routine's frame. A routine that is running right now (one that
    // stops itself, or the one that started the caller) ends at its next wait instead.
    bool Stop(RoutineId id);
    // Stops every routine of `owner`; routines started without an owner are not matched.
    int StopAll(const void* owner);
    void StopEverything();
    bool running(RoutineId id) const;
    size_t count() const;

    // Frame steps, called by the engine.
    void StepFrame();       // resumes routines whose time or frame has come
    void StepEndOfFrame();  // resumes routines waiting for the end of the frame

private:
    struct Entry;
    void ResumeAndFile(std::unique_ptr<Entry> e);
    Entry* Find(RoutineId id) const;
    void StopEntry(Entry& e);
    // The frame a wait filed now belongs to. The engine clock moves at the start of a frame:
    // if it has moved since the last sequence step we are early in a new frame (its updates),
    // otherwise still in the frame of that step (drawing, end of frame, between frames).
    // (So in a frame stepped with dt = 0, a wait filed by the updates counts from the frame
    // before and WaitFrame resumes in that same frame's step.)
    uint64_t FilingFrame() const { return Now() > stepClock_ ? frames_ + 1 : frames_; }
    double Now() const { return clock_ ? *clock_ : 0; }

    const double* clock_;
    RoutineId next_ = 0;
    uint64_t frames_ = 0;   // sequence steps run so far
    double stepClock_ = 0;  // the clock at the last sequence step (it starts at 0)
    int depth_ = 0;         // nesting of steps; lists are compacted only at depth 0
    // Entries may be null (taken out to resume) or stopped until the next compaction.
    std::vector<std::unique_ptr<Entry>> waiting_;
    // Whether an entry has been taken out or stopped since waiting_ was last compacted: most
    // frames resume nothing, and their step need not walk the list again.
    bool holes_ = false;
    std::vector<std::unique_ptr<Entry>> endOfFrame_;
    std::vector<std::unique_ptr<Entry>> endBatch_;  // the end-of-frame list being resumed
    std::vector<Entry*> resuming_;                  // routines running right now, innermost last
};

}  // namespace eng
