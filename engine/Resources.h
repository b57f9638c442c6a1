#pragma once
// Read-only resources searched in an ordered list of root folders: text resources by path
// without extension ("Json/Level" finds Json/Level.json) and pictures by path ("UI/Crop/2048"
// finds UI/Crop/2048.png). A path that would leave its root (".." parts, absolute paths,
// backslashes, NUL bytes) finds nothing.
//
// A root may hold a table of its pictures' sizes (kPictureSizesFile, written by the build
// beside the pictures it paints): a picture whose file still has the byte count and time
// the table noted takes its size from there instead of from its header. Any other picture
// (edited, added, or in a root without a table) has its header read.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Sprite.h"

namespace eng {

inline constexpr const char* kPictureSizesFile = "picture-sizes.txt";

class Resources {
public:
    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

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
    // What a lookup found: the file, and the root and name it was found under.
    struct Hit {
        std::filesystem::path file;
        size_t root = 0;
        std::string name;
        uint64_t bytes = 0;
        int64_t modified = 0;  // ns since the epoch
    };
    struct RootState;
    std::optional<Hit> Find(std::string_view path,
                            std::initializer_list<std::string_view> extensions) const;
    int RootFolder(size_t i) const;
    bool KnownSize(const Hit& hit, int& width, int& height);

    std::vector<std::filesystem::path> roots_;
    std::vector<std::unique_ptr<RootState>> state_;  // one per root
    std::unordered_map<std::string, SpritePtr> sprites_;
    std::unordered_set<std::string> reported_;
};

// Reads the pixel size from a PNG file's header; false if it is not a PNG.
bool ReadPngSize(const std::filesystem::path& file, int& width, int& height);

// One line of a picture-size table: the picture's name under its root, its byte count and
// modification time (ns since the epoch) when the table was written, and its pixel size.
std::string PictureSizeLine(std::string_view name, uint64_t bytes, int64_t modified, int width,
                            int height);

}  // namespace eng
