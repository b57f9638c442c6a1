#include "engine/Resources.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/Log.h"
#include "engine/PngBytes.h"

namespace eng {

namespace {

// Plain reads: a stream per file cost more than the small files it read (its buffer and
// locale set up for every layout, table and picture header at start).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log::Error("resources: cannot open " + file.string());
        return std::nullopt;
    }
    // A byte more than the size seen: the read that finds the end then needs no more room.
    std::string data;
    struct stat st {};
    data.resize(::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1
                                                        : 4096);
    size_t have = 0;
    for (;;) {
        if (have == data.size()) data.resize(data.size() * 2);
        const ssize_t got = ::read(fd, data.data() + have, data.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            log::Error("resources: read error in " + file.string());
            return std::nullopt;
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    data.resize(have);
    return data;
}

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

void Resources::AddRoot(std::filesystem::path root) {
    roots_.push_back(std::move(root));
}

bool Resources::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Resolve(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
    if (!IsSafeRelativePath(path)) {
        log::Warn("resources: refusing path outside the resource folders: " +
                  std::string(path.substr(0, path.find('\0'))));
        return std::nullopt;
    }
    // Names are tried as plain text with one stat each: a start looks up a few hundred (most
    // in a folder they are not in), and putting each together as a path cost more than the
    // look itself.
    std::string candidate;
    for (const auto& root : roots_) {
        const std::string& base = root.native();
        for (std::string_view ext : extensions) {
            candidate.assign(base);
            if (!candidate.empty() && candidate.back() != '/') candidate += '/';
            candidate.append(path);
            candidate.append(ext);
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return std::filesystem::path(candidate);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view path) const {
    auto file = Resolve(path, {"", ".json", ".txt"});
    if (!file) return std::nullopt;
    auto text = ReadWholeFile(*file);
    if (text && text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
}

std::optional<std::string> Resources::LoadBytes(std::string_view path) const {
    auto file = Resolve(path, {"", ".bytes", ".bin", ".assetbundle"});
    if (!file) return std::nullopt;
    return ReadWholeFile(*file);
}

SpritePtr Resources::LoadSprite(std::string_view path) {
    std::string key(path);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;

    if (!IsSafeRelativePath(path)) {
        if (reported_.insert(key).second)
            log::Warn("resources: refusing picture path outside the resource folders: " +
                      key.substr(0, key.find('\0')));
        return nullptr;
    }
    std::optional<std::filesystem::path> file;
    if (EndsWith(path, ".png"))
        file = Resolve(path, {""});
    else
        file = Resolve(path, {".png"});
    int w = 0, h = 0;
    if (!file || !ReadPngSize(*file, w, h)) {
        // Skins lack some pictures by design and panels ask again every refresh: say it once.
        if (reported_.insert(key).second) {
            if (file)
                log::Error("resources: not a PNG picture: " + file->string());
            else
                log::Warn("resources: no picture " + key);
        }
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>(key, *file, w, h);
    sprites_.emplace(std::move(key), sprite);
    return sprite;
}

size_t Resources::UnloadUnused() {
    size_t dropped = 0;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        if (it->second.use_count() == 1) {
            it = sprites_.erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

bool ReadPngSize(const std::filesystem::path& file, int& width, int& height) {
    // Signature (8 bytes), then the first chunk, which must be IHDR: length 13, type, width,
    // height (big-endian).
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::array<char, 24> bytes{};
    size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    if (have != bytes.size()) return false;
    const std::string_view head(bytes.data(), bytes.size());
    if (!StartsWithPngSignature(head) || BigEndian32(head, 8) != 13 || head.substr(12, 4) != "IHDR")
        return false;
    const uint32_t w = BigEndian32(head, 16);
    const uint32_t h = BigEndian32(head, 20);
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace eng
