#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Log.h"

namespace eng {

void Routine::promise_type::unhandled_exception() {
    // The routine ends (final suspend follows); the game carries on without it.
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        log::Error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

struct RoutineRunner::Entry {
    RoutineId id = 0;
    const void* owner = nullptr;
    Routine::Handle h{};
    uint64_t frame = 0;    // first sequence step allowed to resume it
    double wakeTime = 0;   // for WaitSeconds
    bool running = false;  // inside resume() right now
    bool stopped = false;
};

namespace {

// Engine time is a sum of float frame steps; a wait of exactly N frames must not slip to
// N + 1 because the sum came out a hair short.
constexpr double kTimeEpsilon = 1e-6;

Routine AfterRoutine(float seconds, std::function<void()> f) {
    co_await WaitSeconds{seconds};
    if (f) f();
}

template <class V>
void Compact(V& list) {
    list.erase(
        std::remove_if(list.begin(), list.end(), [](const auto& e) { return !e || e->stopped; }),
        list.end());
}

}  // namespace

// The clock is not read here: the engine may hand it over before it is initialised.
RoutineRunner::RoutineRunner(const double* clock) : clock_(clock) {}

RoutineRunner::~RoutineRunner() {
    StopEverything();
}

RoutineId RoutineRunner::Start(Routine r, const void* owner) {
    Routine::Handle h = r.release();
    if (!h) return 0;
    auto e = std::make_unique<Entry>();
    e->id = ++next_;
    e->owner = owner;
    e->h = h;
    RoutineId id = e->id;
    ResumeAndFile(std::move(e));
    return running(id) ? id : 0;
}

RoutineId RoutineRunner::After(float seconds, std::function<void()> f, const void* owner) {
    return Start(AfterRoutine(seconds, std::move(f)), owner);
}

void RoutineRunner::ResumeAndFile(std::unique_ptr<Entry> e) {
    e->running = true;
    resuming_.push_back(e.get());
    e->h.resume();
    resuming_.pop_back();
    e->running = false;

    if (e->stopped || e->h.done()) {
        e->h.destroy();
        return;
    }
    auto& p = e->h.promise();
    e->frame = FilingFrame() + 1;
    switch (p.wake) {
        case Routine::Wake::Seconds: {
            float s = p.waitSeconds;
            if (!(s > 0)) s = 0;
            e->wakeTime = Now() + s;
            waiting_.push_back(std::move(e));
            break;
        }
        case Routine::Wake::EndOfFrame:
            endOfFrame_.push_back(std::move(e));
            break;
        case Routine::Wake::Now:
        case Routine::Wake::NextFrame:
            e->wakeTime = 0;
            waiting_.push_back(std::move(e));
            break;
    }
}

RoutineRunner::Entry* RoutineRunner::Find(RoutineId id) const {
    if (id == 0) return nullptr;
    for (auto* list : {&waiting_, &endOfFrame_, &endBatch_})
        for (auto& e : *list)
            if (e && e->id == id && !e->stopped) return e.get();
    for (Entry* e : resuming_)
        if (e->id == id && !e->stopped) return e;
    return nullptr;
}

void RoutineRunner::StopEntry(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    holes_ = true;
    // A running frame cannot be destroyed under its own feet; ResumeAndFile does it once
    // the routine reaches its next wait.
    if (e.running) return;
    auto h = e.h;
    e.h = {};
    // Destroying runs the routine's local destructors, which may start or stop routines;
    // the entry stays in its list (marked) until the next compaction, so that is safe.
    if (h) h.destroy();
}

bool RoutineRunner::Stop(RoutineId id) {
    Entry* e = Find(id);
    if (!e) return false;
    StopEntry(*e);
    return true;
}

int RoutineRunner::StopAll(const void* owner) {
    if (!owner) return 0;
    int n = 0;
    for (auto* list : {&waiting_, &endOfFrame_, &endBatch_})
        for (size_t i = 0; i < list->size(); ++i) {
            Entry* e = (*list)[i].get();
            if (e && !e->stopped && e->owner == owner) {
                StopEntry(*e);
                ++n;
            }
        }
    for (size_t i = 0; i < resuming_.size(); ++i) {
        Entry* e = resuming_[i];
        if (!e->stopped && e->owner == owner) {
            StopEntry(*e);
            ++n;
        }
    }
    return n;
}

void RoutineRunner::StopEverything() {
    for (auto* list : {&waiting_, &endOfFrame_, &endBatch_})
        for (size_t i = 0; i < list->size(); ++i)
            if (Entry* e = (*list)[i].get()) StopEntry(*e);
    for (Entry* e : resuming_) StopEntry(*e);
    if (depth_ == 0) {
        // Destroying frames above may have filed nothing new (stopped routines never
        // resume), but local destructors could have started routines: stop those too.
        bool again = false;
        for (auto* list : {&waiting_, &endOfFrame_})
            for (auto& e : *list)
                if (e && !e->stopped) again = true;
        Compact(waiting_);
        Compact(endOfFrame_);
        if (again) StopEverything();
    }
}

bool RoutineRunner::running(RoutineId id) const {
    return Find(id) != nullptr;
}

size_t RoutineRunner::count() const {
    size_t n = 0;
    for (auto* list : {&waiting_, &endOfFrame_, &endBatch_})
        for (auto& e : *list)
            if (e && !e->stopped) ++n;
    for (Entry* e : resuming_)
        if (!e->stopped) ++n;
    return n;
}

void RoutineRunner::StepFrame() {
    ++frames_;
    stepClock_ = Now();
    ++depth_;
    const double now = Now();
    // Only entries filed before this step; those filed while it runs wait for a later frame
    // (their frame stamp says so too).
    const size_t n = waiting_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry* e = waiting_[i].get();
        if (!e || e->stopped || e->frame > frames_) continue;
        if (e->h.promise().wake == Routine::Wake::Seconds && now + kTimeEpsilon < e->wakeTime)
            continue;
        holes_ = true;
        ResumeAndFile(std::move(waiting_[i]));
    }
    --depth_;
    if (depth_ == 0 && holes_) {
        Compact(waiting_);
        holes_ = false;
    }
}

void RoutineRunner::StepEndOfFrame() {
    // Most frames nothing waits for their end.
    if (endOfFrame_.empty()) return;
    ++depth_;
    // Waits filed while this runs go to the fresh list: the next frame's end.
    endBatch_.swap(endOfFrame_);
    for (size_t i = 0; i < endBatch_.size(); ++i) {
        Entry* e = endBatch_[i].get();
        if (!e || e->stopped) continue;
        ResumeAndFile(std::move(endBatch_[i]));
    }
    endBatch_.clear();
    --depth_;
    if (depth_ == 0) Compact(endOfFrame_);
}

}  // namespace eng
