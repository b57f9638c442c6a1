#include "tools/assets/Digits.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace art {
namespace {

constexpr int kRenderSize = 220;  // point size of the master rendering

float Sample(const Coverage& c, float x, float y) {
    // Bilinear, zero outside.
    const float fx = x - 0.5f, fy = y - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int px, int py) -> float {
        if (px < 0 || py < 0 || px >= c.w || py >= c.h) return 0;
        return c.a[static_cast<size_t>(py) * c.w + px];
    };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return (top + (bottom - top) * ty) / 255.0f;
}

// Master pixel (sx0, sy0) lands on canvas point (ox, oy), scaled by kx, ky; only `dest` is
// painted.
void StampMapped(Canvas& canvas, const Coverage& cov, float sx0, float sy0, float kx, float ky,
                 float ox, float oy, Box dest, RGBA col) {
    // Each output pixel averages 4x4 samples of its footprint in the master.
    const int x0 = std::max(0, static_cast<int>(std::floor(dest.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(dest.y0)));
    const int x1 = std::min(canvas.width(), static_cast<int>(std::ceil(dest.x1)));
    const int y1 = std::min(canvas.height(), static_cast<int>(std::ceil(dest.y1)));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    std::vector<uint8_t> out(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const float px = x0 + x + (i + 0.5f) / 4, py = y0 + y + (j + 0.5f) / 4;
                    sum += Sample(cov, sx0 + (px - ox) / kx, sy0 + (py - oy) / ky);
                }
            out[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>(std::min(sum / 16, 1.0f) * 255 + 0.5f);
        }
    canvas.Stamp(out, w, h, static_cast<float>(x0), static_cast<float>(y0), col);
}

}  // namespace

void Coverage::Tight(int& x0, int& y0, int& x1, int& y1) const {
    x0 = w, y0 = h, x1 = 0, y1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (a[static_cast<size_t>(y) * w + x] > 8) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x1 <= x0) x0 = y0 = x1 = y1 = 0;
}

DigitFont::DigitFont(const std::string& file, int faceIndex) {
    font_ = TTF_OpenFontIndex(file.c_str(), kRenderSize, faceIndex);
}

DigitFont::~DigitFont() {
    if (font_) TTF_CloseFont(font_);
}

Coverage DigitFont::Render(const std::string& text, int outline) {
    Coverage cov;
    if (!font_) return cov;
    // A margin on every side leaves room for outlines.
    const int pad = kRenderSize / 6;
    outline = std::clamp(outline, 0, pad);
    std::lock_guard<std::mutex> lock(mutex_);  // FreeType's library object is shared
    TTF_SetFontOutline(font_, outline);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
    TTF_SetFontOutline(font_, 0);
    if (!s) return cov;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!conv) return cov;
    // The stroked rendering is `outline` larger on every side; shift it back so both line up.
    const int off = pad - outline;
    cov.w = conv->w + 2 * off;
    cov.h = conv->h + 2 * off;
    cov.a.assign(static_cast<size_t>(cov.w) * cov.h, 0);
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        const auto* row =
            static_cast<const uint8_t*>(conv->pixels) + static_cast<size_t>(y) * conv->pitch;
        for (int x = 0; x < conv->w; ++x)
            cov.a[static_cast<size_t>(y + off) * cov.w + x + off] = row[x * 4 + 3];
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return cov;
}

Box StampFit(Canvas& c, const Coverage& cov, Box target, RGBA col, float squeeze,
             const Coverage* outline, RGBA outlineCol) {
    int x0, y0, x1, y1;
    cov.Tight(x0, y0, x1, y1);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    const float sw = static_cast<float>(x1 - x0), sh = static_cast<float>(y1 - y0);
    const float tw = target.x1 - target.x0, th = target.y1 - target.y0;
    const float k = std::min(tw / sw, th / sh);
    float kx = k, ky = k;
    // Too wide for the box: let it grow taller by narrowing the glyphs a little.
    if (tw / sw < th / sh) ky = std::min(th / sh, k / std::max(squeeze, 0.1f));
    const float dw = sw * kx, dh = sh * ky;
    const float bx = target.x0 + (tw - dw) / 2, by = target.y0 + (th - dh) / 2;
    const Box box{bx, by, bx + dw, by + dh};
    if (outline) {
        // The outline is the same size as the master, so the same mapping places it.
        const Box grown{box.x0 - x0 * kx, box.y0 - y0 * ky, box.x0 + (cov.w - x0) * kx,
                        box.y0 + (cov.h - y0) * ky};
        StampMapped(c, *outline, 0, 0, kx, ky, grown.x0, grown.y0, grown, outlineCol);
    }
    StampMapped(c, cov, static_cast<float>(x0), static_cast<float>(y0), kx, ky, box.x0, box.y0,
                box.Grow(1), col);
    return box;
}

}  // namespace art
