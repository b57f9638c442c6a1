/*
 * Paints the larger interface pictures: buttons, bars, emblems, store cards, ads and effect
 * sprites. PaintInterface chooses a painter by the picture's name and runs it on the Ctx, which
 * carries the canvas, the skin's style, the list entry and the shared kit. Sizes are taken from
 * the canvas's width and height, and the skin's shading switches between variants, neon above all.
 * Pictures made of other pictures fetch them through DrawSub, which keeps finished ones in a cache
 * shared by all threads. Painters work from back to front, so their order of calls matters.
 */
#include "tools/assets/Interface.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "tools/assets/Icons.h"
#include "tools/assets/Looks.h"
#include "tools/assets/Pictures.h"

namespace art {
namespace {

constexpr float kPi = 3.14159265358979f;
const RGBA kWhite{1, 1, 1, 1};
const RGBA kInk{0.1f, 0.1f, 0.13f, 1};

// Cuts the name at its last underscore: "Logo_en" gives "Logo". A name without one, or with one
// only at the very start, comes back whole, so the result is empty only for an empty name.
std::string Base(const std::string& name) {
    const auto at = name.rfind('_');
    return at == std::string::npos || at == 0 ? name : name.substr(0, at);
}

// The counterpart of Base: "Logo_en" gives "en". It is empty exactly where Base finds nothing to
// cut, and also when the underscore is the last character.
std::string Suffix(const std::string& name) {
    const auto at = name.rfind('_');
    return at == std::string::npos || at == 0 ? std::string() : name.substr(at + 1);
}

// UTF-8 text split into its characters.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character has. An "A" followed by a Chinese
        // character of three bytes gives two strings, of 1 and 3 bytes. The text must be valid
        // UTF-8; a sequence cut short at the end is clipped by substr and ends the loop.
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// True as soon as one byte is outside ASCII, so an accented Latin letter counts as wide too. The
// cast matters: where char is signed, such bytes are negative and would not compare as 0x80 or
// more.
bool HasWideCharacters(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
}

// Another picture of the set (a brick, an icon, a background) painted at `w` x `h` pixels,
// to be composed into this one. The same picture at the same size comes up in several
// pictures and skin folders (bricks in the ads, every skin's preview), so each is painted
// once per run.
const Canvas& Sub(const Ctx& x, const Style& st, const std::string& name, int w, int h) {
    static std::mutex mutex;
    // Entries are never removed and the canvases are held by pointer, so a returned reference
    // stays valid until the program ends, however many pictures are added later.
    static std::map<std::string, std::unique_ptr<Canvas>> cache;
    // Rounding a tiny size can give 0; a canvas of at least one pixel is made in that case.
    w = std::max(1, w);
    h = std::max(1, h);
    // The skin is part of the key because the same name looks different in each skin, and so is
    // the size, as pictures are painted at their final size and not scaled.
    const std::string key =
        st.skin + "/" + name + "@" + std::to_string(w) + "x" + std::to_string(h);
    {
        // The lock covers the lookup alone and is released before painting. PaintPicture can come
        // back here for nested pictures, as PreviewBoard does for its bricks, and locking a
        // std::mutex twice in one thread would hang.
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = cache.find(key); it != cache.end()) return *it->second;
    }
    auto c = std::make_unique<Canvas>(w, h);
    // An entry made up for this call: just name, size and scale are set, the other fields keep
    // their defaults.
    PictureEntry e;
    e.name = name;
    e.width = w;
    e.height = h;
    e.scale = 1;
    PaintPicture(*c, st, e, x.kit, x.warnings);
    std::lock_guard<std::mutex> lock(mutex);
    // Two threads may have painted the same one; both are alike, the first stays.
    return *cache.emplace(key, std::move(c)).first->second;
}

void DrawSub(Ctx& x, const Style& st, const std::string& name, float x0, float y0, float w, float h,
             float alpha = 1) {
    // Position and size are rounded separately to whole pixels, so the cached picture is copied
    // without resampling. Tiles of equal size share one cache entry, but their seams can be off by
    // a pixel when the size has a fraction.
    const Canvas& sub =
        Sub(x, st, name, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
    x.c.Draw(sub, static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), alpha);
}

// Takes the centre, where PaintIcon expects the top left corner.
void Icon(Ctx& x, const char* name, float cx, float cy, float size) {
    PaintIcon(x.c, x.st, name, cx - size / 2, cy - size / 2, size);
}

// Words fitted into `target`, set off from their plate in the skin's look.
void Words(Ctx& x, const std::string& text, Box target, RGBA col, RGBA under) {
    // One character outside ASCII moves the whole text to the word font; the two fonts are not
    // mixed within a text.
    DigitFont& font = HasWideCharacters(text) ? x.kit.words : x.kit.digits;
    const Coverage cov = font.Render(text);
    int tx0, ty0, tx1, ty1;
    cov.Tight(tx0, ty0, tx1, ty1);
    // Height of the letters in the large rendering, not on the canvas. Stroke widths are taken
    // from it because they are applied before the text is scaled: letters 200 pixels high get a
    // ring of 20, whatever the target's size.
    const float cap = static_cast<float>(ty1 - ty0);
    const float h = target.y1 - target.y0;
    switch (x.st.shading) {
        case Shading::Soft:
        case Shading::Glass:
        case Shading::Organic:
            // A dark shade of the plate, moved down by 5 % of the target's height, goes first and
            // shows below the words as a soft shadow.
            StampFit(x.c, cov, target.Shift(0, h * 0.05f), WithAlpha(Shade(under, 0.55f), 0.6f));
            StampFit(x.c, cov, target, col);
            break;
        case Shading::Neon: {
            // The halo is the same text stroked 7 % of the letter height wider, stamped together
            // with the words so that the two line up.
            const Coverage halo = font.Render(text, static_cast<int>(cap * 0.07f));
            StampFit(x.c, cov, target, col, 1, &halo, WithAlpha(under, 0.55f));
            break;
        }
        case Shading::Bold: {
            // Dark words would only smear into a dark stroke or shadow: they stand plain.
            if (Luminance(col) < 0.3f) {
                StampFit(x.c, cov, target, col);
                break;
            }
            // A stroke wide enough for Latin letters fills the strokes of Chinese ones, so
            // those get a hard offset shadow instead.
            if (HasWideCharacters(text)) {
                StampFit(x.c, cov, target.Shift(h * 0.05f, h * 0.05f), x.st.outline);
                StampFit(x.c, cov, target, col);
                break;
            }
            const Coverage ring = font.Render(text, static_cast<int>(cap * 0.10f));
            StampFit(x.c, cov, target, col, 1, &ring, x.st.outline);
            break;
        }
    }
}

// The game's name, one character to a brick: the title of the home panel and the loading
// screen. The words come with the list entry, one entry per language.
void Logo(Ctx& x) {
    // An empty text becomes a question mark, so there is at least one brick and the divisions by n
    // below hold.
    const std::vector<std::string> chars = Characters(x.pic.text.empty() ? "?" : x.pic.text);
    const int n = static_cast<int>(chars.size());
    const float w = x.W(), h = x.H();
    const float gap = h * 0.035f;
    // The smaller of two limits: 66 % of the height, or what n bricks and their gaps leave within
    // 97 % of the width. On 1000 x 200 pixels the gap is 7; four characters get 132 from the
    // height, eight get (970 - 49) / 8 = 115 from the width.
    const float side = std::min(h * 0.66f, (w * 0.97f - gap * (n - 1)) / n);
    const float total = n * side + (n - 1) * gap;
    const char* const numbers[] = {"2", "4", "8", "16", "32", "64", "128", "256", "512", "1024"};
    for (int i = 0; i < n; ++i) {
        // Colours go up the brick numbers and start over after ten characters. A number the skin
        // does not define takes the accent colour with white text.
        const auto it = x.st.bricks.find(numbers[i % 10]);
        const BrickColors col =
            it != x.st.bricks.end() ? it->second : BrickColors{x.st.accent, kWhite, x.st.accent};
        // A gentle wave, as if the bricks had just landed.
        const float lift = std::sin(i * 1.9f + 0.6f) * h * 0.06f;
        // The row is centred as a whole. The wave moves a brick by at most 6 % of the height, well
        // within the 17 % left above and below the largest brick.
        const float x0 = (w - total) / 2 + i * (side + gap), y0 = (h - side) / 2 + lift;
        const Box plate{x0, y0, x0 + side, y0 + side};
        // Adding the index gives neighbouring bricks different seeds, while the same picture gets
        // the same seeds on each run.
        const uint32_t seed = Seed(x.pic.name) + i;
        const Shape shape = PlateShape(x.st, plate, x.st.brickRadius * side, seed);
        PaintPlate(x.c, x.st, shape, plate, col.fill, col.edge, seed);
        // Characters outside ASCII get a smaller margin and so 68 % of the brick's side, against
        // 60 % for the others.
        const float inset = side * (HasWideCharacters(chars[i]) ? 0.16f : 0.2f);
        Words(x, chars[i], plate.Grow(-inset).Shift(0, -side * 0.02f), col.text, col.fill);
    }
}

// A mode button: the plate in the mode's colour with its emblem in a round well at the left;
// the label goes on the rest (about 30 % to 95 % of the width).
void ModeButton(Ctx& x, RGBA col, const char* emblem) {
    // Doubles the skin's corner radius for these buttons, but not beyond 0.5.
    Plate(x, col, std::min(0.5f, x.st.uiRadius * 2));
    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), 0.05f);
    const float ph = f.content.y1 - f.content.y0;
    // The well is placed by the content's height, not its width, so it looks the same on wide and
    // narrow buttons. It spans 0.26 to 0.98 of that height from the content's left edge.
    const float cy = (f.content.y0 + f.content.y1) / 2, cx = f.content.x0 + ph * 0.62f;
    const float r = ph * 0.36f;
    const Shape well = Circle(cx, cy, r);
    // A light medallion with the emblem in the button's colour reads at any size; neon keeps
    // its dark glass and lights the emblem instead.
    Style look = x.st;
    // Changes a copy of the style. The emblem's painter reads its colour from the style's icon
    // field, and the skin's own style must stay as it is for other pictures.
    look.icon = x.st.shading == Shading::Neon ? col : Shade(col, 0.9f);
    if (x.st.shading == Shading::Neon) {
        x.c.Paint(well, Fill::Solid(Shade(col, 0.12f)), 0.9f);
        x.c.Paint(Outline(well, r * 0.06f), Fill::Solid(col), 0.8f);
    } else {
        PaintGlyph(x.c, x.st, well, Mix(col, kWhite, 0.85f), r * 1.4f);
    }
    // Uses the altered style instead of the Icon helper, which would take the skin's normal icon
    // colour.
    PaintIcon(x.c, look, emblem, cx - r * 0.85f, cy - r * 0.85f, r * 1.7f);
}

