#include "engine/Resources.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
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
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file,
                                         bool mayBeMissing = false) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (!(mayBeMissing && errno == ENOENT))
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

struct Resources::RootState {
    // The folder opened once, names then looked up under it: a lookup walks only the name's
    // own parts instead of the folder's whole path every time (a start looks up a few
    // hundred names, most in a folder they are not in). Opened on first use, so a root made
    // after the engine started is found; -1 until then, kNoFolder where it cannot be opened.
    std::atomic<int> fd{-1};
    // The root's picture-size table, read whole on the first picture looked for in it.
    bool sizesRead = false;
    std::string sizes;
    std::vector<size_t> sizeLines;  // where each of its lines starts, comments and blanks left out

    ~RootState() {
        if (const int f = fd.load(); f >= 0) ::close(f);
    }
};

namespace {

constexpr int kNoFolder = -2;  // not a folder that can be opened: names are looked up by path

int64_t ModifiedNs(const struct stat& st) {
    return int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Where each line of a size table starts, comment lines and blank lines left out.
std::vector<size_t> LineStarts(std::string_view table) {
    std::vector<size_t> starts;
    starts.reserve(table.size() / 48);
    const char* const begin = table.data();
    const char* const end = begin + table.size();
    for (const char* p = begin; p < end;) {
        const auto* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        if (*p != '#' && *p != '\n') starts.push_back(size_t(p - begin));
        if (!eol) break;
        p = eol + 1;
    }
    return starts;
}

// The table's line for `name` ("name bytes modified width height"), found by halving: the
// build writes the lines sorted by name. Empty when it is not there; a line that does not
// read so is never taken for a picture's size.
std::string_view SizeLine(std::string_view table, const std::vector<size_t>& starts,
                          std::string_view name) {
    size_t lo = 0, hi = starts.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const size_t start = starts[mid];
        const size_t end = std::min(table.find('\n', start), table.size());
        const std::string_view line = table.substr(start, end - start);
        const int order = line.substr(0, line.find(' ')).compare(name);
        if (order == 0) return line;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return {};
}

bool ReadSizeLine(std::string_view line, size_t nameLength, uint64_t& bytes, int64_t& modified,
                  int& width, int& height) {
    const char* p = line.data() + nameLength;
    const char* end = line.data() + line.size();
    auto field = [&](auto& v) {
        if (p == end || *p != ' ') return false;
        auto [next, ec] = std::from_chars(p + 1, end, v);
        p = next;
        return ec == std::errc();
    };
    return field(bytes) && field(modified) && field(width) && field(height) && p == end &&
           width > 0 && height > 0;
}

}  // namespace

Resources::Resources() = default;
Resources::~Resources() = default;

void Resources::AddRoot(std::filesystem::path root) {
    roots_.push_back(std::move(root));
    state_.push_back(std::make_unique<RootState>());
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

int Resources::RootFolder(size_t i) const {
    std::atomic<int>& fd = state_[i]->fd;
    int f = fd.load(std::memory_order_acquire);
    if (f != -1) return f;
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
    if (roots_[i].empty()) return kNoFolder;
    f = ::open(roots_[i].c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // Not there (yet): looked for again next time, as a path would be.
    if (f < 0 && (errno == ENOENT || errno == ENOTDIR)) return -1;
    if (f < 0) f = kNoFolder;
#else
    f = kNoFolder;
#endif
    int expected = -1;
    if (!fd.compare_exchange_strong(expected, f, std::memory_order_acq_rel)) {
        if (f >= 0) ::close(f);  // another thread opened it first
        return expected;
    }
    return f;
}

std::optional<Resources::Hit> Resources::Find(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
    if (!IsSafeRelativePath(path)) {
        log::Warn("resources: refusing path outside the resource folders: " +
                  std::string(path.substr(0, path.find('\0'))));
        return std::nullopt;
    }
    std::string name;
    for (size_t i = 0; i < roots_.size(); ++i) {
        const int folder = RootFolder(i);
        if (folder == -1) continue;  // the root is not there: nothing is in it
        const std::string& base = roots_[i].native();
        for (std::string_view ext : extensions) {
            name.assign(path);
            name.append(ext);
            struct stat st {};
            int found;
            if (folder >= 0) {
                found = ::fstatat(folder, name.c_str(), &st, 0);
            } else {
                std::string whole(base);
                if (!whole.empty() && whole.back() != '/') whole += '/';
                whole += name;
                found = ::stat(whole.c_str(), &st);
            }
            if (found == 0 && S_ISREG(st.st_mode)) {
                Hit hit;
                std::string whole(base);
                if (!whole.empty() && whole.back() != '/') whole += '/';
                whole += name;
                hit.file = std::filesystem::path(std::move(whole));
                hit.root = i;
                hit.name = std::move(name);
                hit.bytes = static_cast<uint64_t>(st.st_size);
                hit.modified = ModifiedNs(st);
                return hit;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Resources::Resolve(
    std::string_view path, std::initializer_list<std::string_view> extensions) const {
    auto hit = Find(path, extensions);
    if (!hit) return std::nullopt;
    return std::move(hit->file);
}

bool Resources::KnownSize(const Hit& hit, int& width, int& height) {
    RootState& root = *state_[hit.root];
    if (!root.sizesRead) {
        root.sizesRead = true;
        std::string table(roots_[hit.root].native());
        if (!table.empty() && table.back() != '/') table += '/';
        table += kPictureSizesFile;
        if (auto text = ReadWholeFile(table, true)) {
            root.sizes = std::move(*text);
            root.sizeLines = LineStarts(root.sizes);
        }
    }
    const std::string_view line = SizeLine(root.sizes, root.sizeLines, hit.name);
    uint64_t bytes = 0;
    int64_t modified = 0;
    int w = 0, h = 0;
    if (line.empty() || !ReadSizeLine(line, hit.name.size(), bytes, modified, w, h) ||
        bytes != hit.bytes || modified != hit.modified)
        return false;
    width = w;
    height = h;
    return true;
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
    std::optional<Hit> hit;
    if (EndsWith(path, ".png"))
        hit = Find(path, {""});
    else
        hit = Find(path, {".png"});
    int w = 0, h = 0;
    if (!hit || (!KnownSize(*hit, w, h) && !ReadPngSize(hit->file, w, h))) {
        // Skins lack some pictures by design and panels ask again every refresh: say it once.
        if (reported_.insert(key).second) {
            if (hit)
                log::Error("resources: not a PNG picture: " + hit->file.string());
            else
                log::Warn("resources: no picture " + key);
        }
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>(key, std::move(hit->file), w, h);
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

std::string PictureSizeLine(std::string_view name, uint64_t bytes, int64_t modified, int width,
                            int height) {
    std::string line(name);
    for (const long long v : {static_cast<long long>(bytes), static_cast<long long>(modified),
                              static_cast<long long>(width), static_cast<long long>(height)})
        line += ' ' + std::to_string(v);
    line += '\n';
    return line;
}

}  // namespace eng
