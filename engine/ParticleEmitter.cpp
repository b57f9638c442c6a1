/*
 * Reads a particle description from JSON into an emitter and samples its curves over a particle's
 * life. ReadParticleEmitter starts from the defaults and lets a Reader overwrite one member at a
 * time; a value is written after it passes its checks, otherwise Bad reports it and the default
 * stays, so one bad member does not affect the others. Key lists are sorted while reading, and
 * ColorAt and SizeAt depend on that order: code that fills those lists itself must sort them too.
 */
#include "engine/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Parse.h"
#include "nlohmann/json.hpp"

namespace eng {

namespace {

using nlohmann::json;
using Warn = std::function<void(const std::string&)>;

// Without a cap a typing slip ("max": 100000) would make a burst cost a frame.
constexpr int kMostParticles = 512;

std::optional<float> Finite(const json& v) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<float>(d);
}

// Array channels outside 0..1 are clamped, not refused: [2, 0, 0] is read as opaque red. Channels
// run 0..1 here, so [255, 128, 0] gives 1, 1, 0.
std::optional<Color> ColorValue(const json& v) {
    if (v.is_string()) return ParseHexColor(v.get<std::string>());
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float ch[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            auto f = Finite(v[i]);
            if (!f) return std::nullopt;
            ch[i] = std::clamp(*f, 0.0f, 1.0f);
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    return std::nullopt;
}

class Reader {
public:
    Reader(const json& d, const Warn& w) : desc_(d), warn_(w) {}

    const json* Find(const char* key) const {
        auto it = desc_.find(key);
        return it == desc_.end() ? nullptr : &*it;
    }
    void Bad(const char* key, const json& v, const char* want) const {
        if (warn_)
            warn_(std::string("\"") + key + "\" " + v.dump() + " is not " + want +
                  "; default kept");
    }
    void Number(const char* key, float& out, float lo, float hi) const {
        const json* v = Find(key);
        if (!v) return;
        auto f = Finite(*v);
        if (!f || *f < lo || *f > hi)
            Bad(key, *v, "a number in range");
        else
            out = *f;
    }
    void Flag(const char* key, bool& out) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_boolean())
            Bad(key, *v, "true or false");
        else
            out = v->get<bool>();
    }
    // A number, or [min, max] to pick from.
    void SpanOf(const char* key, ParticleEmitter::Span& out, float lo, float hi) const {
        const json* v = Find(key);
        if (!v) return;
        // A lone 5 becomes {5, 5}; a number out of range is no array and falls through to Bad.
        if (auto f = Finite(*v); f && *f >= lo && *f <= hi) {
            out = {*f, *f};
            return;
        }
        if (v->is_array() && v->size() == 2) {
            auto a = Finite((*v)[0]), b = Finite((*v)[1]);
            if (a && b && *a >= lo && *b <= hi && *a <= *b) {
                out = {*a, *b};
                return;
            }
        }
        Bad(key, *v, "a number or [min, max] in range");
    }

private:
    const json& desc_;
    const Warn& warn_;
};

// Collects into a local list and moves it out at the end, so one bad entry drops the whole curve
// rather than leaving half of it. An empty list is refused as well.
template <class Key, class Value>
void Keys(const Reader& r, const char* key, std::vector<Key>& out, Value read) {
    const json* v = r.Find(key);
    if (!v) return;
    std::vector<Key> keys;
    bool ok = v->is_array() && !v->empty();
    if (ok) {
        for (const json& k : *v) {
            // An empty t also covers entries that are not pairs; testing it first below keeps k[1]
            // from being reached on them.
            auto t = k.is_array() && k.size() == 2 ? Finite(k[0]) : std::nullopt;
            Key entry;
            if (!t || *t < 0 || *t > 1 || !read(k[1], entry)) {
                ok = false;
                break;
            }
            entry.t = *t;
            keys.push_back(entry);
        }
    }
    if (!ok) {
        r.Bad(key, *v, "a list of [t 0..1, value]");
        return;
    }
    // Equal times keep their written order, which allows a hard step: with 0.5 given twice, Sample
    // ends on the first value at 0.5 and goes on from the second.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.t < b.t; });
    out = std::move(keys);
}

// Holds the first value before the first key and the last one after the last. Between keys it
// mixes: with scale 1 at 0.2 and 3 at 0.6, t = 0.3 gives k = 0.1 / 0.4 = 0.25 and a scale of 1.5.
template <class Key, class T, class Mix>
T Sample(const std::vector<Key>& keys, float t, T none, T Key::*value, Mix mix) {
    if (keys.empty()) return none;
    if (t <= keys.front().t) return keys.front().*value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            const float k = span > 0 ? (t - keys[i - 1].t) / span : 1;
            return mix(keys[i - 1].*value, keys[i].*value, k);
        }
    }
    return keys.back().*value;
}

}  // namespace