// The well of the loading bar, shared by its frame and its fill so the two line up.
Shape BarWell(float w, float h) {
    // The same margin on all four sides. The radius h is more than half of the well's height of
    // 0.48 h, which asks for fully round ends.
    const float m = h * 0.26f;
    return RoundRect(m, m, w - m, h - m, h);
}

void LoadBarFrame(Ctx& x) {
    const float w = x.W(), h = x.H(), m = h * 0.1f;
    // For a height of 100 the plate runs from 10 to 86 and the well from 26 to 74, so the rim is
    // 16 wide above the well and 12 below it.
    const Box plate{m, m, w - m, h - m * 1.4f};
    const Shape track = RoundRect(plate.x0, plate.y0, plate.x1, plate.y1, h);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, track, plate, Shade(x.st.panel, 0.9f), x.st.accent2, 11);
    else
        PaintPlate(x.c, x.st, track, plate, x.st.panel, x.st.panelEdge, 11);
    const Shape well = BarWell(w, h);
    const RGBA groove = Mix(kInk, x.st.panelEdge, 0.4f);
    // Half transparent, so the groove darkens the plate it lies on and keeps a trace of its
    // colour.
    x.c.Paint(well, Fill::Linear(WithAlpha(groove, 0.5f), WithAlpha(groove, 0.3f), 0, 0, 0, h));
}

void LoadBarFill(Ctx& x) {
    const float w = x.W(), h = x.H();
    const Shape well = BarWell(w, h);
    const RGBA col = x.st.shading == Shading::Neon ? x.st.accent2 : x.st.accent;
    // The glow goes under the fill; painted later, it would haze over the bar.
    if (x.st.shading == Shading::Neon) x.c.Glow(well, col, h * 0.12f, 0.6f);
    x.c.Paint(well,
              Fill::Linear(Shade(col, 1.2f), Shade(col, 0.9f), 0, well.box.y0, 0, well.box.y1));
    // Diagonal stripes, so the bar reads as moving even when it stands still.
    const float band = h * 0.35f;
    std::vector<Shape> stripes;
    // Stripes and the spaces between them are equally wide, and each stripe leans right by 0.6 h
    // on its way up. Starting at -h and running past w covers both ends in spite of the slant; the
    // well then clips what sticks out.
    for (float sx = -h; sx < w + h; sx += band * 2)
        stripes.push_back(
            Polygon({sx, h, sx + band, h, sx + band + h * 0.6f, 0, sx + h * 0.6f, 0}));
    x.c.PaintClipped(Union(std::move(stripes)), well, Fill::Solid(kWhite), 0.18f);
    // A shrunken, raised copy of the well, clipped to the well itself, leaves a lighter band in
    // the upper part.
    x.c.PaintClipped(Translate(Grow(well, -h * 0.1f), 0, -h * 0.12f), well, Fill::Solid(kWhite),
                     0.25f);
}

