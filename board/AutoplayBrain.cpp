// The autoplayer's choice of column. See board/AutoplayBrain.h.
#include <algorithm>
#include <bit>
#include <cmath>

#include "board/AutoplayBrain.h"
#include "board/Missiontype.h"

namespace {

using MergeRules::SimState;

constexpr double kLost = -1e9;
constexpr double kWin = 1e8;

int Log2(int n) {
    return n > 0 ? std::bit_width(static_cast<unsigned>(n)) - 1 : 0;
}

int CountOnBoard(const MergeRules::Board& b, int number) {
    int n = 0;
    for (const auto& col : b)
        for (int v : col) n += v == number;
    return n;
}

// The largest number on the board below `limit`, or 0.
int LargestBelow(const MergeRules::Board& b, int limit) {
    int best = 0;
    for (const auto& col : b)
        for (int v : col)
            if (v < limit && v > best) best = v;
    return best;
}

// How close a brick of `have` is to a wanted `want`, 0..1 on a doubling scale.
double Closeness(int have, int want) {
    if (have <= 0 || want <= 1) return 0;
    const double r = static_cast<double>(Log2(have)) / Log2(want);
    return r * r * r;
}

}  // namespace

bool AutoplayBrain::MissionMet(const SimState& s, const AutoplayMission& m) {
    if (m.type == 0) return false;
    switch (static_cast<Missiontype>(m.type)) {
        case Missiontype::Position:
            for (const auto& [slot, number] : m.pairs) {
                if (number == 0) continue;
                const auto& col = s.board[slot % 5];
                const size_t idx = static_cast<size_t>(slot / 5);
                if (col.size() <= idx || col[idx] != number) return false;
            }
            return true;
        case Missiontype::Mergenum:
            for (const auto& [number, count] : m.pairs) {
                const int k = MergeRules::ValueIndex(number);
                if (k < 0) continue;  // the game only tests the numbers 2..8192
                if (s.produced[k] < count) return false;
            }
            return true;
        case Missiontype::Existnum:
            for (const auto& [number, count] : m.pairs) {
                if (MergeRules::ValueIndex(number) < 0) continue;
                if (CountOnBoard(s.board, number) < count) return false;
            }
            return true;
    }
    // Any other kind is met at once, as the game's own test has it.
    return true;
}

double AutoplayBrain::MissionProgress(const SimState& s, const AutoplayMission& m) {
    if (m.type == 0 || m.pairs.empty()) return 0;
    double sum = 0;
    int parts = 0;
    for (const auto& [a, b] : m.pairs) {
        switch (static_cast<Missiontype>(m.type)) {
            case Missiontype::Position: {
                if (b == 0) continue;
                ++parts;
                const auto& col = s.board[a % 5];
                const size_t idx = static_cast<size_t>(a / 5);
                if (col.size() <= idx) {
                    // The slot must first be reached: every brick above it counts a little.
                    sum += 0.1 * static_cast<double>(col.size()) / (idx + 1);
                } else if (col[idx] == b) {
                    sum += 1;
                } else if (col[idx] > 0 && col[idx] < b) {
                    sum += 0.6 * Closeness(col[idx], b);
                }
                break;
            }
            case Missiontype::Mergenum: {
                const int k = MergeRules::ValueIndex(a);
                if (k < 0 || b <= 0) continue;
                ++parts;
                const int done = std::min(s.produced[k], b);
                if (done >= b) {
                    sum += 1;
                } else {
                    // The next one is made from the biggest brick still below the target.
                    const double partial = Closeness(LargestBelow(s.board, a), a);
                    sum += (done + 0.6 * partial) / b;
                }
                break;
            }
            case Missiontype::Existnum: {
                if (MergeRules::ValueIndex(a) < 0 || b <= 0) continue;
                ++parts;
                const int have = std::min(CountOnBoard(s.board, a), b);
                if (have >= b) {
                    sum += 1;
                } else {
                    const int halves = CountOnBoard(s.board, a / 2);
                    const double partial =
                        halves > 0 ? 0.5 : 0.6 * Closeness(LargestBelow(s.board, a), a);
                    sum += (have + partial) / b;
                }
                break;
            }
        }
    }
    return parts > 0 ? sum / parts : 0;
}

