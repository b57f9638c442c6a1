#pragma once
// The record of calls a stand-in service has received, so that tests can see that the board
// asked for a sound, an effect or a panel. Stand-ins keep it until the services they stand
// for are built.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

class CallLog {
public:
    void Add(std::string call) {
        // A long automated run must not grow without bound: keep the recent half.
        if (calls_.size() >= kLimit) calls_.erase(calls_.begin(), calls_.begin() + kLimit / 2);
        calls_.push_back(std::move(call));
    }
    // Calls whose text starts with `prefix` ("PlayCombineAudio" or "PlayCombineAudio(2)").
    int Count(std::string_view prefix) const {
        return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const auto& c) {
            return std::string_view(c).substr(0, prefix.size()) == prefix;
        }));
    }
    bool Has(std::string_view prefix) const { return Count(prefix) > 0; }
    const std::vector<std::string>& calls() const { return calls_; }
    void Clear() { calls_.clear(); }

private:
    static constexpr size_t kLimit = 8192;
    std::vector<std::string> calls_;
};