void Spinner(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    const float r = s * 0.34f, w = s * 0.11f;
    x.c.Paint(Ring(cx, cy, r, w), Fill::Solid(x.st.starOff), 0.3f);
    const RGBA col = x.st.shading == Shading::Neon ? x.st.accent2 : x.st.accent;
    // A tail that fades out behind its head; the picture turns clockwise.
    x.c.Paint(Ring(cx, cy, r, w, -80, 200), Fill::Conic(WithAlpha(col, 0), col, cx, cy, -90));
    // The same 200 degrees at which the tail ends, now in radians for cos and sin. If one changes,
    // the other must follow, or the head comes off its tail.
    const float head = 200 * kPi / 180;
    // A radius of 0.62 w against the tail's half width of 0.5 w makes the head slightly thicker
    // than the tail.
    PaintGlyph(x.c, x.st, Circle(cx + r * std::cos(head), cy + r * std::sin(head), w * 0.62f), col,
               s * 0.5f);
}

void Dim(Ctx& x) {
    // Black in every skin, without rounded corners, so it can be laid over a whole screen.
    x.c.Paint(RoundRect(0, 0, x.W(), x.H(), 0), Fill::Solid({0, 0, 0, 1}), 0.62f);
}

void CountdownRing(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    const float r = s * 0.40f;
    const Box box{cx - r, cy - r, cx + r, cy + r};
    const Shape disc = Circle(cx, cy, r);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, disc, box, x.st.panel, x.st.accent, 5);
    else
        PaintPlate(x.c, x.st, disc, box, x.st.panel, x.st.panelEdge, 5);
    const float tr = r * 0.78f, tw = r * 0.13f;
    x.c.Paint(Ring(cx, cy, tr, tw), Fill::Solid(x.st.starOff), 0.45f);
    // The arc covers 290 of 360 degrees from the top, about four fifths of the track beneath it.
    // That share is fixed in the picture.
    PaintGlyph(x.c, x.st, Ring(cx, cy, tr, tw, -90, 200), x.st.accent, s * 0.4f);
    for (int i = 0; i < 12; ++i) {
        const float a = i * 30.0f * kPi / 180;
        const float ca = std::cos(a), sa = std::sin(a);
        // The twelve marks lie between 0.55 and 0.60 of the radius, clear of the track, whose
        // inner edge is at 0.715.
        x.c.Paint(Capsule(cx + ca * r * 0.55f, cy + sa * r * 0.55f, cx + ca * r * 0.6f,
                          cy + sa * r * 0.6f, r * 0.02f),
                  Fill::Solid(x.st.text), 0.35f);
    }
}

// One coin seen from the side at (cx, y): its rim below, its face on top.
void StackedCoin(Ctx& x, float cx, float y, float cw, float t, bool top) {
    const float ry = cw * 0.27f;
    // A second ellipse lowered by the thickness t, and a rectangle joining it to the upper one,
    // form the body below the face.
    const Shape side =
        Union(Ellipse(cx, y + t, cw / 2, ry), RoundRect(cx - cw / 2, y, cx + cw / 2, y + t, 0));
    const Shape face = Ellipse(cx, y, cw / 2, ry);
    // The whole silhouette is painted dark first; the bright face then covers the upper part and
    // leaves the rim showing underneath.
    PaintGlyph(x.c, x.st, Union(side, face), Shade(x.st.coin, 0.72f), cw);
    x.c.Paint(face, Fill::Linear(Shade(x.st.coin, 1.15f), x.st.coin, cx, y - ry, cx, y + ry));
    x.c.Paint(Outline(Ellipse(cx, y, cw * 0.36f, ry * 0.7f), cw * 0.03f),
              Fill::Solid(Shade(x.st.coin, 0.75f)), 0.8f);
    // The gleam is left out on coins with another one on top of them.
    if (top)
        x.c.Paint(Ellipse(cx - cw * 0.14f, y - ry * 0.35f, cw * 0.12f, ry * 0.22f),
                  Fill::Solid(kWhite), 0.5f);
}

void CoinStack(Ctx& x) {
    const float s = std::min(x.W(), x.H());
    const float cw = s * 0.34f, t = s * 0.07f;
    // Position as fractions of the canvas and the number of coins in the pile.
    struct Pile {
        float cx, base;
        int n;
    };
    // Back piles first, the tall one in front.
    const Pile piles[] = {{0.27f, 0.74f, 4}, {0.73f, 0.72f, 3}, {0.5f, 0.84f, 7}};
    // Coins are painted from the bottom up, one thickness apart, so each hides the face of the one
    // below and leaves its rim. On 200 x 200 pixels t is 14, and the tall pile rises from y = 168
    // to 168 - 6 * 14 = 84.
    for (const Pile& p : piles)
        for (int k = 0; k < p.n; ++k)
            StackedCoin(x, p.cx * x.W(), p.base * x.H() - k * t, cw, t, k == p.n - 1);
}

// The coin balance: a pill with the coin at its left end; the number goes on the pill.
void CoinBar(Ctx& x) {
    const float w = x.W(), h = x.H();
    const float m = h * 0.12f;
    // The pill starts at 0.45 h, behind the coin, whose centre is at 0.5 h and whose disc spans
    // 0.08 h to 0.92 h. The coin is painted last and hides the pill's left end.
    const Box plate{h * 0.45f, m, w - m, h - m * 1.3f};
    const Shape pill = RoundRect(plate.x0, plate.y0, plate.x1, plate.y1, h);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, pill, plate, x.st.panel, x.st.accent, 21);
    else
        PaintPlate(x.c, x.st, pill, plate, x.st.panel, x.st.panelEdge, 21);
    Icon(x, "Coin", h * 0.5f, h * 0.48f, h * 1.0f);
}