bool AutoplayBrain::Lost(const SimState& s, float extraSink) {
    size_t h = 0;
    for (const auto& col : s.board) h = std::max(h, col.size());
    return s.downValue + extraSink + kBrickSize * static_cast<float>(h) >= kFailDepth;
}

void AutoplayBrain::Play(const SimState& from, int column, int value, const AutoplayView& view,
                         Outcome& out) const {
    out.state = from;
    const MergeRules::ShotOutcome shot =
        MergeRules::SimulateShot(out.state, column, value, view.params);
    out.sink = shot.animSeconds * view.downSpeed * 6;
    out.wins = MissionMet(out.state, view.mission);
    // The win test runs before the loss test, so a winning shot wins even at the line.
    out.lost = !out.wins && Lost(out.state, out.sink);
}

double AutoplayBrain::Evaluate(const SimState& s, const AutoplayView& view,
                               float sinkDuringShot) const {
    size_t hmax = 0;
    for (const auto& col : s.board) hmax = std::max(hmax, col.size());
    const double room =
        kFailDepth - kBrickSize * static_cast<double>(hmax) - (s.downValue + sinkDuringShot);
    if (room <= 0) return kLost + room;

    double v = room;
    constexpr double kDangerZone = 2 * kBrickSize;
    if (room < kDangerZone) v -= (kDangerZone - room) * (kDangerZone - room) * 0.05;

    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        const auto& col = s.board[c];
        const double h = static_cast<double>(col.size());
        v -= h * h * 4;
        for (size_t i = 0; i + 1 < col.size(); ++i) {
            const int a = col[i], b = col[i + 1];
            if (a > 0 && b > 0 && a < b) v -= (Log2(b) - Log2(a)) * 20.0;
            // A marker is dead weight wherever it is.
            if (a < 0) v -= 30;
        }
        if (c + 1 < MergeRules::kColumnCount) {
            const auto& right = s.board[c + 1];
            const size_t n = std::min(col.size(), right.size());
            for (size_t i = 0; i < n; ++i) {
                const int a = col[i], b = right[i];
                if (a > 0 && b > 0 && (a == 2 * b || b == 2 * a)) v += 6;
            }
        }
    }
    v += 2000 * MissionProgress(s, view.mission);
    return v;
}

AutoplayBrain::Choice AutoplayBrain::Choose(const AutoplayView& view) {
    Choice best;
    best.value = -1e300;
    int drawTotal = 0;
    for (const auto& d : view.draws)
        if (d.Per > 0 && d.Value <= MergeRules::kMaxValue) drawTotal += d.Per;

    Outcome& first = first_;
    Outcome& second = second_;
    bool allLose = true;
    for (int c = 0; c < MergeRules::kColumnCount; ++c) {
        Play(view.state, c, view.next, view, first);
        double value;
        if (first.wins) {
            value = kWin - first.state.board[c].size();
        } else if (first.lost) {
            value = kLost;
        } else {
            allLose = false;
            const double now = Evaluate(first.state, view, first.sink);
            if (drawTotal <= 0) {
                value = now;
            } else {
                // One draw further: the best answer to each possible next number, weighted
                // by how often that number comes.
                double expected = 0;
                // Assigned, not constructed: the columns keep their storage between shots.
                after_ = first.state;
                after_.downValue += first.sink;
                const SimState& after = after_;
                for (const auto& d : view.draws) {
                    if (d.Per <= 0 || d.Value > MergeRules::kMaxValue) continue;
                    double answer = kLost;
                    for (int c2 = 0; c2 < MergeRules::kColumnCount; ++c2) {
                        Play(after, c2, d.Value, view, second);
                        const double a = second.wins   ? kWin
                                         : second.lost ? kLost
                                                       : Evaluate(second.state, view, second.sink);
                        answer = std::max(answer, a);
                    }
                    expected += answer * d.Per;
                }
                value = 0.3 * now + 0.7 * (expected / drawTotal);
            }
        }
        if (value > best.value) {
            best.value = value;
            best.column = c;
            best.wins = first.wins;
        }
    }
    best.loses = allLose && !best.wins;
    if (best.loses) {
        // Every column loses: take the lowest column, as a person would.
        size_t low = SIZE_MAX;
        for (int c = 0; c < MergeRules::kColumnCount; ++c) {
            if (view.state.board[c].size() < low) {
                low = view.state.board[c].size();
                best.column = c;
            }
        }
    }
    return best;
}
