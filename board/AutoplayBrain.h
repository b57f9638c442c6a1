#pragma once
// The built-in player's choice of column: a pure function of what the screen shows.
//
// For every column it simulates the shot of the next number with the same resolution rules
// the game uses (MergeRules::SimulateShot), then looks one draw further ahead: for each number
// the draw list can give next, the best answer to it, weighted by how often that number
// comes. The outcomes are scored by the heuristic described at AutoplayBrain::Evaluate.
#include <utility>
#include <vector>

#include "board/MergeRules.h"
#include "core/ValuePer.h"

// What a mission asks for, as the brain sees it (empty: no mission, e.g. classic mode).
struct AutoplayMission {
    int type = 0;  // a Missiontype value, 0 for none
    // Mergenum, Existnum: (number, count) pairs. Position: (slot k, number), slot k being
    // column k mod 5, index k div 5.
    std::vector<std::pair<int, int>> pairs;
};

struct AutoplayView {
    MergeRules::SimState state;  // board, sink depth, score, merge counts
    int next = 2;                // the number on the next-brick display
    float downSpeed = 2.4f;      // sink speed (units per second are downSpeed * 6)
    MergeRules::ShotParams params;
    std::vector<ValuePer> draws;  // the draw list the following numbers come from
    AutoplayMission mission;
};

class AutoplayBrain {
public:
    // Fail line distance: a board whose deepest column reaches it is lost.
    static constexpr float kFailDepth = 744;
    static constexpr float kBrickSize = 105;

    struct Choice {
        int column = 2;
        double value = 0;    // the heuristic value of the choice
        bool wins = false;   // this shot completes the mission
        bool loses = false;  // every column loses
    };

    // The best column for the next shot. Deterministic: the same view gives the same column.
    Choice Choose(const AutoplayView& view);

    // The heuristic value of a settled board (higher is better):
    //  - room: the distance left between the deepest column and the fail line, counted
    //    after the sinking that the shot's animations cost; a board that crossed it is lost
    //    (a very large negative value), and the last two brick heights of room cost more
    //    the closer they get;
    //  - height: the squared heights of the columns, so that bricks are spread out;
    //  - order: a column whose numbers fall from the top down lets a matching shot chain
    //    up the column; a small brick held above a bigger one is buried, and costs by how
    //    many doublings it is below;
    //  - neighbours: equal or doubled numbers side by side at the same index are future
    //    chains and earn a little;
    //  - the mission: progress toward it earns much more than anything above, and a shot
    //    that completes it wins outright.
    double Evaluate(const MergeRules::SimState& s, const AutoplayView& view,
                    float sinkDuringShot) const;

    // Whether the state meets the view's mission (false without a mission).
    static bool MissionMet(const MergeRules::SimState& s, const AutoplayMission& m);
    // How much of the mission the state has done, 0..1 (0 without a mission).
    static double MissionProgress(const MergeRules::SimState& s, const AutoplayMission& m);

private:
    struct Outcome {
        MergeRules::GridState state;
        float sink = 0;
        bool lost = false;
        bool wins = false;
    };
    void Play(const MergeRules::GridState& from, int column, int value, const AutoplayView& view,
              Outcome& out);
    // Evaluate on an outcome of Play.
    double Value(const Outcome& o, const AutoplayView& view) const;

    // Scratch states, kept so that a long game's decisions do not allocate.
    MergeRules::GridState root_, after_;
    Outcome first_, second_;
    MergeRules::PassScratch scratch_;
};