Shape RibbonBand(float w, float h) {
    // The notch is how far both ends are cut in at half height. WordRibbon repeats these two
    // values to keep its words clear of the cuts, so change them in both places.
    const float m = h * 0.12f, notch = h * 0.28f;
    return Polygon({m, m, w - m, m, w - m - notch, h / 2, w - m, h - m * 1.3f, m, h - m * 1.3f,
                    m + notch, h / 2},
                   h * 0.03f);
}

// A ribbon with words on it ("NEW BEST"), one entry per language.
void WordRibbon(Ctx& x) {
    const float w = x.W(), h = x.H();
    const RGBA col = x.st.heart;
    const Shape band = RibbonBand(w, h);
    const PlateFrame f = FramePlate(x.st, w, h, 0.08f);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, band, f.plate, Shade(col, 0.22f), col, 3);
    else
        PaintPlate(x.c, x.st, band, f.plate, col, Shade(col, 0.62f), 3);
    const float m = h * 0.12f, notch = h * 0.28f;
    // The words start 0.624 h from either edge, while the notches reach in to 0.40 h, so text
    // fitted to the full width still stays on the ribbon.
    const Box target{m + notch * 1.8f, h * 0.27f, w - m - notch * 1.8f, h * 0.66f};
    Words(x, x.pic.text, target, x.st.shading == Shading::Neon ? Shade(col, 1.6f) : kWhite, col);
}

// Rays behind a medal; white light in the look's colour.
void Rays(Ctx& x, float cx, float cy, float r, RGBA col, float alpha) {
    std::vector<Shape> rays;
    for (int i = 0; i < 14; ++i) {
        // Fourteen wedges about 25.7 degrees apart. da is half a wedge in radians, so each is
        // about 11.5 degrees wide and the gaps are a little wider than the rays.
        const float a = (i * 360.0f / 14) * kPi / 180, da = 0.1f;
        rays.push_back(Polygon({cx, cy, cx + r * std::cos(a - da), cy + r * std::sin(a - da),
                                cx + r * std::cos(a + da), cy + r * std::sin(a + da)}));
    }
    // One union, so the rays do not add up where they meet in the middle. The fill fades to
    // nothing at r, which hides the wedges' outer edges.
    x.c.Paint(Union(std::move(rays)),
              Fill::Radial(WithAlpha(col, alpha), WithAlpha(col, 0), cx, cy, r));
}

void EmblemWin(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() * 0.46f;
    Rays(x, cx, cy, s * 0.5f, x.st.star, 0.55f);
    // Two ribbon tails under the medal.
    const RGBA tail = x.st.accent;
    // The tails begin at the medal's centre and are covered by it afterwards, so no joint shows.
    // side mirrors the points; the right tail is a little darker.
    for (float side : {-1.0f, 1.0f}) {
        const Shape t = Polygon({cx + side * s * 0.05f, cy, cx + side * s * 0.24f, cy + s * 0.06f,
                                 cx + side * s * 0.30f, cy + s * 0.44f, cx + side * s * 0.20f,
                                 cy + s * 0.38f, cx + side * s * 0.12f, cy + s * 0.46f},
                                s * 0.01f);
        PaintGlyph(x.c, x.st, t, side < 0 ? tail : Shade(tail, 0.85f), s * 0.5f);
    }
    const float r = s * 0.27f;
    // The neon plate takes a dark face with the star colour as its edge, the other looks a bright
    // face with a darker edge. The star follows the same choice, coloured on dark and white on
    // bright.
    const Box box{cx - r, cy - r, cx + r, cy + r};
    const Shape medal = Circle(cx, cy, r);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, medal, box, Shade(x.st.star, 0.25f), x.st.star, 9);
    else
        PaintPlate(x.c, x.st, medal, box, x.st.star, Shade(x.st.star, 0.62f), 9);
    x.c.Paint(Outline(Circle(cx, cy, r * 0.78f), r * 0.05f), Fill::Solid(Shade(x.st.star, 0.7f)),
              0.7f);
    const Shape star = Star(cx, cy + r * 0.04f, r * 0.56f, r * 0.24f, 5, -90, r * 0.03f);
    PaintGlyph(x.c, x.st, star, x.st.shading == Shading::Neon ? x.st.star : kWhite, r);
}

void EmblemLose(Ctx& x) {
    // A star broken in two along a zigzag: the level was not won.
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() * 0.53f;
    const float r = s * 0.38f;
    const Shape star = Star(cx, cy, r, r * 0.43f, 5, -90, r * 0.04f);
    // The crack as x, y pairs from top to bottom. It starts and ends 1.2 radii from the centre,
    // beyond the star's tips, so that it cuts right through.
    const std::vector<float> zig = {cx - r * 0.02f, cy - r * 1.2f,  cx + r * 0.10f, cy - r * 0.42f,
                                    cx - r * 0.08f, cy + r * 0.02f, cx + r * 0.07f, cy + r * 0.42f,
                                    cx - r * 0.02f, cy + r * 1.2f};
    std::vector<float> left = {0, 0}, right = {x.W(), 0};
    // Both outlines follow the same zigzag, the left one closed through the left corners of the
    // canvas and the right one through the right corners. Together they split the canvas along the
    // crack.
    for (size_t i = 0; i < zig.size(); ++i) {
        left.push_back(zig[i]);
        right.push_back(zig[i]);
    }
    left.insert(left.end(), {0, x.H()});
    right.insert(right.end(), {x.W(), x.H()});
    const float gap = s * 0.012f;
    // Shrinking each side by gap before intersecting takes material from the broken edge, so the
    // halves are separate even before they are moved apart.
    const Shape l = Intersect(star, Grow(Polygon(left), -gap));
    const Shape rr = Intersect(star, Grow(Polygon(right), -gap));
    // Moved aside first, then turned about a point one radius below the centre. The opposite
    // angles of -6 and 5 degrees make the crack open toward the top.
    PaintGlyph(x.c, x.st, Rotate(Translate(l, -s * 0.025f, 0), cx, cy + r, -6), x.st.starOff,
               s * 0.5f);
    PaintGlyph(x.c, x.st, Rotate(Translate(rr, s * 0.025f, s * 0.01f), cx, cy + r, 5),
               Shade(x.st.starOff, 0.88f), s * 0.5f);
}

void PageTab(Ctx& x) {
    Plate(x, x.st.accent2, 0.5f, 0.08f);
}

