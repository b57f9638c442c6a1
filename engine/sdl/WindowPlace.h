#pragma once
// Where the window opens: where the player left it last time (size, position, full screen),
// kept in a small file in the player's data folder, or, the first time, a size that fits
// the screen.
#include <filesystem>
#include <optional>

namespace eng::sdl {

struct WindowPlace {
    int x = 0, y = 0;           // top-left, desktop coordinates (points)
    int width = 0, height = 0;  // points, of the window when not full screen
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// The remembered place, if the file holds a sound one.
std::optional<WindowPlace> ReadWindowPlace(const std::filesystem::path& file);
// Written beside and renamed, so a crash never leaves half a file. False if it could not be.
bool WriteWindowPlace(const std::filesystem::path& file, const WindowPlace& place);

struct ScreenArea {
    int x = 0, y = 0, width = 0, height = 0;
};

// `wanted` (width x height) made to fit `usable` (the screen without its panels), keeping
// its proportions; never smaller than `min`, which wins over the fit.
void FitToScreen(int& width, int& height, const ScreenArea& usable, int minWidth, int minHeight);

// Whether enough of a window at `place` shows on one of `screens` to be grabbed again
// (its top edge, where the title bar is).
bool ReachableOn(const WindowPlace& place, const ScreenArea* screens, int count);

}  // namespace eng::sdl