// White is the neutral answer for an empty list, as the result is multiplied into the particle's
// own colour.
Color ParticleEmitter::ColorAt(float t) const {
    return Sample(colorOverLife, t, Color::white(), &ColorKey::color,
                  [](Color a, Color b, float k) { return Lerp(a, b, k); });
}

float ParticleEmitter::SizeAt(float t) const {
    return Sample(sizeOverLife, t, 1.0f, &SizeKey::scale,
                  [](float a, float b, float k) { return Lerp(a, b, k); });
}

ParticleEmitter ReadParticleEmitter(const json& desc, const Warn& warn) {
    ParticleEmitter e;
    if (!desc.is_object()) {
        if (warn) warn("not an object; an effect with the default settings");
        return e;
    }
    const Reader r(desc, warn);
    constexpr float kBig = 1e6f;
    r.Number("duration", e.duration, 0, 3600);
    r.Flag("loop", e.loop);
    r.Flag("playOnAwake", e.playOnAwake);
    r.Number("rate", e.rate, 0, 1000);
    if (const json* v = r.Find("max")) {
        // Checked as 64 bits before the narrowing: 4294967301 read straight into an int could wrap
        // to 5 and pass.
        if (v->is_number_integer() && v->get<int64_t>() >= 0 && v->get<int64_t>() <= kMostParticles)
            e.maxParticles = v->get<int>();
        else
            r.Bad("max", *v, "a whole number 0..512");
    }
    if (const json* v = r.Find("bursts")) {
        std::vector<ParticleEmitter::Burst> bursts;
        bool ok = v->is_array();
        if (ok) {
            for (const json& b : *v) {
                auto t = b.is_array() && b.size() == 2 ? Finite(b[0]) : std::nullopt;
                // t comes first so that b[1] is read on pairs alone. The time has no upper limit,
                // but a burst later than the duration is not reached by the cycle.
                if (!t || *t < 0 || !b[1].is_number_integer() || b[1].get<int64_t>() < 0 ||
                    b[1].get<int64_t>() > kMostParticles) {
                    ok = false;
                    break;
                }
                bursts.push_back({*t, b[1].get<int>()});
            }
        }
        if (ok) {
            std::stable_sort(bursts.begin(), bursts.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
            e.bursts = std::move(bursts);
        } else {
            r.Bad("bursts", *v, "a list of [seconds, count]");
        }
    }
    // The lower limit keeps a life above zero; a particle of life 0 would be dropped at its first
    // update.
    r.SpanOf("lifetime", e.lifetime, 0.001f, 3600);
    r.SpanOf("speed", e.speed, -kBig, kBig);
    r.Number("angle", e.angle, -kBig, kBig);
    r.Number("spread", e.spread, 0, 360);
    r.Number("radius", e.radius, 0, kBig);
    r.SpanOf("size", e.size, 0, kBig);
    r.SpanOf("rotation", e.rotation, -kBig, kBig);
    r.SpanOf("spin", e.spin, -kBig, kBig);
    r.Flag("align", e.alignToMotion);
    if (const json* v = r.Find("gravity")) {
        // Both parts must be numbers; one good part is not used alone.
        auto x = v->is_array() && v->size() == 2 ? Finite((*v)[0]) : std::nullopt;
        auto y = v->is_array() && v->size() == 2 ? Finite((*v)[1]) : std::nullopt;
        if (x && y)
            e.gravity = {*x, *y};
        else
            r.Bad("gravity", *v, "[x, y]");
    }
    r.Number("drag", e.drag, 0, 100);
    if (const json* v = r.Find("color")) {
        if (auto c = ColorValue(*v))
            e.startColor = *c;
        else
            r.Bad("color", *v, "a colour (#rrggbb, #rrggbbaa or [r, g, b, a])");
    }
    Keys(r, "colorOverLife", e.colorOverLife, [](const json& v, ParticleEmitter::ColorKey& k) {
        auto c = ColorValue(v);
        if (c) k.color = *c;
        return c.has_value();
    });
    Keys(r, "sizeOverLife", e.sizeOverLife, [](const json& v, ParticleEmitter::SizeKey& k) {
        auto f = Finite(v);
        if (f && *f >= 0) k.scale = *f;
        return f && *f >= 0;
    });
    if (const json* v = r.Find("sprite")) {
        if (v->is_string())
            e.sprite = v->get<std::string>();
        else
            r.Bad("sprite", *v, "a picture path");
    }
    return e;
}

}  // namespace eng
