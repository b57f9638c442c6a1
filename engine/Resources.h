#pragma once
// Read-only resources searched in an ordered list of root folders: text resources by path
// without extension ("Json/Level" finds Json/Level.json) and pictures by path ("UI/Crop/2048"
// finds UI/Crop/2048.png). A path that would leave its root (".." parts, absolute paths,
// backslashes, NUL bytes) finds nothing.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Sprite.h"

namespace eng {

class Resources {
public:
    void AddRoot(std::filesystem::path root);
    const std::vector<std::filesystem::path>& roots() const { return roots_; }

    // The first existing file for `path` + one of `extensions` (tried in order; "" tries the
    // path as given) under the roots, or nullopt.
    std::optional<std::filesystem::path> Resolve(
        std::string_view path, std::initializer_list<std::string_view> extensions) const;

    // Tries the path as given, then ".json", then ".txt". A leading UTF-8 byte order mark
    // is dropped. Missing text is not logged: callers decide whether it matters.
    std::optional<std::string> LoadText(std::string_view path) const;
    // Tries the path as given, then ".bytes", ".bin" and ".assetbundle".
    std::optional<std::string> LoadBytes(std::string_view path) const;
    // "<path>.png" (or the path itself when it already ends in ".png"). Cached by path while
    // anyone holds the sprite; missing or non-PNG pictures give nullptr, logged once per path.
    SpritePtr LoadSprite(std::string_view path);
    // Drops cached pictures that nobody references any more; returns how many.
    size_t UnloadUnused();
    size_t cachedSpriteCount() const { return sprites_.size(); }

    static bool IsSafeRelativePath(std::string_view path);

private:
    std::vector<std::filesystem::path> roots_;
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_set<std::string> reported_;
};

// Reads the pixel size from a PNG file's header; false if it is not a PNG.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height);

}  // namespace eng
