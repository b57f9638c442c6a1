#pragma once
// Tweens: a value driven from its start to an end over a duration, with an ease, delay,
// loops and a completion callback. The start value is read when the tween starts (after
// its delay). Tweens advance once per frame, after the per-frame updates.
//
// A tween has a target (the node or widget it changes) so that all tweens of an object can
// be killed together, and an owner node; tweens die with their owner node.
//
// Timing: a tween made before this frame's tween step takes its first step in it; one made
// during the step (say from a completion callback) takes its first step next frame. Time
// left over at the end of a loop carries into the next, so long loops keep their pace.
// Tweens that end in the same step complete in the order they were made; a completion
// callback runs after the final value is written, and may make or kill any tween.
// Transform and colour tweens write through the widgets' setters, so the scene redraws.
#include <functional>
#include <memory>

#include "engine/Ease.h"
#include "engine/Math.h"

namespace eng {

class Node;
class Image;
class Text;
class OpacityGroup;

enum class LoopType { Restart, Yoyo };
// Rotation: the shortest way to the target angle, or the full distance (beyond 360°).
enum class RotateMode { Shortest, Beyond360 };

struct TweenCore;

// Handle to a tween. Setters chain; every call on a finished or killed tween is ignored.
class TweenRef {
public:
    TweenRef() = default;
    explicit TweenRef(std::shared_ptr<TweenCore> c) : core_(std::move(c)) {}

    TweenRef& SetEase(Ease e);
    TweenRef& SetDelay(float seconds);
    // loops: how many times it plays (1 = once); -1 loops forever. Yoyo plays every second
    // loop backwards. An endless tween never completes by itself.
    TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenRef& OnComplete(std::function<void()> f);
    TweenRef& OnUpdate(std::function<void()> f);
    // Makes the end value relative to the start value. Delay and relative only count while
    // the tween has not started.
    TweenRef& SetRelative(bool on = true);

    // complete = true first jumps to where the tween would end (for an even number of yoyo
    // loops, its start; for an endless one, its end value) and runs the completion callback;
    // complete = false leaves the value where it is and never runs it.
    void Kill(bool complete = false);
    bool active() const;
    float duration() const;
    explicit operator bool() const { return active(); }

private:
    std::shared_ptr<TweenCore> core_;
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();

    // Generic tween of a float, from `from` to `to`. `target` is what Kill matches (may be
    // null), `owner` the node whose destruction kills it (may be null).
    // Transform tweens target the node, colour and fade tweens the widget; both are owned by
    // the node. A null node or widget gives a tween that only keeps time and completes.
    TweenRef Value(float from, float to, float duration, std::function<void(float)> setter,
                   const void* target = nullptr, Node* owner = nullptr);
    // Tween whose start value is read by `getter` when it starts.
    TweenRef Custom(std::function<float()> getter, float to, float duration,
                    std::function<void(float)> setter, const void* target, Node* owner);

    TweenRef MoveLocal(Node* n, Vec3 to, float duration);
    TweenRef MoveLocalX(Node* n, float x, float duration);
    TweenRef MoveLocalY(Node* n, float y, float duration);
    TweenRef Move(Node* n, Vec3 worldTo, float duration);
    TweenRef MoveX(Node* n, float worldX, float duration);
    TweenRef MoveY(Node* n, float worldY, float duration);
    TweenRef Scale(Node* n, Vec3 to, float duration);
    TweenRef Scale(Node* n, float to, float duration) {
        return Scale(n, Vec3{to, to, 1}, duration);
    }
    // Shortest turns at most 180° and ends on `degrees` as given; Beyond360 turns the whole
    // difference (0 to 720 spins twice).
    TweenRef Rotate(Node* n, float degrees, float duration, RotateMode mode = RotateMode::Shortest);
    TweenRef ColorTo(Image* img, Color to, float duration);
    TweenRef Fade(Image* img, float alpha, float duration);
    TweenRef ColorTo(Text* txt, Color to, float duration);
    TweenRef Fade(Text* txt, float alpha, float duration);
    TweenRef Fade(OpacityGroup* g, float alpha, float duration);
    // Shakes the local position around where it was when the shake starts, and puts it back
    // at the end. vibrato: moves per second; randomness: 0..180 degrees of direction change;
    // fadeOut: the strength falls to 0 over the duration. Its ease is Linear unless set; the
    // directions come from the engine's effects random source, so a seeded run repeats its
    // shakes and the game's own draws are left alone.
    TweenRef ShakePosition(Node* n, float duration, Vec3 strength, int vibrato = 10,
                           float randomness = 90, bool fadeOut = true);

    // Kills every tween whose target is `target`; returns how many.
    int Kill(const void* target, bool complete = false);
    // Kills every tween owned by the node or aimed at it (used when a node is destroyed);
    // nothing completes.
    int KillOwnedBy(const Node* owner);
    void KillAll(bool complete = false);
    bool IsTweening(const void* target) const;
    size_t activeCount() const;

    // Advances every tween by dt seconds. Tweens created during the step start next step.
    void Step(float dt);

private:
    friend struct TweenCore;
    friend class TweenRef;
    TweenRef Add(std::shared_ptr<TweenCore> c);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