// A store item's card (520 x 240): the skin's preview (140 x 200) goes in the well at
// (-165, 0) from the card's centre; name, price and buttons on the right.
void StoreCard(Ctx& x) {
    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), 0.06f);
    const float side = std::min(f.plate.x1 - f.plate.x0, f.plate.y1 - f.plate.y0);
    // The store sets the skin's light panel texts on the face, so a neon card stays dark, a
    // shade above the background it lies on.
    const RGBA face =
        x.st.shading == Shading::Neon ? Shade(x.st.panel, 1.12f) : Shade(x.st.panel, 1.04f);
    // The corner radius follows the skin but stops at 40 canvas pixels.
    const Shape shape = PlateShape(x.st, f.plate, std::min(x.st.uiRadius * side, 40.0f), 31);
    PaintPlate(x.c, x.st, shape, f.plate, face, x.st.panelEdge, 31);
    // Converts the 520-unit layout into canvas pixels. It comes from the width alone, so the
    // canvas has to keep the 520 to 240 proportion for the well to fit.
    const float k = x.W() / 520;
    // The well is 150 x 210 units, 5 more on each side than the preview. Its centre is at x = 95,
    // which is 165 left of the card's centre at 260.
    const Shape well = RoundRect(20 * k, 15 * k, 170 * k, 225 * k, 14 * k);
    x.c.Paint(well, Fill::Solid(kInk), x.st.shading == Shading::Neon ? 0.45f : 0.1f);
    x.c.Paint(Outline(Grow(well, -k), 2 * k), Fill::Solid(kInk), 0.15f);
}

// A small board in the look of the skin named by the suffix, so a player can judge a skin
// before buying it: its background, lanes, a few hanging bricks and the next brick.
void PreviewBoard(Ctx& x) {
    const Style& st = x.st;
    const float w = x.W(), h = x.H(), s = std::min(w, h);
    DrawSub(x, st, "Background", 0, 0, w, h);
    const float bw = w * 0.9f, bh = h * 0.74f, bx = (w - bw) / 2, by = h * 0.04f;
    DrawSub(x, st, "BoardBg", bx, by, bw, bh);
    // Five lanes take 525 of the board's 540 units; the remaining 15 are split into margins of 7.5
    // at the left and right.
    const float lane = bw * 105 / 540, left = bx + (bw - 5 * lane) / 2;
    // One list for each lane, from the top down. The strings are picture names that DrawSub looks
    // up, and the lists may differ in length.
    const std::vector<std::vector<const char*>> columns = {
        {"128", "16", "2"}, {"64", "8"}, {"2048", "256", "32", "4"}, {"512"}, {"1024", "8"}};
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t k = 0; k < columns[c].size(); ++k)
            DrawSub(x, st, columns[c][k], left + c * lane, by + lane * 0.15f + k * lane, lane,
                    lane);
    const float nf = lane * 1.25f;
    DrawSub(x, st, "NextFrame", (w - nf) / 2, h - nf - s * 0.03f, nf, nf);
    // Centred in the frame: both share the same bottom margin, and half the difference in size is
    // added to the top.
    DrawSub(x, st, "2", (w - lane) / 2, h - nf - s * 0.03f + (nf - lane) / 2, lane, lane);
    const Shape card = RoundRect(0, 0, w, h, s * 0.08f);
    // Rounds the corners of what has been painted so far. The border comes after it, so that its
    // own outer edge is not trimmed.
    x.c.Clip(card);
    x.c.Paint(Outline(Grow(card, -s * 0.012f), s * 0.02f),
              Fill::Solid(Mix(st.panelEdge, kWhite, 0.3f)), 0.9f);
}

// Every skin folder has every skin's preview (the store shows them all); each is painted
// once, in the look of the skin it shows.
void SkinPreview(Ctx& x) {
    // The suffix of the picture's name picks the skin to show. An unknown or missing suffix falls
    // back to the skin being painted.
    const auto it = x.kit.styles.find(Suffix(x.pic.name));
    const Style& st = it != x.kit.styles.end() ? it->second : x.st;
    // The cache key holds the shown skin, not the folder's, so the same preview is reused across
    // folders when the size is the same.
    x.c.Draw(Sub(x, st, "PreviewBoard", x.c.width(), x.c.height()), 0, 0);
}

// A price tag: a coin after the hole, the price goes on the rest.
void PriceTag(Ctx& x) {
    const float w = x.W(), h = x.H(), m = h * 0.1f;
    const Shape tag =
        Polygon({m, h / 2, h * 0.42f, m, w - m, m, w - m, h - m * 1.3f, h * 0.42f, h - m * 1.3f},
                h * 0.06f);
    // A real hole, so the ground shows through. It ends at 0.48 h, and the coin's disc begins at
    // about 0.60 h.
    const Shape holed = Subtract(tag, Circle(h * 0.4f, h / 2 - m * 0.15f, h * 0.08f));
    const PlateFrame f = FramePlate(x.st, w, h, 0.1f);
    if (x.st.shading == Shading::Neon)
        PaintPlate(x.c, x.st, holed, f.plate, Shade(x.st.accent2, 0.22f), x.st.accent2, 17);
    else
        PaintPlate(x.c, x.st, holed, f.plate, x.st.accent2, Shade(x.st.accent2, 0.62f), 17);
    Icon(x, "Coin", h * 0.88f, h * 0.47f, h * 0.66f);
}

void Halo(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    const RGBA glow = x.st.shading == Shading::Neon ? x.st.accent2 : x.st.accent;
    // The disc gets stronger outward, from 5 % to 30 %, so the middle stays clear for what is
    // placed there.
    x.c.Paint(Circle(cx, cy, s * 0.36f),
              Fill::Radial(WithAlpha(glow, 0.05f), WithAlpha(glow, 0.3f), cx, cy, s * 0.36f));
    const Shape ring = Ring(cx, cy, s * 0.36f, s * 0.045f);
    x.c.Glow(ring, glow, s * 0.12f, 0.9f);
    x.c.Paint(ring, Fill::Solid(Mix(glow, kWhite, 0.55f)));
}

// Frame for a house ad: a border in the look around a free middle, the "AD" mark goes in a
// corner.
void AdFrame(Ctx& x) {
    const float s = std::min(x.W(), x.H());
    const float m = s * 0.05f, bw = s * 0.035f;
    const Shape outer = RoundRect(m, m, x.W() - m, x.H() - m, s * 0.08f);
    // Shrinking by half the stroke's width before outlining keeps the border inside the outer
    // rectangle instead of letting it straddle the edge.
    PaintGlyph(x.c, x.st, Outline(Grow(outer, -bw / 2), bw), x.st.panelEdge, s * 0.3f);
    x.c.Paint(Outline(Grow(outer, -bw * 1.6f), bw * 0.25f), Fill::Solid(kWhite), 0.5f);
}

