#pragma once
// Callbacks that worker threads hand back to the main thread. Workers Post from any thread;
// the engine drains the shared queue once per frame, in the timed-sequence step, right
// before the routines resume, so a routine waiting for a background job sees the result in
// the frame it arrives.
//
// Callbacks are posted with an owner. An owner that goes away first calls Cancel(owner) on
// the main thread: its callbacks that have not run yet are dropped, also those of the batch
// being drained right now.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

class MainThreadQueue {
public:
    MainThreadQueue() = default;
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // The queue the engine drains every frame.
    static MainThreadQueue& Main();

    // Any thread.
    void Post(const void* owner, std::function<void()> f);
    bool empty() const { return !hasWork_.load(std::memory_order_acquire); }

    // Main thread. Runs, in posting order, the callbacks posted before the call; those
    // posted while it runs wait for the next drain. A drain from inside a callback does
    // nothing. Returns how many ran.
    size_t Drain();
    // Main thread. Drops the owner's callbacks that have not run yet; returns how many.
    size_t Cancel(const void* owner);

private:
    struct Item {
        const void* owner;
        std::function<void()> f;
    };
    mutable std::mutex mutex_;
    std::vector<Item> pending_;
    std::vector<Item> batch_;  // the callbacks being drained; only the main thread touches it
    size_t batchNext_ = 0;
    bool draining_ = false;
    std::atomic<bool> hasWork_{false};
};

}  // namespace eng
