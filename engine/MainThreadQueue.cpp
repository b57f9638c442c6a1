#include "engine/MainThreadQueue.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"

namespace eng {

MainThreadQueue& MainThreadQueue::Main() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(const void* owner, std::function<void()> f) {
    if (!f) return;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back({owner, std::move(f)});
    hasWork_.store(true, std::memory_order_release);
}

size_t MainThreadQueue::Drain() {
    // Most frames have nothing to do: no lock for them.
    if (draining_ || !hasWork_.load(std::memory_order_acquire)) return 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch_.swap(pending_);
        hasWork_.store(false, std::memory_order_release);
    }
    draining_ = true;
    size_t ran = 0;
    // Index loop: a callback may Cancel entries further down the batch.
    for (batchNext_ = 0; batchNext_ < batch_.size();) {
        std::function<void()> f = std::move(batch_[batchNext_].f);
        ++batchNext_;
        if (!f) continue;
        try {
            f();
        } catch (const std::exception& e) {
            log::Error(std::string("main-thread callback threw: ") + e.what());
        } catch (...) {
            log::Error("main-thread callback threw");
        }
        ++ran;
    }
    // Keeps its capacity for the next frame's batch.
    batch_.clear();
    batchNext_ = 0;
    draining_ = false;
    return ran;
}

size_t MainThreadQueue::Cancel(const void* owner) {
    size_t dropped = 0;
    for (size_t i = batchNext_; i < batch_.size(); ++i) {
        if (batch_[i].owner == owner && batch_[i].f) {
            batch_[i].f = nullptr;
            ++dropped;
        }
    }
    std::vector<Item> mine;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto keep = std::stable_partition(pending_.begin(), pending_.end(),
                                          [owner](const Item& it) { return it.owner != owner; });
        for (auto it = keep; it != pending_.end(); ++it) mine.push_back(std::move(*it));
        pending_.erase(keep, pending_.end());
        hasWork_.store(!pending_.empty(), std::memory_order_release);
    }
    dropped += mine.size();
    // `mine` dies here, outside the lock: its captures may be heavy or post again.
    return dropped;
}

}  // namespace eng