void AdBadge(Ctx& x) {
    Plate(x, x.st.coin, 0.3f, 0.08f);
    const PlateFrame f = FramePlate(x.st, x.W(), x.H(), 0.08f);
    const float ph = f.content.y1 - f.content.y0;
    // Pulls in all four sides by a fifth of the content's height, the left and right ones too, so
    // the margin is even around the text.
    const Box target = f.content.Grow(-ph * 0.2f);
    Words(x, x.pic.text.empty() ? "AD" : x.pic.text, target,
          x.st.shading == Shading::Neon ? x.st.coin : kInk, x.st.coin);
}

// House ads: the game's own modes, levels and skins on the skin's background, with a strip
// in the panel colour along the bottom quarter for a caption drawn over it.
void AdBackdrop(Ctx& x, float darken) {
    DrawSub(x, x.st, "Background", 0, 0, x.W(), x.H());
    // Darkens just the background, because callers run this before they place bricks and icons.
    if (darken > 0) x.c.Paint(RoundRect(0, 0, x.W(), x.H(), 0), Fill::Solid(kInk), darken);
}

void AdFinish(Ctx& x) {
    const float w = x.W(), h = x.H();
    // Fades in between 70 % and 80 % of the height. It must come after the scene, so that the
    // strip covers whatever hangs into it and the caption has an even ground.
    x.c.Paint(RoundRect(0, h * 0.7f, w, h, 0),
              Fill::Linear(WithAlpha(x.st.panel, 0), WithAlpha(x.st.panel, 0.88f), 0, h * 0.7f, 0,
                           h * 0.8f));
    x.c.Clip(RoundRect(0, 0, w, h, std::min(w, h) * 0.06f));
}

void Sparkles(Ctx& x, float cx, float cy, float r, int n, uint32_t seed) {
    // A fixed seed gives the same pattern on each run. The numbers are drawn in sequence, so
    // adding or reordering a draw moves all later sparkles.
    Rng rng(seed);
    for (int i = 0; i < n; ++i) {
        const float a = rng.Range(0, 2 * kPi), d = r * rng.Range(0.6f, 1.1f);
        const float sz = r * rng.Range(0.12f, 0.22f);
        x.c.Paint(Star(cx + d * std::cos(a), cy + d * std::sin(a), sz, sz * 0.18f, 4, -90),
                  Fill::Solid(kWhite), rng.Range(0.6f, 1.0f));
    }
}

void HouseAdClassic(Ctx& x) {
    const float w = x.W(), h = x.H();
    AdBackdrop(x, 0);
    // Two 1024s meeting and the 2048 they make.
    const float b = h * 0.36f;
    DrawSub(x, x.st, "1024", w * 0.1f, h * 0.12f, b, b);
    // The second brick sits at 98 % of a side below the first, so the two touch without a gap. The
    // arrow's middle lies level with the point one side down, next to that seam.
    DrawSub(x, x.st, "1024", w * 0.1f, h * 0.12f + b * 0.98f, b, b);
    const float ax = w * 0.1f + b * 1.15f, ay = h * 0.12f + b;
    PaintIcon(x.c, x.st, "ArrowRight", ax, ay - b * 0.3f, b * 0.6f);
    const float big = h * 0.56f, bx = w * 0.58f, by = h * 0.1f;
    // The light goes under the large brick and is wider than it: its radius is 0.62 of the side,
    // against 0.5 for half the brick.
    x.c.Paint(Circle(bx + big / 2, by + big / 2, big * 0.62f),
              Fill::Radial(WithAlpha(x.st.star, 0.55f), WithAlpha(x.st.star, 0), bx + big / 2,
                           by + big / 2, big * 0.62f));
    DrawSub(x, x.st, "2048", bx, by, big, big);
    Sparkles(x, bx + big / 2, by + big / 2, big * 0.62f, 7, 41);
    AdFinish(x);
}

void HouseAdHard(Ctx& x) {
    const float w = x.W(), h = x.H();
    AdBackdrop(x, 0.35f);
    const float b = h * 0.3f;
    const float left = w * 0.06f;
    const char* const row1[] = {"4096", "512", "8192"};
    const char* const row2[] = {"64", "2048", "1024"};
    for (int i = 0; i < 3; ++i) {
        DrawSub(x, x.st, row1[i], left + i * b, h * 0.03f, b, b);
        DrawSub(x, x.st, row2[i], left + i * b, h * 0.03f + b, b, b);
    }
    // Two rows of 0.30 h end at 0.63 h. The line fills 0.65 h to 0.70 h, directly above where
    // AdFinish starts its strip.
    DrawSub(x, x.st, "FailLine", 0, h * 0.03f + 2 * b + h * 0.02f, w, h * 0.05f);
    const float f = h * 0.62f;
    x.c.Paint(Circle(w * 0.78f, h * 0.38f, f * 0.55f),
              Fill::Radial(WithAlpha(x.st.danger, 0.6f), WithAlpha(x.st.danger, 0), w * 0.78f,
                           h * 0.38f, f * 0.55f));
    PaintIcon(x.c, x.st, "Flame", w * 0.78f - f / 2, h * 0.38f - f / 2, f);
    AdFinish(x);
}

void HouseAdLevels(Ctx& x) {
    const float w = x.W(), h = x.H();
    AdBackdrop(x, 0);
    const float cell = h * 0.27f, gap = cell * 0.12f;
    const float total = 5 * cell + 4 * gap, x0 = (w - total) / 2, y0 = h * 0.06f;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) {
            // Counts row by row from 1 to 10; levels 8 to 10 are shown locked and get neither a
            // number nor stars.
            const int level = row * 5 + col + 1;
            const float cx = x0 + col * (cell + gap), cy = y0 + row * (cell + gap * 1.6f);
            const bool locked = level > 7;
            DrawSub(x, x.st, locked ? "LevelCellLocked" : "LevelCell", cx, cy, cell, cell);
            if (!locked) {
                const Coverage cov = x.kit.digits.Render(std::to_string(level));
                const Box target{cx + cell * 0.3f, cy + cell * 0.27f, cx + cell * 0.7f,
                                 cy + cell * 0.62f};
                StampFit(x.c, cov, target.Shift(0, cell * 0.03f), WithAlpha(kInk, 0.35f));
                StampFit(x.c, cov, target, kWhite);
                // Varies the stars so the progress looks real: levels 1 to 6 get 2, 1, 3, 2, 1, 3.
                // Level 7 is open but gets none, as the next one to play.
                const int stars = level < 7 ? 3 - level % 3 : 0;
                for (int k = 0; k < 3; ++k)
                    PaintIcon(x.c, x.st, k < stars ? "StarOn" : "StarOff",
                              cx + cell * (0.12f + k * 0.27f), cy + cell * 0.72f, cell * 0.26f);
            }
        }
    AdFinish(x);
}

