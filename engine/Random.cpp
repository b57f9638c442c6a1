#include "engine/Random.h"

#include <algorithm>

namespace eng {

namespace {

uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& s : s_) s = SplitMix64(x);
}

uint64_t Random::NextU64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Lemire's multiply-and-reject: exact uniformity without a division per draw.
    unsigned __int128 m = static_cast<unsigned __int128>(NextU64()) * span;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < span) {
        const uint64_t threshold = (0 - span) % span;
        while (low < threshold) {
            m = static_cast<unsigned __int128>(NextU64()) * span;
            low = static_cast<uint64_t>(m);
        }
    }
    return int(int64_t(minInclusive) + int64_t(m >> 64));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps: every value is an exact float and both ends occur.
    return float(NextU64() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float v = Value();
    const float span = maxInclusive - minInclusive;
    // The float product is exact in double, so the result is the same whether or not the
    // compiler fuses the multiply and add: the sequence repeats on every machine.
    const float r = float(double(minInclusive) + double(span) * double(v));
    const float lo = std::min(minInclusive, maxInclusive);
    const float hi = std::max(minInclusive, maxInclusive);
    return std::clamp(r, lo, hi);
}

}  // namespace eng
