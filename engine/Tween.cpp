/*
 * Drives floats, node transforms, widget colours and position shakes over time. Each factory
 * method fills a TweenCore and hands it to Add, which lists it and returns a TweenRef sharing it.
 * Step walks the list in creation order: Advance waits out the delay, StartCore reads the start
 * values, Apply writes the eased ones and Finish ends the tween. Killing only marks a core dead;
 * Compact, at the end of a step, drops its callbacks and recycles or frees it. User callbacks can
 * add or kill tweens in the middle of all this, which explains the index loops and the repeated
 * `dead` checks.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Random.h"
#include "engine/Text.h"

namespace eng {

namespace {

// Decides what `object` is cast to and how many from/to slots count, so kind and object must
// always be set together. Value has no object and works through the getter and setter.
enum class Kind : uint8_t {
    Value,
    LocalPos,
    WorldPos,
    LocalScale,
    Rotation,
    ImageColor,
    TextColor,
    GroupAlpha,
    Shake,
};

// Frame steps are floats summed in doubles: 30 steps of 1/30 may land a hair either side of
// 1 s. Within this much of the end a loop counts as finished.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979f;
// Bounds a shake path made from bad data (a huge vibrato or duration).
constexpr int kMaxShakeSegments = 4096;
// Finished cores kept for reuse; beyond this they are freed.
constexpr size_t kMaxSpare = 256;

// Exact at both ends, so a tween lands on its end value bit for bit.
float Mix(float a, float b, float p) {
    if (p == 0) return a;
    // The formula alone can miss b: with a = 1e8 and b = 0.1, b - a rounds to -1e8 and the sum is
    // 0.
    if (p == 1) return b;
    return a + (b - a) * p;
}

float& At(Vec3& v, int i) {
    return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}
// Index i matches bit i of a tween's mask and slot i of its value arrays, so alpha is bit 3.
float& At(Color& c, int i) {
    return i == 0 ? c.r : (i == 1 ? c.g : (i == 2 ? c.b : c.a));
}

// Negative, infinite and NaN times all become 0, so an infinite duration plays as a zero-long
// tween.
float Sanitize(float v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

// One tween's whole state. It waits until `started`, runs until `dead`, and is shared by the
// manager's list and any handles, so it can outlive both the list entry and the manager.
struct TweenCore {
    TweenManager::Impl* mgr = nullptr;
    Kind kind = Kind::Value;
    uint8_t mask = 0;  // bit i: component i is driven
    bool started = false;
    // A dead core stays in the list until the next Compact, so every walk over the list must skip
    // it.
    bool dead = false;
    bool relative = false;
    bool fixedFrom = false;  // Value tweens: `from` is given, not read
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    RotateMode rotate = RotateMode::Shortest;
    // Either -1 for endless or at least 1; SetLoops keeps it so.
    int loops = 1;
    int64_t loop = 0;  // loops played to the end so far
    float duration = 0;
    float delay = 0;
    double waited = 0;     // time spent in the delay
    // Can sit a hair below zero just after a loop ends.
    double elapsed = 0;    // time into the current loop
    float from[4]{};       // start values, read when the tween starts
    float to[4]{};         // end values as given
    float end[4]{};        // end values as played (relative / shortest turn resolved)
    // Differs from end[0] after a shortest turn: going from 350 to 10 plays up to 370 but rests at
    // 10.
    float finalAngle = 0;  // where a rotation rests at its end
    void* object = nullptr;
    // Only compared with the pointer given to Kill, KillOwnedBy or IsTweening, never followed.
    const void* target = nullptr;
    Node* owner = nullptr;
    std::function<void(float)> setter;
    std::function<float()> getter;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    // Shake
    Vec3 strength{};
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    std::vector<Vec3> path;  // offsets from the start position, first and last zero
};

struct TweenManager::Impl {
    // Callbacks may append here and move the storage, so loops that run them go by index and hold
    // a reference to the core, not to its slot.
    std::vector<std::shared_ptr<TweenCore>> cores;  // creation order
    std::vector<std::shared_ptr<TweenCore>> spare;
    // Must equal the number of cores in the list that are not dead: Add raises it, MarkDead lowers
    // it, and Compact trusts it to skip its work.
    size_t alive = 0;
    bool stepping = false;
    Random fallbackRandom{1};

    // Compact never stores more than this, so filling the pool does not allocate.
    Impl() { spare.reserve(kMaxSpare); }
    // Handles may outlive the manager. Marking the cores dead and clearing `mgr` turns those
    // handles inert; no completion callback runs.
    ~Impl() {
        for (auto& c : cores) {
            c->dead = true;
            c->mgr = nullptr;
            Release(*c);
        }
    }

    // Gives a core with default values, from the pool if possible. It is not in the list and not
    // counted until Add.
    std::shared_ptr<TweenCore> New() {
        std::shared_ptr<TweenCore> c;
        if (!spare.empty()) {
            c = std::move(spare.back());
            spare.pop_back();
            // The reset below would throw away the path's buffer, so it is set aside and put back,
            // sparing a reused core the allocation.
            std::vector<Vec3> keep = std::move(c->path);
            *c = TweenCore{};
            keep.clear();
            c->path = std::move(keep);
        } else {
            c = std::make_shared<TweenCore>();
        }
        c->mgr = this;
        return c;
    }

    Random& Rng() {
        if (Engine* e = Engine::CurrentOrNull()) return e->effectsRandom();
        return fallbackRandom;
    }

    // Drops the callbacks with whatever they captured. The duration stays, so a handle can still
    // report it after the tween has ended.
    static void Release(TweenCore& c) {
        c.setter = nullptr;
        c.getter = nullptr;
        c.onUpdate = nullptr;
        c.onComplete = nullptr;
        c.object = nullptr;
        c.path.clear();
    }

    // Only flips the flag: the tween may be killed from its own callback, and destroying that
    // function while it runs would break it. The guard keeps `alive` from being lowered twice,
    // which would wrap it.
    void MarkDead(TweenCore& c) {
        if (c.dead) return;
        c.dead = true;
        --alive;
    }

    // A tween of `object` (a node or a widget of `owner`) toward up to four target values.
    std::shared_ptr<TweenCore> ForTarget(Kind kind, void* object, Node* owner, uint8_t mask,
                                         std::array<float, 4> to, float duration,
                                         const char* what) {
        auto c = New();
        c->kind = kind;
        c->mask = mask;
        c->duration = duration;
        std::copy(to.begin(), to.end(), c->to);
        c->object = object;
        // Kill matches this pointer; a null one is never matched, since Kill returns early on
        // null.
        c->target = object;
        c->owner = owner;
        if (!object) log::Warn(std::string(what) + ": nothing to move; the tween only keeps time");
        return c;
    }

    std::shared_ptr<TweenCore> ForNode(Kind kind, Node* n, uint8_t mask, Vec3 to, float duration,
                                       const char* what) {
        return ForTarget(kind, n, n, mask, {to.x, to.y, to.z, 0}, duration, what);
    }

    std::shared_ptr<TweenCore> ForWidget(Kind kind, void* widget, Node* owner, uint8_t mask,
                                         Color to, float duration, const char* what) {
        return ForTarget(kind, widget, owner, mask, {to.r, to.g, to.b, to.a}, duration, what);
    }

    void StartCore(TweenCore& c);
    void Apply(TweenCore& c, float p);
    void ApplyShake(TweenCore& c, float p);
    void Advance(TweenCore& c, double dt);
    void Finish(TweenCore& c);
    void KillCore(TweenCore& c, bool complete);
    void Compact();

    static float FinalProgress(const TweenCore& c) {
        // Two yoyo loops go out and back and rest at the start (0); three rest at the end (1).
        // Endless tweens have loops = -1 and take 1.
        bool evenYoyo = c.loopType == LoopType::Yoyo && c.loops > 0 && c.loops % 2 == 0;
        return evenYoyo ? 0.f : 1.f;
    }
};

// Reads the live start values and works out the end as played. Runs once per tween, when the delay
// is over or when a kill with completion comes earlier. With a null object it leaves the values
// alone, and Apply then writes nothing.
void TweenManager::Impl::StartCore(TweenCore& c) {
    c.started = true;
    auto resolve = [&](int n) {
        // A relative tween from 5 with a given end of 3 plays to 8; otherwise it plays to 3.
        // Undriven components are resolved too, but the mask keeps Apply from writing them.
        for (int i = 0; i < n; ++i) c.end[i] = c.relative ? c.from[i] + c.to[i] : c.to[i];
    };
    switch (c.kind) {
        case Kind::Value:
            // The getter is caller code and may kill this very tween, so both callers check `dead`
            // again after StartCore. Without a getter the start is 0.
            if (!c.fixedFrom) c.from[0] = c.getter ? c.getter() : 0.f;
            resolve(1);
            return;
        case Kind::GroupAlpha:
            if (c.object) c.from[0] = static_cast<OpacityGroup*>(c.object)->alpha();
            resolve(1);
            return;
        case Kind::LocalPos:
        case Kind::WorldPos:
        case Kind::LocalScale:
        case Kind::Shake: {
            if (!c.object) return;
            auto* n = static_cast<Node*>(c.object);
            Vec3 v = c.kind == Kind::WorldPos     ? n->worldPosition()
                     : c.kind == Kind::LocalScale ? n->localScale()
                                                  : n->localPosition();
            for (int i = 0; i < 3; ++i) c.from[i] = At(v, i);
            resolve(3);
            if (c.kind == Kind::Shake) {
                // A vibrato of 10 over 0.5 s gives 5 segments. At least 2 are needed to have one
                // point between the two zero ends.
                int segments = static_cast<int>(std::lround(c.vibrato * double(c.duration)));
                segments = std::clamp(segments, 2, kMaxShakeSegments);
                float jitter = std::clamp(c.randomness, 0.f, 180.f);
                Random& rng = Rng();
                // One point more than there are segments, all zero; the loop fills only the inner
                // ones, so the path begins and ends at rest.
                c.path.assign(size_t(segments) + 1, Vec3{});
                float angle = rng.Range(0.f, 360.f);
                for (int k = 1; k < segments; ++k) {
                    // Each move heads roughly back the way the last one came, so the shake
                    // stays around the start instead of wandering off.
                    if (k > 1) angle += 180.f + rng.Range(-jitter, jitter);
                    // With 5 segments the inner points have strengths 0.8, 0.6, 0.4 and 0.2.
                    float fade = c.fadeOut ? 1.f - float(k) / float(segments) : 1.f;
                    float rad = angle * kPi / 180.f;
                    Vec3 off{std::cos(rad) * c.strength.x * fade,
                             std::sin(rad) * c.strength.y * fade, 0};
                    // A shake without z strength takes no random number here, so its draws are the
                    // start angle and the turns alone.
                    if (c.strength.z != 0) off.z = c.strength.z * fade * rng.Range(-1.f, 1.f);
                    c.path[size_t(k)] = off;
                }
            }
            return;
        }
        case Kind::Rotation: {
            if (!c.object) return;
            float a = static_cast<Node*>(c.object)->rotation();
            c.from[0] = a;
            if (c.relative) {
                c.end[0] = a + c.to[0];
                c.finalAngle = c.end[0];
            } else if (c.rotate == RotateMode::Beyond360) {
                c.end[0] = c.to[0];
                c.finalAngle = c.to[0];
            } else {
                // fmod keeps the sign and stays within 360 either way, so one correction is
                // enough. From 350 to 10: -340 becomes 20 and end is 370. From 10 to 350: 340
                // becomes -20 and end is -10.
                float d = std::fmod(c.to[0] - a, 360.f);
                if (d > 180) d -= 360;
                if (d < -180) d += 360;
                c.end[0] = a + d;
                c.finalAngle = c.to[0];
            }
            return;
        }
        case Kind::ImageColor:
        case Kind::TextColor: {
            if (!c.object) return;
            Color col = c.kind == Kind::ImageColor ? static_cast<Image*>(c.object)->color()
                                                   : static_cast<Text*>(c.object)->color();
            for (int i = 0; i < 4; ++i) c.from[i] = At(col, i);
            resolve(4);
            return;
        }
    }
}

// Places the node at its start position plus an offset read from the path; relies on Apply having
// checked the object.
void TweenManager::Impl::ApplyShake(TweenCore& c, float p) {
    auto* n = static_cast<Node*>(c.object);
    Vec3 start{c.from[0], c.from[1], c.from[2]};
    // The path has no points outside 0..1, so such progress is held at the ends, where other kinds
    // would go past them.
    p = std::clamp(p, 0.f, 1.f);
    // Writes the start position itself, so no offset is left behind. The size test also keeps
    // `size() - 2` below from wrapping.
    if (p == 0 || p == 1 || c.path.size() < 2) {
        n->SetLocalPosition(start);
        return;
    }
    // With 6 points and p = 0.5, x is 2.5: halfway between points 2 and 3.
    float x = p * float(c.path.size() - 1);
    // The cap keeps i + 1 inside the path even if x rounds up to the last index.
    size_t i = std::min(size_t(x), c.path.size() - 2);
    float f = x - float(i);
    n->SetLocalPosition(start + Lerp(c.path[i], c.path[i + 1], f));
}

// Writes the value for an already eased progress. It must not test `dead`, because Finish marks
// the tween dead before writing the final value.
void TweenManager::Impl::Apply(TweenCore& c, float p) {
    if (c.kind == Kind::Value) {
        if (c.setter) c.setter(Mix(c.from[0], c.end[0], p));
        return;
    }
    if (!c.object) return;
    switch (c.kind) {
        case Kind::Value:
            break;
        case Kind::LocalPos:
        case Kind::WorldPos:
        case Kind::LocalScale: {
            auto* n = static_cast<Node*>(c.object);
            Vec3 v;
            if ((c.mask & 7u) == 7u) {
                // A tween that drives all three needs no live value (a world one is costly).
                v = {Mix(c.from[0], c.end[0], p), Mix(c.from[1], c.end[1], p),
                     Mix(c.from[2], c.end[2], p)};
            } else {
                // Undriven axes keep their live value, so an X and a Y move can run together.
                v = c.kind == Kind::WorldPos     ? n->worldPosition()
                    : c.kind == Kind::LocalScale ? n->localScale()
                                                 : n->localPosition();
                for (int i = 0; i < 3; ++i)
                    if (c.mask & (1u << i)) At(v, i) = Mix(c.from[i], c.end[i], p);
            }
            if (c.kind == Kind::WorldPos)
                n->SetWorldPosition(v);
            else if (c.kind == Kind::LocalScale)
                n->SetLocalScale(v);
            else
                n->SetLocalPosition(v);
            break;
        }
        case Kind::Rotation:
            // Swaps the played angle for the resting one at the very end, for example 370 for 10,
            // which points the same way.
            static_cast<Node*>(c.object)->SetRotation(p == 1 ? c.finalAngle
                                                             : Mix(c.from[0], c.end[0], p));
            break;
        case Kind::ImageColor:
        case Kind::TextColor: {
            bool image = c.kind == Kind::ImageColor;
            Color col = image ? static_cast<Image*>(c.object)->color()
                              : static_cast<Text*>(c.object)->color();
            // The colour is read afresh each time, so a fade, which drives only alpha, keeps red,
            // green and blue changes made by others meanwhile.
            for (int i = 0; i < 4; ++i)
                if (c.mask & (1u << i)) At(col, i) = Mix(c.from[i], c.end[i], p);
            if (image)
                static_cast<Image*>(c.object)->SetColor(col);
            else
                static_cast<Text*>(c.object)->SetColor(col);
            break;
        }
        case Kind::GroupAlpha:
            static_cast<OpacityGroup*>(c.object)->SetAlpha(Mix(c.from[0], c.end[0], p));
            break;
        case Kind::Shake:
            ApplyShake(c, p);
            break;
    }
}

void TweenManager::Impl::Finish(TweenCore& c) {
    // Dead first: kills from the callbacks below then leave this tween alone.
    MarkDead(c);
    // Passes 0 or 1 straight in, past the ease, so the resting value is exact whatever the ease
    // returns at its ends.
    Apply(c, FinalProgress(c));
    if (c.onUpdate) c.onUpdate();
    if (c.onComplete) {
        // Moved to a local so the function stays alive while it runs and its captures go as soon
        // as it returns, not at the next Compact.
        auto done = std::move(c.onComplete);
        c.onComplete = nullptr;
        done();
    }
}

// Moves one tween on by dt, through the delay, the start and as many loops as fit.
void TweenManager::Impl::Advance(TweenCore& c, double dt) {
    if (!c.started) {
        c.waited += dt;
        if (c.waited + kTimeEpsilon < c.delay) return;
        // Time beyond the delay goes into the first loop: a delay of 0.5 with 0.6 waited leaves
        // 0.1. The max covers a wait that passed only through the tolerance.
        dt = std::max(0.0, c.waited - c.delay);
        StartCore(c);
        if (c.dead) return;
    }
    c.elapsed += dt;
    // Zero-long tweens must branch off here, before the divisions by the duration.
    if (c.duration <= 0) {
        if (c.loops >= 0) {
            Finish(c);
            return;
        }
        // Endless and zero long: hold the end value rather than spin through loops.
        Apply(c, 1);
    } else {
        if (c.elapsed + kTimeEpsilon >= c.duration) {
            // One long step can end several loops: 1.2 s into loops of 0.5 s gives k = 2 and
            // leaves 0.2 s.
            double k = std::floor((c.elapsed + kTimeEpsilon) / c.duration);
            if (c.loops >= 0 && double(c.loop) + k >= double(c.loops)) {
                Finish(c);
                return;
            }
            c.loop += int64_t(k);
            // The remainder may be a hair below zero; keeping it avoids drift.
            c.elapsed -= k * c.duration;
        }
        float t = float(c.elapsed / c.duration);
        // Odd loops run backwards. Time is flipped before easing, so the way back retraces the
        // same curve: t = 0.25 is eased as 0.75.
        bool backward = c.loopType == LoopType::Yoyo && (c.loop & 1);
        Apply(c, Evaluate(c.ease, backward ? 1 - t : t));
    }
    // The setter run by Apply may have killed the tween, and a killed tween gets no more updates.
    if (!c.dead && c.onUpdate) c.onUpdate();
}

void TweenManager::Impl::KillCore(TweenCore& c, bool complete) {
    if (c.dead) return;
    if (!complete) {
        MarkDead(c);
        return;
    }
    // A tween still in its delay has no start or end values yet, and Finish needs them.
    if (!c.started) StartCore(c);
    if (c.dead) return;
    Finish(c);
}

void TweenManager::Impl::Compact() {
    // Every tween in the list is alive: nothing to release or move (most frames).
    if (alive == cores.size()) return;
    // Callbacks first, in a pass of its own: destroying a capture may run code that makes a
    // tween, which must not land in the middle of the move below.
    for (size_t i = 0; i < cores.size(); ++i)
        if (cores[i]->dead) Release(*cores[i]);
    // w is the next slot to keep, r the one being read. Live tweens slide down without changing
    // order, which keeps completions in creation order: live, dead, live becomes slots 0 and 1.
    size_t w = 0;
    for (size_t r = 0; r < cores.size(); ++r) {
        auto& c = cores[r];
        if (!c->dead) {
            if (w != r) cores[w] = std::move(c);
            ++w;
        } else if (c.use_count() == 1 && spare.size() < kMaxSpare) {
            // Only the list still held this core, so no old handle can end up steering the tween
            // that reuses it.
            spare.push_back(std::move(c));
        } else {
            // Handles may still share the core; it is then freed with the last of them.
            c.reset();
        }
    }
    cores.resize(w);
}

// --- TweenRef --------------------------------------------------------------------

TweenRef& TweenRef::SetEase(Ease e) {
    // Can change in mid-play; the next Advance uses the new curve from the current time on.
    if (core_ && !core_->dead) core_->ease = e;
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (core_ && !core_->dead && !core_->started) core_->delay = Sanitize(seconds);
    return *this;
}

TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (core_ && !core_->dead) {
        // Any negative count becomes -1 for endless, and 0 becomes 1.
        core_->loops = loops < 0 ? -1 : std::max(loops, 1);
        core_->loopType = type;
    }
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> f) {
    if (core_ && !core_->dead) core_->onComplete = std::move(f);
    return *this;
}

TweenRef& TweenRef::OnUpdate(std::function<void()> f) {
    if (core_ && !core_->dead) core_->onUpdate = std::move(f);
    return *this;
}

TweenRef& TweenRef::SetRelative(bool on) {
    // StartCore resolves the end only once, so a later change could not take effect.
    if (core_ && !core_->dead && !core_->started) core_->relative = on;
    return *this;
}

void TweenRef::Kill(bool complete) {
    if (core_ && !core_->dead && core_->mgr) core_->mgr->KillCore(*core_, complete);
}

bool TweenRef::active() const {
    return core_ && !core_->dead;
}

float TweenRef::duration() const {
    return core_ ? core_->duration : 0.f;
}

// --- TweenManager ----------------------------------------------------------------

TweenManager::TweenManager() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
TweenManager::~TweenManager() = default;

// The one way into the list. It cleans the duration, so Advance can rely on it being finite and
// not negative. Appending is allowed while Step or Kill walks the list, as they stop at the count
// they began with.
TweenRef TweenManager::Add(std::shared_ptr<TweenCore> c) {
    c->duration = Sanitize(c->duration);
    impl_->cores.push_back(c);
    ++impl_->alive;
    return TweenRef(std::move(c));
}

TweenRef TweenManager::Value(float from, float to, float duration,
                             std::function<void(float)> setter, const void* target, Node* owner) {
    auto c = impl_->New();
    c->kind = Kind::Value;
    // Keeps StartCore from replacing the given start with a getter's value.
    c->fixedFrom = true;
    c->from[0] = from;
    c->to[0] = to;
    c->duration = duration;
    c->setter = std::move(setter);
    c->target = target;
    c->owner = owner;
    return Add(std::move(c));
}

TweenRef TweenManager::Custom(std::function<float()> getter, float to, float duration,
                              std::function<void(float)> setter, const void* target, Node* owner) {
    auto c = impl_->New();
    c->kind = Kind::Value;
    c->getter = std::move(getter);
    c->to[0] = to;
    c->duration = duration;
    c->setter = std::move(setter);
    c->target = target;
    c->owner = owner;
    return Add(std::move(c));
}

TweenRef TweenManager::MoveLocal(Node* n, Vec3 to, float duration) {
    return Add(impl_->ForNode(Kind::LocalPos, n, 0b111, to, duration, "MoveLocal"));
}
TweenRef TweenManager::MoveLocalX(Node* n, float x, float duration) {
    // The zeros for y and z are fillers; the mask lets only x be written, so a MoveLocalY can run
    // on the same node.
    return Add(impl_->ForNode(Kind::LocalPos, n, 0b001, {x, 0, 0}, duration, "MoveLocalX"));
}
TweenRef TweenManager::MoveLocalY(Node* n, float y, float duration) {
    return Add(impl_->ForNode(Kind::LocalPos, n, 0b010, {0, y, 0}, duration, "MoveLocalY"));
}
TweenRef TweenManager::Move(Node* n, Vec3 worldTo, float duration) {
    return Add(impl_->ForNode(Kind::WorldPos, n, 0b111, worldTo, duration, "Move"));
}
TweenRef TweenManager::MoveX(Node* n, float worldX, float duration) {
    return Add(impl_->ForNode(Kind::WorldPos, n, 0b001, {worldX, 0, 0}, duration, "MoveX"));
}
TweenRef TweenManager::MoveY(Node* n, float worldY, float duration) {
    return Add(impl_->ForNode(Kind::WorldPos, n, 0b010, {0, worldY, 0}, duration, "MoveY"));
}
TweenRef TweenManager::Scale(Node* n, Vec3 to, float duration) {
    return Add(impl_->ForNode(Kind::LocalScale, n, 0b111, to, duration, "Scale"));
}
TweenRef TweenManager::Rotate(Node* n, float degrees, float duration, RotateMode mode) {
    auto c = impl_->ForNode(Kind::Rotation, n, 0b001, {degrees, 0, 0}, duration, "Rotate");
    c->rotate = mode;
    return Add(std::move(c));
}

TweenRef TweenManager::ColorTo(Image* img, Color to, float duration) {
    return Add(impl_->ForWidget(Kind::ImageColor, img, img ? img->node() : nullptr, 0b1111, to,
                                duration, "ColorTo(Image)"));
}
TweenRef TweenManager::Fade(Image* img, float alpha, float duration) {
    // Only bit 3 is driven, so the black here never reaches the image.
    return Add(impl_->ForWidget(Kind::ImageColor, img, img ? img->node() : nullptr, 0b1000,
                                {0, 0, 0, alpha}, duration, "Fade(Image)"));
}
TweenRef TweenManager::ColorTo(Text* txt, Color to, float duration) {
    return Add(impl_->ForWidget(Kind::TextColor, txt, txt ? txt->node() : nullptr, 0b1111, to,
                                duration, "ColorTo(Text)"));
}
TweenRef TweenManager::Fade(Text* txt, float alpha, float duration) {
    return Add(impl_->ForWidget(Kind::TextColor, txt, txt ? txt->node() : nullptr, 0b1000,
                                {0, 0, 0, alpha}, duration, "Fade(Text)"));
}
TweenRef TweenManager::Fade(OpacityGroup* g, float alpha, float duration) {
    // A group has a single value, kept in slot 0, unlike an image's or text's alpha in slot 3.
    return Add(impl_->ForWidget(Kind::GroupAlpha, g, g ? g->node() : nullptr, 0b0001,
                                {alpha, 0, 0, 0}, duration, "Fade(OpacityGroup)"));
}

TweenRef TweenManager::ShakePosition(Node* n, float duration, Vec3 strength, int vibrato,
                                     float randomness, bool fadeOut) {
    auto c = impl_->ForNode(Kind::Shake, n, 0b111, {}, duration, "ShakePosition");
    // Replaces the default ease so the path's points are passed at an even pace.
    c->ease = Ease::Linear;
    c->strength = strength;
    c->vibrato = vibrato;
    c->randomness = randomness;
    c->fadeOut = fadeOut;
    return Add(std::move(c));
}

int TweenManager::Kill(const void* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    // Only the tweens that exist now; callbacks run by completing may add more.
    const size_t count = impl_->cores.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore& c = *impl_->cores[i];
        if (c.dead || c.target != target) continue;
        impl_->KillCore(c, complete);
        ++n;
    }
    return n;
}

// Runs no callbacks, so the list cannot grow under this loop. Step passes over the dead cores, so
// the node's pointers in them are not used again.
int TweenManager::KillOwnedBy(const Node* owner) {
    if (!owner) return 0;
    int n = 0;
    for (auto& c : impl_->cores) {
        if (c->dead || (c->owner != owner && c->target != owner)) continue;
        impl_->MarkDead(*c);
        ++n;
    }
    return n;
}

void TweenManager::KillAll(bool complete) {
    const size_t count = impl_->cores.size();
    // The count is taken first, so tweens made by completion callbacks survive.
    for (size_t i = 0; i < count; ++i) impl_->KillCore(*impl_->cores[i], complete);
}

bool TweenManager::IsTweening(const void* target) const {
    if (!target) return false;
    for (auto& c : impl_->cores)
        if (!c->dead && c->target == target) return true;
    return false;
}

size_t TweenManager::activeCount() const {
    // Includes tweens still waiting in their delay.
    return impl_->alive;
}

void TweenManager::Step(float dt) {
    Impl& m = *impl_;
    // An inner step would compact the list and shift its slots while the outer loop is still
    // walking it.
    if (m.stepping) {
        log::Error("TweenManager::Step called from inside a tween callback; ignored");
        return;
    }
    // Written as a negation so that NaN is caught too. The step still runs with 0, so tweens
    // without a delay start and zero-long ones finish.
    if (!(dt > 0) || !std::isfinite(dt)) dt = 0;
    m.stepping = true;
    // Tweens made during the step sit past `count` and wait for the next one.
    const size_t count = m.cores.size();
    for (size_t i = 0; i < count; ++i) {
        TweenCore& c = *m.cores[i];
        if (!c.dead) m.Advance(c, dt);
    }
    m.stepping = false;
    m.Compact();
}

}  // namespace eng
