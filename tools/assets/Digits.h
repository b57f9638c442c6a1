#pragma once
// Brick numbers: rendered once large with SDL_ttf, then fitted into a box with supersampling
// so that every number, "8192" included, fills its brick as much as it can.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tools/assets/Paint.h"

typedef struct _TTF_Font TTF_Font;

namespace art {

struct Coverage {
    int w = 0, h = 0;
    std::vector<uint8_t> a;
    // Smallest box holding every non-zero value (x0, y0 inclusive; x1, y1 exclusive).
    void Tight(int& x0, int& y0, int& x1, int& y1) const;
};

class DigitFont {
public:
    // Opens the font file at a large size; ok() tells whether it worked.
    DigitFont(const std::string& file, int faceIndex);
    ~DigitFont();
    DigitFont(const DigitFont&) = delete;
    DigitFont& operator=(const DigitFont&) = delete;
    bool ok() const { return font_ != nullptr; }

    // Coverage of a UTF-8 text; with `outline` > 0, of the text stroked that many pixels
    // wider (the two line up when stamped with the same box). Safe to call from several
    // threads.
    Coverage Render(const std::string& text, int outline = 0);

private:
    TTF_Font* font_ = nullptr;
    std::mutex mutex_;
};

// Draws `cov` (its tight box) centred in `target`, as large as fits; it may be narrowed to
// `squeeze` of its width to grow taller. Returns the box it covered.
Box StampFit(Canvas& c, const Coverage& cov, Box target, RGBA col, float squeeze = 1,
             const Coverage* outline = nullptr, RGBA outlineCol = {});

}  // namespace art
