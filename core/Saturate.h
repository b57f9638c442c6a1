#pragma once
// Saturating arithmetic for values that only grow (score, coins, counters): a tampered or
// very old value near the int limit stays at the limit instead of wrapping to a negative.
#include <climits>

namespace Toolkit {

inline int SatAdd(int a, int b) {
    int r = 0;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT_MAX : INT_MIN;
    return r;
}

inline void SatIncrement(int& v, int by = 1) {
    v = SatAdd(v, by);
}

}  // namespace Toolkit
