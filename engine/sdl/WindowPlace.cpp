/*
 * Keeps a window's position, size and full-screen flag as one line of text, and does the geometry
 * for opening it: shrinking a size to a screen and testing whether its top edge can be grabbed.
 * The functions share no state. Reading checks only that the numbers are in range, so whether a
 * place still lies on a screen is left to ReachableOn.
 */
#include "engine/sdl/WindowPlace.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng::sdl {

// The file is one line: "x y width height fullscreen", e.g. "120 80 450 800 0".
std::optional<WindowPlace> ReadWindowPlace(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    std::istringstream s(line);
    WindowPlace p;
    int full = 0;
    std::string rest;
    if (!(s >> p.x >> p.y >> p.width >> p.height >> full) || (s >> rest)) return std::nullopt;
    // These limits also keep sums such as p.x + p.width in ReachableOn far from overflowing an
    // int.
    constexpr int kFar = 1 << 20;
    if (p.width < 1 || p.height < 1 || p.width > 16384 || p.height > 16384 || full < 0 ||
        full > 1 || p.x < -kFar || p.x > kFar || p.y < -kFar || p.y > kFar)
        return std::nullopt;
    p.fullscreen = full == 1;
    return p;
}

bool WriteWindowPlace(const std::filesystem::path& file, const WindowPlace& p) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path tmp = file.string() + ".tmp";
    {
        // The inner block closes the stream before the rename. If the folder could not be made,
        // the open fails and the flush reports it.
        std::ofstream out(tmp, std::ios::trunc);
        out << p.x << ' ' << p.y << ' ' << p.width << ' ' << p.height << ' '
            << (p.fullscreen ? 1 : 0) << '\n';
        if (!out.flush()) return false;
    }
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

void FitToScreen(int& width, int& height, const ScreenArea& usable, int minWidth, int minHeight) {
    if (usable.width <= 0 || usable.height <= 0 || width <= 0 || height <= 0) return;
    // A little room is left for the window's frame and title bar.
    const double room = 0.92;
    // The 1.0 means a size is never enlarged: 450x800 on a usable 1280x720 gives min(1, 2.62,
    // 0.828), so 372x662.
    const double scale =
        std::min({1.0, usable.width * room / width, usable.height * room / height});
    width = std::max(minWidth, static_cast<int>(width * scale));
    height = std::max(minHeight, static_cast<int>(height * scale));
}

bool ReachableOn(const WindowPlace& p, const ScreenArea* screens, int count) {
    // A strip along the top of the window, 40 points high and at least 80 wide, on screen.
    for (int i = 0; i < count; ++i) {
        const ScreenArea& s = screens[i];
        const int x0 = std::max(p.x, s.x), x1 = std::min(p.x + p.width, s.x + s.width);
        const int y0 = std::max(p.y, s.y), y1 = std::min(p.y + 40, s.y + s.height);
        if (x1 - x0 >= std::min(80, p.width) && y1 - y0 >= 20) return true;
    }
    return false;
}

}  // namespace eng::sdl
