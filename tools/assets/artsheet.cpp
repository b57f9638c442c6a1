// artsheet: one contact sheet per skin, every listed picture in a labelled cell over the
// skin's own background, to look at a whole skin at once.
//
//   artsheet --data <data dir> --assets <asset dir> --out <folder> [--skin NAME] [--cell PX]
//
// Writes <out>/<Skin>.png. Pictures are shrunk (area average) to fit their cell, never grown.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sdl/FontLocator.h"
#include "tools/assets/Style.h"

namespace fs = std::filesystem;

namespace {

// A picture is w * h pixels of four floats, stored row by row without padding, so px must be sized
// before At is used. With colour already multiplied by alpha, averaging and blending need no
// division; only Save divides it out again.
struct Image {
    int w = 0, h = 0;
    std::vector<float> px;  // premultiplied RGBA, 0..1
    // No bounds check, so callers clip first. In a picture 10 wide, pixel (3, 2) starts at (2 * 10
    // + 3) * 4 = 92.
    float* At(int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// On failure returns false and leaves `out` as it was; main then falls back to a grey background
// or a red cell.
bool Load(const fs::path& file, Image& out) {
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return false;
    // A PNG may decode to a palette or to three bytes a pixel. After this conversion the bytes are
    // R, G, B, A on any machine, which the indexing below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return false;
    out.w = s->w;
    out.h = s->h;
    out.px.assign(static_cast<size_t>(s->w) * s->h * 4, 0);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than w * 4.
        const auto* row =
            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            const float a = row[x * 4 + 3] / 255.0f;
            float* p = out.At(x, y);
            // Fully transparent pixels become zero here, so a colour hidden in them cannot bleed
            // into the averages Draw takes.
            for (int c = 0; c < 3; ++c) p[c] = row[x * 4 + c] / 255.0f * a;
            p[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return true;
}

// Draws `src` shrunk by `k` (<= 1) with its top-left at (ox, oy), each target pixel the
// average of the source pixels under it.
void Draw(Image& dst, const Image& src, float k, int ox, int oy) {
    // The size is rounded down but kept at one pixel: a picture 2 wide at k = 0.324 comes to 0.648
    // and is still drawn.
    const int dw = std::max(1, static_cast<int>(src.w * k)),
              dh = std::max(1, static_cast<int>(src.h * k));
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x) {
            const int tx = ox + x, ty = oy + y;
            // Background tiles may run past the bottom of the sheet, and At would write outside px
            // there.
            if (tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
            // Target pixel x covers the source columns from x / k up to (x + 1) / k: at k = 0.25,
            // x = 3 averages columns 12 to 15. The + 1 below keeps the span from being empty when
            // both ends fall in the same column.
            const int sx0 = static_cast<int>(x / k), sy0 = static_cast<int>(y / k);
            const int sx1 = std::max(sx0 + 1, std::min(src.w, static_cast<int>((x + 1) / k))),
                      sy1 = std::max(sy0 + 1, std::min(src.h, static_cast<int>((y + 1) / k)));
            float sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int sy = sy0; sy < sy1 && sy < src.h; ++sy)
                for (int sx = sx0; sx < sx1 && sx < src.w; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += src.px[(static_cast<size_t>(sy) * src.w + sx) * 4 + c];
            if (n == 0) continue;
            float* d = dst.At(tx, ty);
            const float a = sum[3] / n;
            // Premultiplied "over", the same for alpha as for colour: an average of 0.5 with alpha
            // 0.5 over 0.2 gives 0.5 + 0.2 * 0.5 = 0.6.
            for (int c = 0; c < 4; ++c) d[c] = sum[c] / n + d[c] * (1 - a);
        }
}

// Takes a plain colour and premultiplies it itself. x1 and y1 are exclusive, and the rectangle is
// clipped to the picture. It blends with what is there, so only a = 1 replaces it.
void FillRect(Image& dst, int x0, int y0, int x1, int y1, float r, float g, float b, float a) {
    for (int y = std::max(0, y0); y < std::min(dst.h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(dst.w, x1); ++x) {
            float* d = dst.At(x, y);
            const float src[4] = {r * a, g * a, b * a, a};
            for (int c = 0; c < 4; ++c) d[c] = src[c] + d[c] * (1 - a);
        }
}

// Centres the text on cx with its top at y. Without a font it does nothing, so sheets still come
// out, just unlabelled.
void Label(Image& dst, TTF_Font* font, const std::string& text, int cx, int y, int maxW) {
    if (!font) return;
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return;
    // Text that is too long loses its right end: with maxW 166, a name 200 wide is cut to its
    // first 166 pixels.
    const int w = std::min(s->w, maxW), x0 = cx - w / 2;
    // The dark backing must go down before the letters, and keeps white text readable on a light
    // skin.
    FillRect(dst, x0 - 3, y - 1, x0 + w + 3, y + s->h + 1, 0, 0, 0, 0.55f);
    SDL_LockSurface(s);
    for (int yy = 0; yy < s->h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
            // Alpha alone is enough: the text is white, so its premultiplied colour equals its
            // alpha in every channel.
            const float a =
                static_cast<const uint8_t*>(s->pixels)[yy * s->pitch + xx * 4 + 3] / 255.0f;
            const int tx = x0 + xx, ty = y + yy;
            if (a <= 0 || tx < 0 || ty < 0 || tx >= dst.w || ty >= dst.h) continue;
            float* d = dst.At(tx, ty);
            for (int c = 0; c < 3; ++c) d[c] = a + d[c] * (1 - a);
            d[3] = a + d[3] * (1 - a);
        }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
}

bool Save(const Image& img, const fs::path& file) {
    std::vector<uint8_t> out(static_cast<size_t>(img.w) * img.h * 4);
    for (size_t i = 0; i < out.size() / 4; ++i) {
        // PNG stores colour not multiplied by alpha, so it is divided out; a transparent pixel is
        // written as black instead of dividing by zero. The clamps catch sums that rounding pushed
        // slightly past 1.
        const float a = img.px[i * 4 + 3];
        for (int c = 0; c < 3; ++c)
            out[i * 4 + c] = static_cast<uint8_t>(
                std::lround(std::clamp(a > 0 ? img.px[i * 4 + c] / a : 0.0f, 0.0f, 1.0f) * 255));
        out[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
    }
    // The surface borrows the memory of `out` instead of copying it, so `out` has to outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(out.data(), img.w, img.h, 32, img.w * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: artsheet --data <data dir> --assets <asset dir> --out <folder> "
                 "[--skin NAME] [--cell PX]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dataDir, assetDir, outDir;
    std::string onlySkin;
    // Side of a picture's square. The option is raised to at least 64, which keeps the cell - 8
    // used for scaling positive; text that is no number counts as 0 and so gives 64.
    int cell = 170;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc)
            dataDir = argv[++i];
        else if (a == "--assets" && i + 1 < argc)
            assetDir = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--skin" && i + 1 < argc)
            onlySkin = argv[++i];
        else if (a == "--cell" && i + 1 < argc)
            cell = std::max(64, std::atoi(argv[++i]));
        else
            return Usage();
    }
    if (dataDir.empty() || assetDir.empty() || outDir.empty()) return Usage();
    art::PictureList list;
    std::string error;
    if (!art::LoadPictureList(dataDir / "skins" / "pictures.json", list, error)) {
        std::fprintf(stderr, "artsheet: %s\n", error.c_str());
        return 1;
    }
    if (TTF_Init() != 0) return 1;
    // Stays null when no font is found or opened, which Label accepts.
    TTF_Font* font = nullptr;
    if (auto f = eng::sdl::FindFont("DejaVu Sans", U"Ab"))
        font = TTF_OpenFontIndex(f->path.c_str(), 12, f->index);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    int result = 0;
    for (const std::string& skin : list.skins) {
        if (!onlySkin.empty() && skin != onlySkin) continue;
        const fs::path dir = assetDir / "UI" / skin;
        const int n = static_cast<int>(list.pictures.size());
        // Rounds up: 23 pictures need (23 + 9) / 10 = 3 rows.
        const int cols = 10, rows = (n + cols - 1) / cols;
        const int label = 16;
        Image sheet;
        sheet.w = cols * cell;
        sheet.h = rows * (cell + label);
        sheet.px.assign(static_cast<size_t>(sheet.w) * sheet.h * 4, 0);
        Image bg;
        if (Load(dir / "Background.png", bg)) {
            // Tiled, each tile a whole background shrunk to a column of cells.
            const float k = static_cast<float>(sheet.w) / bg.w;
            // The step is rounded down just as Draw rounds the tile's height, so tiles meet
            // without a gap.
            for (int y = 0; y < sheet.h; y += static_cast<int>(bg.h * k)) Draw(sheet, bg, k, 0, y);
        } else {
            FillRect(sheet, 0, 0, sheet.w, sheet.h, 0.5f, 0.5f, 0.5f, 1);
        }
        for (int i = 0; i < n; ++i) {
            const art::PictureEntry& pic = list.pictures[i];
            // Picture 23 at the default size lands in column 3, row 2, at (510, 372).
            const int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
            FillRect(sheet, cx + 2, cy + 2, cx + cell - 2, cy + cell - 2, 0, 0, 0, 0.08f);
            Image img;
            if (!Load(dir / (pic.name + ".png"), img)) {
                // A missing picture turns its cell red and the exit status to 1, but the sheet is
                // still finished.
                FillRect(sheet, cx + 2, cy + 2, cx + cell - 2, cy + cell - 2, 1, 0, 0, 0.6f);
                result = 1;
            } else {
                // Leaves 4 pixels free on each side: a 324 x 162 picture in a 170 cell gets k =
                // 0.5 and is drawn 162 x 81 at offset (4, 44).
                const float k =
                    std::min(1.0f, std::min((cell - 8.0f) / img.w, (cell - 8.0f) / img.h));
                Draw(sheet, img, k, cx + (cell - static_cast<int>(img.w * k)) / 2,
                     cy + (cell - static_cast<int>(img.h * k)) / 2);
            }
            Label(sheet, font, pic.name, cx + cell / 2, cy + cell, cell - 4);
        }
        const fs::path file = outDir / (skin + ".png");
        if (!Save(sheet, file)) {
            std::fprintf(stderr, "artsheet: cannot write %s\n", file.string().c_str());
            result = 1;
        } else {
            std::printf("artsheet: %s\n", file.string().c_str());
        }
    }
    // The font has to be closed while SDL_ttf is still running.
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    return result;
}