void HouseAdSkins(Ctx& x) {
    const float w = x.W(), h = x.H();
    AdBackdrop(x, 0.15f);
    const size_t n = x.kit.styles.size();
    const float ph = h * 0.62f, pw = ph * 0.7f;
    // Previews overlap by a tenth when there is room and move closer when there is not. At 1200 x
    // 500 a preview is 217 wide: the usual step is 195, but six skins need (1104 - 217) / 5 = 177.
    // The max keeps a single skin from dividing by zero.
    const float step = std::min(pw * 0.9f, (w * 0.92f - pw) / std::max<size_t>(1, n - 1));
    const float x0 = (w - (pw + step * (n - 1))) / 2;
    size_t i = 0;
    for (const auto& [name, st] : x.kit.styles) {
        const float lift = (i % 2 == 0 ? 0.02f : 0.1f) * h;
        // Each shadow is painted just before its own preview, so it also falls on the previous one
        // where the two overlap.
        x.c.Soft(RoundRect(x0 + i * step + pw * 0.04f, lift + h * 0.03f + ph * 0.04f,
                           x0 + i * step + pw * 1.02f, lift + h * 0.03f + ph * 1.02f, pw * 0.08f),
                 {0, 0, 0, 0.35f}, pw * 0.08f);
        // Passes the listed skin's style, not the current one, so each board appears in its own
        // look.
        DrawSub(x, st, "PreviewBoard", x0 + i * step, lift + h * 0.03f, pw, ph);
        ++i;
    }
    AdFinish(x);
}

// House banners (640 x 100, the bottom banner's place): the scene on the left two fifths,
// the panel colour on the right for the caption (from 42 % to 96 % of the width).
void BannerBackdrop(Ctx& x) {
    DrawSub(x, x.st, "Background", 0, 0, x.W(), x.H());
}

void BannerFinish(Ctx& x) {
    // Fades in from 36 % to 48 % of the width. Call it last, since it dims the scene's right end.
    // Unlike AdFinish it does not clip, so banners keep square corners.
    const float w = x.W(), h = x.H();
    // The panel colour, so the caption reads in the skin's own text colour.
    x.c.Paint(RoundRect(w * 0.36f, 0, w, h, 0),
              Fill::Linear(WithAlpha(x.st.panel, 0), WithAlpha(x.st.panel, 0.88f), w * 0.36f, 0,
                           w * 0.48f, 0));
}

void HouseBannerClassic(Ctx& x) {
    const float h = x.H(), b = h * 0.62f, y = (h - b) / 2;
    BannerBackdrop(x);
    DrawSub(x, x.st, "1024", h * 0.12f, y, b, b);
    DrawSub(x, x.st, "1024", h * 0.12f + b, y, b, b);
    PaintIcon(x.c, x.st, "ArrowRight", h * 0.12f + 2 * b, h * 0.3f, h * 0.4f);
    // At a height of 100 the two small bricks take 12 to 136, the arrow 136 to 176, and the large
    // brick 178 to 264.
    const float big = h * 0.86f, bx = h * 0.12f + 2 * b + h * 0.42f;
    x.c.Paint(Circle(bx + big / 2, h / 2, big * 0.6f),
              Fill::Radial(WithAlpha(x.st.star, 0.5f), WithAlpha(x.st.star, 0), bx + big / 2, h / 2,
                           big * 0.6f));
    DrawSub(x, x.st, "2048", bx, (h - big) / 2, big, big);
    BannerFinish(x);
}

void HouseBannerHard(Ctx& x) {
    const float h = x.H(), b = h * 0.7f, y = (h - b) / 2;
    BannerBackdrop(x);
    x.c.Paint(RoundRect(0, 0, x.W(), h, 0), Fill::Solid(kInk), 0.3f);
    PaintIcon(x.c, x.st, "Flame", h * 0.05f, h * 0.05f, h * 0.9f);
    const char* const numbers[] = {"4096", "2048", "8192"};
    for (int i = 0; i < 3; ++i) DrawSub(x, x.st, numbers[i], h * 0.95f + i * b, y, b, b);
    BannerFinish(x);
}

void HouseBannerLevels(Ctx& x) {
    const float h = x.H(), cell = h * 0.72f, y = h * 0.1f;
    BannerBackdrop(x);
    for (int i = 0; i < 4; ++i) {
        const float cx = h * 0.12f + i * cell * 1.08f;
        DrawSub(x, x.st, i < 3 ? "LevelCell" : "LevelCellLocked", cx, y, cell, cell);
        // The fourth cell is the locked one and takes neither a number nor stars. The first three
        // get 3, 2 and 1 stars.
        if (i == 3) continue;
        const Coverage cov = x.kit.digits.Render(std::to_string(i + 1));
        const Box target{cx + cell * 0.3f, y + cell * 0.25f, cx + cell * 0.7f, y + cell * 0.62f};
        StampFit(x.c, cov, target.Shift(0, cell * 0.03f), WithAlpha(kInk, 0.35f));
        StampFit(x.c, cov, target, kWhite);
        for (int k = 0; k < 3; ++k)
            PaintIcon(x.c, x.st, k < 3 - i ? "StarOn" : "StarOff", cx + cell * (0.12f + k * 0.27f),
                      y + cell * 0.72f, cell * 0.26f);
    }
    BannerFinish(x);
}

void HouseBannerSkins(Ctx& x) {
    const float h = x.H(), ph = h * 0.86f, pw = ph * 0.7f;
    BannerBackdrop(x);
    size_t i = 0;
    for (const auto& [name, st] : x.kit.styles) {
        // The step is fixed at 82 % of a preview's width and does not depend on the number of
        // skins, as it does in HouseAdSkins. Previews further right come to lie under the
        // caption's panel colour.
        const float px = h * 0.1f + i * pw * 0.82f, py = (i % 2 == 0 ? 0.04f : 0.1f) * h;
        x.c.Soft(RoundRect(px + pw * 0.05f, py + ph * 0.05f, px + pw * 1.03f, py + ph * 1.03f,
                           pw * 0.08f),
                 {0, 0, 0, 0.35f}, pw * 0.08f);
        DrawSub(x, st, "PreviewBoard", px, py, pw, ph);
        ++i;
    }
    BannerFinish(x);
}

// Effect sprites are white where they should take the effect's colour.
void Particle(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    x.c.Paint(Circle(cx, cy, s * 0.48f),
              Fill::Radial({1, 1, 1, 0.9f}, {1, 1, 1, 0}, cx, cy, s * 0.48f));
    x.c.Paint(Circle(cx, cy, s * 0.22f), Fill::Solid(kWhite));
}

