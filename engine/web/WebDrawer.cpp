/*
 * Turns the scene tree into a flat list of draw commands and hands it to the page together with
 * the canvas areas to repaint. Draw keeps two lists: Record walks the nodes and fills the new one,
 * and Changes compares it with the previous frame's. Record has to run first, because it also sets
 * the letterbox and the clip stack that the emitting methods read. Pictures are loaded on first
 * use and belong to their sprites, while rendered texts belong to the drawer and are swept once
 * unused.
 */
#include "engine/web/WebDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/OpacityGroup.h"
#include "engine/Scene.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/web/WebCalls.h"

namespace eng::web {
namespace {

// Past this share of the canvas, drawing it whole is as cheap as clipping.
constexpr float kWholeShare = 0.5f;
// With more separate areas than this, Changes puts one bounding rectangle in their place.
constexpr size_t kMostAreas = 12;
// Texts unused for this many frames give their canvases back.
constexpr uint64_t kTextFrames = 90;

// Packs a colour as 0xRRGGBB. The 24 bits fit a float's mantissa, so the value is exact: (1, 0.5,
// 0) becomes 255, 128, 0 and so 16744448.
float Rgb(Color c) {
    const auto ch = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    return static_cast<float>((ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b));
}

// Starts at 1 because PictureId stores the id as the sprite's texture pointer, where 0 would read
// as not loaded.
int g_nextPicture = 1;

}  // namespace

// Undoes the letterbox and turns y upwards, with the origin at the bottom left. For a 400x800
// design on a 500x800 canvas the scale is 1 and x is 50, so canvas point (50, 0) becomes (0, 800).
Vec2 Letterbox::ToDesign(float px, float py) const {
    if (scale <= 0) return {};
    return {(px - x) / scale, height / scale - (py - y) / scale};
}

Letterbox Letterbox::Fit(Vec2 design, int outWidth, int outHeight) {
    Letterbox b;
    if (design.x <= 0 || design.y <= 0 || outWidth <= 0 || outHeight <= 0) return b;
    b.scale = std::min(outWidth / design.x, outHeight / design.y);
    b.width = design.x * b.scale;
    b.height = design.y * b.scale;
    b.x = std::floor((outWidth - b.width) / 2);
    b.y = std::floor((outHeight - b.height) / 2);
    return b;
}

int WebDrawer::picturesAsked() {
    return g_nextPicture - 1;
}

WebDrawer::~WebDrawer() {
    // Pictures are not dropped here: their sprites hold the function that does it.
    for (auto& [key, e] : texts_) plk_text_drop(e.id);
}

// The bounds are not compared, since Push derives them from the matrix and the clip.
bool WebDrawer::Command::SameAs(const Command& o) const {
    if (kind != o.kind || id != o.id || rgb != o.rgb || alpha != o.alpha) return false;
    for (int i = 0; i < 6; ++i)
        if (m[i] != o.m[i]) return false;
    for (int i = 0; i < 4; ++i)
        if (clip[i] != o.clip[i]) return false;
    return true;
}

bool WebDrawer::Draw(Scene& scene, int outWidth, int outHeight, bool whole) {
    ++frame_;
    // The swap keeps the previous frame's commands for comparison and gives Record the older
    // buffer to clear and refill.
    last_.swap(commands_);
    Record(scene, outWidth, outHeight);
    if (whole || outWidth != lastWidth_ || outHeight != lastHeight_) {
        // An empty list stands for the whole canvas.
        areas_.clear();
    } else {
        Changes();
        if (areas_.size() == 1 && areas_[0] >= areas_[2]) {
            areas_.clear();
            Sweep();
            return false;
        }
    }
    lastWidth_ = outWidth;
    lastHeight_ = outHeight;
    plk_draw(commands_.data(), static_cast<int>(commands_.size()), areas_.data(),
             static_cast<int>(areas_.size() / 4));
    Sweep();
    return true;
}

void WebDrawer::Record(Scene& scene, int outWidth, int outHeight) {
    design_ = scene.designSize();
    box_ = Letterbox::Fit(design_, outWidth, outHeight);
    commands_.clear();
    // Nothing is drawn over the bars: the canvas is the whole screen of the game.
    clips_ = {box_.x, box_.y, box_.x + std::round(box_.width), box_.y + std::round(box_.height)};
    DrawNode(scene.root(), Affine{1, 0, 0, 1, 0, 0}, 1);
}

// The changed areas: commands of either frame that the other lacks, matched in order (a
// command drawn the same in both frames, in the same order relative to the others it is
// matched with, leaves its pixels alone).
void WebDrawer::Changes() {
    std::vector<float> dirty;
    const auto add = [&](const Command& c) { dirty.insert(dirty.end(), c.bounds, c.bounds + 4); };
    size_t i = 0, j = 0;
    constexpr size_t kLook = 16;
    while (i < last_.size() || j < commands_.size()) {
        if (i < last_.size() && j < commands_.size() && last_[i].SameAs(commands_[j])) {
            ++i, ++j;
            continue;
        }
        // Resynchronise: the nearest match ahead in either list.
        bool found = false;
        // Tries the pairs with the fewest skipped commands first. Going from A B C to A X C, B and
        // X differ, and the match at C is found with one skipped on each side, so only B and X are
        // marked. The limit keeps the search at 152 pairs at most; a match missed beyond it only
        // makes the repainted area larger.
        for (size_t d = 1; d <= kLook && !found; ++d) {
            for (size_t k = 0; k <= d && !found; ++k) {
                const size_t a = i + k, b = j + (d - k);
                if (a < last_.size() && b < commands_.size() && last_[a].SameAs(commands_[b])) {
                    for (; i < a; ++i) add(last_[i]);
                    for (; j < b; ++j) add(commands_[j]);
                    found = true;
                }
            }
        }
        if (!found) {
            if (i < last_.size()) add(last_[i++]);
            if (j < commands_.size()) add(commands_[j++]);
        }
    }
    areas_.clear();
    if (dirty.empty()) {
        areas_ = {0, 0, 0, 0};  // nothing: x0 >= x1
        return;
    }
    // Merge overlapping areas until none overlap, then cap their number.
    std::vector<float> merged;
    for (size_t k = 0; k < dirty.size(); k += 4) {
        // Adds a margin on top of the one from Push, then cuts to the canvas. Draw comes here only
        // when the size is unchanged, so lastWidth_ and lastHeight_ are also the present size.
        float r[4] = {std::floor(dirty[k]) - 1, std::floor(dirty[k + 1]) - 1,
                      std::ceil(dirty[k + 2]) + 1, std::ceil(dirty[k + 3]) + 1};
        r[0] = std::max(r[0], 0.0f), r[1] = std::max(r[1], 0.0f);
        r[2] = std::min(r[2], float(lastWidth_)), r[3] = std::min(r[3], float(lastHeight_));
        if (r[0] >= r[2] || r[1] >= r[3]) continue;
        bool grew = true;
        // The search restarts after each merge, because the grown rectangle may now reach one it
        // had already passed. Touching edges count as overlap. Each round removes a rectangle, so
        // the loop ends.
        while (grew) {
            grew = false;
            for (size_t m = 0; m < merged.size(); m += 4) {
                if (r[0] <= merged[m + 2] && r[2] >= merged[m] && r[1] <= merged[m + 3] &&
                    r[3] >= merged[m + 1]) {
                    r[0] = std::min(r[0], merged[m]), r[1] = std::min(r[1], merged[m + 1]);
                    r[2] = std::max(r[2], merged[m + 2]), r[3] = std::max(r[3], merged[m + 3]);
                    merged.erase(merged.begin() + long(m), merged.begin() + long(m) + 4);
                    grew = true;
                    break;
                }
            }
        }
        merged.insert(merged.end(), r, r + 4);
    }
    if (merged.empty()) {
        areas_ = {0, 0, 0, 0};
        return;
    }
    if (merged.size() / 4 > kMostAreas) {
        float u[4] = {merged[0], merged[1], merged[2], merged[3]};
        for (size_t m = 4; m < merged.size(); m += 4) {
            u[0] = std::min(u[0], merged[m]), u[1] = std::min(u[1], merged[m + 1]);
            u[2] = std::max(u[2], merged[m + 2]), u[3] = std::max(u[3], merged[m + 3]);
        }
        merged.assign(u, u + 4);
    }
    // The rectangles no longer overlap, so the sum counts no pixel twice. On an 800x600 canvas,
    // more than 240000 pixels leaves areas_ empty and the canvas is drawn whole.
    float area = 0;
    for (size_t m = 0; m < merged.size(); m += 4)
        area += (merged[m + 2] - merged[m]) * (merged[m + 3] - merged[m + 1]);
    if (area > kWholeShare * float(lastWidth_) * float(lastHeight_)) return;  // whole canvas
    areas_ = std::move(merged);
}

void WebDrawer::Sweep() {
    // Frames are counted, not time. As the sweep runs at most every 90 frames, a text goes between
    // 91 and 180 drawn frames after its last use.
    if (frame_ - lastSweep_ < kTextFrames) return;
    lastSweep_ = frame_;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > kTextFrames) {
            plk_text_drop(it->second.id);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws a node's own content first and then its children over it. The alpha is passed by value, so
// a group's opacity reaches its node and descendants but not its siblings.
void WebDrawer::DrawNode(Node& n, const Affine& p, float alpha) {
    if (!n.activeSelf() || n.destroyed()) return;
    float c, s;
    CosSinDegrees(n.rotation(), c, s);
    const Vec3 pos = n.localPosition(), sc = n.localScale();
    // Scales, then rotates, then moves; (a, b) is where the x axis goes and (c, d) the y axis.
    // Turned by 90 degrees at scale 2, the point (1, 0) lands on (0, 2) before the move.
    const Affine l{c * sc.x, s * sc.x, -s * sc.y, c * sc.y, pos.x, pos.y};
    const Affine m{p.a * l.a + p.c * l.b,          p.b * l.a + p.d * l.b,
                   p.a * l.c + p.c * l.d,          p.b * l.c + p.d * l.d,
                   p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
    // A pass of its own before drawing, so that an opacity group listed after an image on the same
    // node still fades that image.
    bool clips = false;
    for (auto& comp : n.components()) {
        if (!comp->enabled()) continue;
        if (const OpacityGroup* g = comp->AsOpacityGroup())
            alpha *= std::clamp(g->alpha(), 0.0f, 1.0f);
        else if (dynamic_cast<const ScrollView*>(comp.get()))
            clips = true;
    }
    if (!(alpha > 0)) return;  // a transparent group hides its whole subtree
    for (auto& comp : n.components()) {
        if (!comp->enabled()) continue;
        const Component* cp = comp.get();
        if (auto* img = dynamic_cast<const Image*>(cp))
            DrawImage(n, *img, m, alpha);
        else if (auto* txt = dynamic_cast<const Text*>(cp))
            DrawText(n, *txt, m, alpha);
    }
    if (clips) {
        // The scroll view's rectangle on the canvas, within the clip it is drawn in.
        const Rect r = n.LocalRect();
        // A turned view has slanted edges, but clips are upright rectangles, so the box around its
        // four corners is used.
        const float xs[4] = {r.x, r.x + r.w, r.x + r.w, r.x};
        const float ys[4] = {r.y, r.y, r.y + r.h, r.y + r.h};
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int k = 0; k < 4; ++k) {
            const float wx = m.a * xs[k] + m.c * ys[k] + m.tx,
                        wy = m.b * xs[k] + m.d * ys[k] + m.ty;
            const float px = box_.x + (wx + design_.x / 2) * box_.scale;
            const float py = box_.y + (design_.y / 2 - wy) * box_.scale;
            x0 = std::min(x0, px), x1 = std::max(x1, px), y0 = std::min(y0, py),
            y1 = std::max(y1, py);
        }
        const size_t t = clips_.size() - 4;
        // Cutting to the enclosing clip keeps a nested view inside the outer one. With no overlap
        // the result is empty or inverted, which the test before the children catches.
        const float nc[4] = {
            std::max(std::floor(x0), clips_[t]), std::max(std::floor(y0), clips_[t + 1]),
            std::min(std::ceil(x1), clips_[t + 2]), std::min(std::ceil(y1), clips_[t + 3])};
        // Pushed only after the node's own images and texts were emitted, so it limits the
        // children alone. The resize at the end has to take it off again, even when no child was
        // drawn.
        clips_.insert(clips_.end(), nc, nc + 4);
    }
    const size_t t = clips_.size() - 4;
    // A scroll view scrolled or sized to nothing shows none of its content.
    if (clips_[t] < clips_[t + 2] && clips_[t + 1] < clips_[t + 3])
        for (size_t i = 0; i < n.childCount(); ++i) DrawNode(*n.child(i), m, alpha);
    if (clips) clips_.resize(clips_.size() - 4);
}

int WebDrawer::PictureId(Sprite& sprite) {
    // The pointer is no address but the picture's id in disguise, and must not be dereferenced.
    if (sprite.texture()) return static_cast<int>(reinterpret_cast<intptr_t>(sprite.texture()));
    const int id = g_nextPicture++;
    if (const auto& bytes = sprite.bytes())
        plk_image_load(id, bytes->data(), static_cast<int>(bytes->size()));
    else
        plk_image_load(id, sprite.file().c_str(), -1);
    // The drop function captures nothing, so a sprite can release its picture after this drawer is
    // gone.
    sprite.SetTexture(reinterpret_cast<void*>(static_cast<intptr_t>(id)), [](void* t) {
        plk_image_drop(static_cast<int>(reinterpret_cast<intptr_t>(t)));
    });
    return id;
}

void WebDrawer::DrawImage(const Node& n, const Image& img, const Affine& m, float alpha) {
    const Color col = img.color();
    if (!(col.a * alpha > 0)) return;
    const Rect r = n.LocalRect();
    if (r.w == 0 || r.h == 0) return;
    if (img.sprite())
        Emit(Command::Picture, PictureId(*img.sprite()), col, alpha, m, r);
    else
        Emit(Command::Fill, 0, col, alpha, m, r);
}

const WebDrawer::TextEntry* WebDrawer::TextFor(const Text& t, const std::string& s, int px,
                                               int spacing, int wrap) {
    const float rgb = Rgb(t.color());
    std::string key = s;
    // The zero byte parts the text from the numbers; without it "a1" at size 2 and "a" at size 12
    // would begin alike. The colour is in the key, so a new colour renders the text again, while
    // alpha is not, so a fade reuses it.
    key += '\0';
    key += std::to_string(px) + ',' + std::to_string(spacing) + ',' + std::to_string(wrap) + ',' +
           std::to_string(int(t.align())) + ',' + (t.bold() ? '1' : '0') + ',' +
           std::to_string(static_cast<uint32_t>(rgb));
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        TextEntry e;
        // Ids are not reused, so in SameAs a new text cannot pass for a dropped one that the
        // previous frame still lists.
        e.id = nextText_++;
        const int packed = plk_text_make(e.id, s.c_str(), px, t.bold() ? 1 : 0, spacing,
                                         static_cast<int>(t.align()), wrap, static_cast<int>(rgb));
        e.width = packed / 65536;
        e.height = packed % 65536;
        it = texts_.emplace(std::move(key), e).first;
    }
    it->second.lastUsed = frame_;
    return &it->second;
}

void WebDrawer::DrawText(const Node& n, const Text& t, const Affine& m, float alpha) {
    const std::string& s = t.text();
    if (s.empty() || !(t.color().a * alpha > 0)) return;
    const Rect r = n.LocalRect();
    // Texts are rendered at canvas resolution: size 32 at scale 1.25 is made at 40 pixels.
    // Resizing the canvas can therefore give a text a new entry, and the old one is swept later.
    const int px = std::max(1, static_cast<int>(std::lround(t.fontSize() * box_.scale)));
    const int spacing = static_cast<int>(std::lround(t.letterSpacing() * box_.scale));
    const int wrap = r.w > 0 ? static_cast<int>(std::floor(r.w * box_.scale)) : 0;
    const TextEntry* e = TextFor(t, s, px, spacing, wrap);
    if (!e || e->width <= 0) return;
    // Back to design units, because Emit multiplies by the scale again; on an unscaled node one
    // text pixel then covers one canvas pixel.
    const float bw = e->width / box_.scale, bh = e->height / box_.scale;
    float bx = r.x + (r.w - bw) / 2;
    if (t.align() == TextAlign::Left) bx = r.x;
    if (t.align() == TextAlign::Right) bx = r.x + r.w - bw;
    const float by = r.y + (r.h - bh) / 2;
    Emit(Command::Label, e->id, t.color(), alpha, m, Rect{bx, by, bw, bh});
}

void WebDrawer::Emit(Command::Kind kind, int id, Color col, float alpha, const Affine& m,
                     const Rect& r) {
    // The unit square (u right, v down the picture) onto the canvas: local point
    // (r.x + u w, r.y + (1 - v) h), then the node's affine, then the letterbox (y down).
    const float s = box_.scale;
    Command c;
    c.kind = static_cast<float>(kind);
    c.id = static_cast<float>(id);
    c.rgb = Rgb(col);
    c.alpha = std::clamp(col.a * alpha, 0.0f, 1.0f);
    // Example: an upright 100x100 rectangle centred in a 400x800 design at scale 1, with r.x and
    // r.y at -50, gets the sides (100, 0) and (0, 100) and the origin (150, 350), its top left
    // corner.
    c.m[0] = s * m.a * r.w;
    c.m[1] = -s * m.b * r.w;
    c.m[2] = -s * m.c * r.h;
    c.m[3] = s * m.d * r.h;
    c.m[4] = box_.x + s * (m.a * r.x + m.c * (r.y + r.h) + m.tx + design_.x / 2);
    c.m[5] = box_.y + s * (design_.y / 2 - m.b * r.x - m.d * (r.y + r.h) - m.ty);
    const float corners[8] = {
        c.m[4],          c.m[5],          c.m[4] + c.m[0],          c.m[5] + c.m[1],
        c.m[4] + c.m[2], c.m[5] + c.m[3], c.m[4] + c.m[0] + c.m[2], c.m[5] + c.m[1] + c.m[3]};
    Push(c, corners);
}

void WebDrawer::Push(Command& c, const float corners[8]) {
    if (!(c.alpha > 0)) return;
    float x0 = corners[0], x1 = corners[0], y0 = corners[1], y1 = corners[1];
    for (int k = 1; k < 4; ++k) {
        x0 = std::min(x0, corners[2 * k]), x1 = std::max(x1, corners[2 * k]);
        y0 = std::min(y0, corners[2 * k + 1]), y1 = std::max(y1, corners[2 * k + 1]);
    }
    // Drops what has shrunk to a line or a point, such as a node scaled to zero.
    if (!(x1 - x0 > 0.01f) || !(y1 - y0 > 0.01f)) return;
    const size_t t = clips_.size() - 4;
    // Copied into the command because the stack entry is gone once the scroll view's children are
    // done.
    std::copy(clips_.begin() + long(t), clips_.end(), c.clip);
    // A pixel more on every side for filtering and rounding, within the clip.
    c.bounds[0] = std::max(std::floor(x0) - 1, c.clip[0]);
    c.bounds[1] = std::max(std::floor(y0) - 1, c.clip[1]);
    c.bounds[2] = std::min(std::ceil(x1) + 1, c.clip[2]);
    c.bounds[3] = std::min(std::ceil(y1) + 1, c.clip[3]);
    if (c.bounds[0] >= c.bounds[2] || c.bounds[1] >= c.bounds[3]) return;  // nothing shows
    commands_.push_back(c);
}

}  // namespace eng::web
