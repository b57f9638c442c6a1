#pragma once
// The one random source of the game. The same seed gives the same sequence on every
// machine (no library distributions involved).
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t NextU64();
    // Integer in [minInclusive, maxExclusive); returns minInclusive if the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    float Value();

private:
    uint64_t s_[4];
};

}  // namespace eng
