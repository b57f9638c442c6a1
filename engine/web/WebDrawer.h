#pragma once
// Draws a scene on the page's canvas through its 2D context. A frame is written down as a
// list of commands (a picture, a filled rectangle, a text, a spark), each with the transform
// that maps its unit square onto the canvas and the canvas pixels it can touch, and handed
// to the browser side in one call. Kept to the next frame, the list tells which parts of
// the canvas changed: only those are cleared and drawn again, and a frame that changes
// nothing is not drawn at all.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace eng {
class Node;
class Scene;
class Sprite;
class Image;
class Text;
}  // namespace eng

namespace eng::web {

// Where the design canvas lands on the page's canvas: its top-left corner and pixels per
// design pixel.
struct Letterbox {
    float x = 0, y = 0, scale = 1;
    float width = 0, height = 0;
    // Canvas pixel (y down) to design screen point (origin bottom-left, y up).
    Vec2 ToDesign(float px, float py) const;
    static Letterbox Fit(Vec2 design, int outWidth, int outHeight);
};

class WebDrawer {
public:
    WebDrawer() = default;
    ~WebDrawer();
    WebDrawer(const WebDrawer&) = delete;
    WebDrawer& operator=(const WebDrawer&) = delete;

    // Draws what changed since the last call (everything with `whole`). False when nothing
    // was drawn.
    bool Draw(Scene& scene, int outWidth, int outHeight, bool whole);
    const Letterbox& letterbox() const { return box_; }
    // Canvas areas drawn by the last Draw, as x0, y0, x1, y1 (empty: the whole canvas).
    const std::vector<float>& lastAreas() const { return areas_; }
    size_t textCount() const { return texts_.size(); }
    // Pictures handed to the browser so far (each decodes there in its own time).
    static int picturesAsked();

    // One draw call, as the browser side reads it: 20 floats.
    struct Command {
        enum Kind : int { Picture = 0, Fill = 1, Label = 2, Spark = 3 };
        float kind = 0, id = 0, rgb = 0, alpha = 1;
        float m[6] = {1, 0, 0, 1, 0, 0};  // canvas transform of the unit square
        float pad[2] = {0, 0};
        float bounds[4] = {0, 0, 0, 0};  // canvas pixels it can touch (x0, y0, x1, y1)
        float clip[4] = {0, 0, 0, 0};
        bool SameAs(const Command& o) const;
    };
    static_assert(sizeof(Command) == 20 * sizeof(float));

private:
    struct Affine {
        float a, b, c, d, tx, ty;
    };
    struct TextEntry {
        int id = 0;
        int width = 0, height = 0;
        uint64_t lastUsed = 0;
    };
    void Record(Scene& scene, int outWidth, int outHeight);
    void DrawNode(Node& n, const Affine& parent, float alpha);
    void DrawImage(const Node& n, const Image& img, const Affine& m, float alpha);
    void DrawText(const Node& n, const Text& t, const Affine& m, float alpha);
    // A command over the local rectangle `r` mapped by `m`.
    void Emit(Command::Kind kind, int id, Color col, float alpha, const Affine& m, const Rect& r);
    void Push(Command& c, const float corners[8]);
    int PictureId(Sprite& sprite);
    const TextEntry* TextFor(const Text& t, const std::string& s, int px, int spacing, int wrap);
    void Changes();
    void Sweep();

    Letterbox box_;
    Vec2 design_{640, 1136};
    std::vector<Command> commands_, last_;
    std::vector<float> clips_;  // stack of x0, y0, x1, y1
    std::vector<float> areas_;
    int lastWidth_ = -1, lastHeight_ = -1;
    uint64_t frame_ = 0, lastSweep_ = 0;
    std::unordered_map<std::string, TextEntry> texts_;
    int nextText_ = 1;
};

}  // namespace eng::web