void Streak(Ctx& x) {
    const float w = x.W(), h = x.H();
    const Shape s = Polygon(
        {h * 0.2f, h / 2, w - h * 0.6f, h * 0.18f, w - h * 0.2f, h / 2, w - h * 0.6f, h * 0.82f},
        h * 0.08f);
    // Transparent at the tail on the left and solid toward the right, where the round head sits,
    // so the streak reads as flying right.
    x.c.Paint(s, Fill::Linear({1, 1, 1, 0}, {1, 1, 1, 1}, 0, h / 2, w - h * 0.5f, h / 2));
    x.c.Paint(Circle(w - h * 0.55f, h / 2, h * 0.3f), Fill::Solid(kWhite));
}

void HeartSmall(Ctx& x) {
    const float s = std::min(x.W(), x.H()) * 0.9f, ox = (x.W() - s) / 2, oy = (x.H() - s) / 2;
    // Maps the heart's own 0..1 square onto a centred square of 90 % of the shorter side, so it
    // keeps its shape on a canvas that is not square.
    auto P = [&](float u, float v) { return std::pair<float, float>{ox + u * s, oy + v * s}; };
    const auto [lx, ly] = P(0.32f, 0.36f);
    const auto [rx, ry] = P(0.68f, 0.36f);
    const auto [tx, ty] = P(0.5f, 0.9f);
    const Shape heart =
        Union({Circle(lx, ly, s * 0.21f), Circle(rx, ry, s * 0.21f),
               Polygon({ox + 0.12f * s, oy + 0.46f * s, ox + 0.88f * s, oy + 0.46f * s, tx, ty},
                       s * 0.02f)});
    x.c.Paint(heart, Fill::Linear(Shade(x.st.heart, 1.15f), Shade(x.st.heart, 0.9f), 0, oy, 0, ty));
    x.c.Paint(Ellipse(lx - s * 0.04f, ly - s * 0.05f, s * 0.07f, s * 0.045f), Fill::Solid(kWhite),
              0.6f);
}

void Confetti(Ctx& x) {
    const float w = x.W(), h = x.H();
    const Shape piece = RoundRect(w * 0.08f, h * 0.12f, w * 0.92f, h * 0.88f, h * 0.12f);
    // The slightly grey lower edge keeps some shading on the piece.
    x.c.Paint(piece, Fill::Linear(kWhite, {0.82f, 0.82f, 0.82f, 1}, 0, 0, 0, h));
}

void RingSprite(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    // The ring ends at 0.42 of the size, which leaves 0.08 before the edge for its glow of 0.07.
    const Shape ring = Ring(cx, cy, s * 0.4f, s * 0.04f);
    x.c.Glow(ring, kWhite, s * 0.07f, 0.7f);
    x.c.Paint(ring, Fill::Solid(kWhite));
}

void Burst(Ctx& x) {
    const float s = std::min(x.W(), x.H()), cx = x.W() / 2, cy = x.H() / 2;
    std::vector<Shape> rays;
    for (int i = 0; i < 12; ++i) {
        const float a = i * 30.0f * kPi / 180;
        // Long and short rays alternate. They start 0.12 out from the centre, and the soft disc
        // painted afterwards covers those inner ends.
        const float len = s * (i % 2 ? 0.34f : 0.47f);
        rays.push_back(Capsule(cx + std::cos(a) * s * 0.12f, cy + std::sin(a) * s * 0.12f,
                               cx + std::cos(a) * len, cy + std::sin(a) * len, s * 0.025f));
    }
    x.c.Paint(Union(std::move(rays)),
              Fill::Radial({1, 1, 1, 1}, {1, 1, 1, 0.1f}, cx, cy, s * 0.48f));
    x.c.Paint(Circle(cx, cy, s * 0.16f),
              Fill::Radial({1, 1, 1, 1}, {1, 1, 1, 0}, cx, cy, s * 0.16f));
}

using Painter = std::function<void(Ctx&)>;

// Keys are matched against the full name first and then against its Base, so one entry serves a
// whole family such as the Logo pictures of different languages. It is built once, on first use,
// and only read after that.
const std::map<std::string, Painter>& Painters() {
    static const std::map<std::string, Painter> kPainters = {
        {"Logo", Logo},
        {"ModeClassic", [](Ctx& x) { ModeButton(x, x.st.button, "Infinity"); }},
        {"ModeHard", [](Ctx& x) { ModeButton(x, x.st.danger, "Flame"); }},
        {"ModeLevel", [](Ctx& x) { ModeButton(x, x.st.accent2, "Level"); }},
        {"LoadBarFrame", LoadBarFrame},
        {"LoadBarFill", LoadBarFill},
        {"Spinner", Spinner},
        {"Dim", Dim},
        {"CountdownRing", CountdownRing},
        {"CoinStack", CoinStack},
        {"CoinBar", CoinBar},
        {"NewBest", WordRibbon},
        {"EmblemWin", EmblemWin},
        {"EmblemLose", EmblemLose},
        {"PageTab", PageTab},
        {"StoreCard", StoreCard},
        {"SkinPreview", SkinPreview},
        {"PreviewBoard", PreviewBoard},
        {"PriceTag", PriceTag},
        {"Halo", Halo},
        {"AdFrame", AdFrame},
        {"AdBadge", AdBadge},
        {"HouseAdClassic", HouseAdClassic},
        {"HouseAdHard", HouseAdHard},
        {"HouseAdLevels", HouseAdLevels},
        {"HouseAdSkins", HouseAdSkins},
        {"HouseBannerClassic", HouseBannerClassic},
        {"HouseBannerHard", HouseBannerHard},
        {"HouseBannerLevels", HouseBannerLevels},
        {"HouseBannerSkins", HouseBannerSkins},
        {"Particle", Particle},
        {"Streak", Streak},
        {"HeartSmall", HeartSmall},
        {"Confetti", Confetti},
        {"Ring", RingSprite},
        {"Burst", Burst},
    };
    return kPainters;
}

}  // namespace

bool PaintInterface(Ctx& x) {
    auto it = Painters().find(x.pic.name);
    // Tried second, so an entry for the exact name takes precedence. The name in the context is
    // left whole, which lets SkinPreview still read its suffix.
    if (it == Painters().end()) it = Painters().find(Base(x.pic.name));
    // Reports an unknown name before anything is painted, so the canvas is unchanged when this
    // returns false.
    if (it == Painters().end()) return false;
    it->second(x);
    return true;
}

}  // namespace art
