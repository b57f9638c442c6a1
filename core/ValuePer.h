#pragma once
// One entry of a draw list: a number and its draw weight.

struct ValuePer {
    int Value = 0;
    int Per = 0;
    ValuePer() = default;
    ValuePer(int value, int per) : Value(value), Per(per) {}
    bool operator==(const ValuePer&) const = default;
};
