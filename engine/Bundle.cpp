/*
 * Reads, checks and writes picture archives: a magic, a count, a table of names, ranges and sizes,
 * then the PNG bytes. Parse checks the whole table before it hands out a Bundle, so later code can
 * cut ranges from the bytes directly; the PNGs themselves are checked when pictures are taken.
 * PackBundleFolder collects a folder's files, lets EncodeBundle build the archive and renames it
 * into place. BundleLoader does the slow reading on one worker thread, where threads exist, and
 * completes requests through the main-thread queue.
 */
#include "engine/Bundle.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/PngBytes.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
// Where this is 0, ReadFile has only its stream path.
#define PLK_BUNDLE_MAP 1
#else
#define PLK_BUNDLE_MAP 0
#endif

namespace eng {

namespace {

// magic + count
constexpr uint64_t kHeaderBytes = 8 + 4;
// nameLen + offset + size + width + height, without the name itself
constexpr uint64_t kEntryFixedBytes = 2 + 8 + 8 + 4 + 4;

void SetError(std::string* error, std::string what) {
    if (error) *error = std::move(what);
}

// Bounds-checked little-endian reads over a byte range.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}
    bool Take(size_t n, std::string_view& out) {
        // Written as a subtraction because pos_ + n could wrap, while pos_ never passes the size.
        // A failed Take moves nothing.
        if (n > data_.size() - pos_) return false;
        out = data_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    bool Int(T& out) {
        std::string_view b;
        if (!Take(sizeof(T), b)) return false;
        uint64_t v = 0;
        // Starts at the last byte, so the first one ends up lowest whatever the machine's byte
        // order: the bytes 2C 01 give 0x01, then 0x012C, which is 300.
        for (size_t i = sizeof(T); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
        out = static_cast<T>(v);
        return true;
    }
    size_t pos() const { return pos_; }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// The counterpart of Reader::Int, lowest byte first: 300 as a uint16_t is written as 2C 01. The
// type chosen at the call sets the number of bytes, so it must match the field that Parse reads.
template <class T>
void PutInt(std::string& out, T v) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out.push_back(static_cast<char>(static_cast<uint64_t>(v) & 0xFF));
        v = static_cast<T>(static_cast<uint64_t>(v) >> 8);
    }
}

// Makes a name fit for a message: at most 64 bytes, with control characters shown as '?', so a
// damaged table cannot break up a log line.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name.substr(0, 64))
        out.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c);
    return out;
}

}  // namespace

// Parse and EncodeBundle share this rule, so a name accepted for writing is accepted again on
// reading. Separators and the two dot names are refused, which keeps a name a single path
// component. Bytes above 0x7F pass, so UTF-8 names work.
bool IsPlainPictureName(std::string_view name) {
    if (name.empty() || name.size() > Bundle::kMaxNameLength) return false;
    if (name == "." || name == "..") return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Walks the chunks from the signature to IEND, checking lengths and CRCs but decoding no pixels.
// The width and height are set as soon as the header chunk passes, so they mean something only
// when the result is true. Bytes after IEND are not looked at.
bool CheckPng(std::string_view data, uint32_t& width, uint32_t& height, std::string* error) {
    if (!StartsWithPngSignature(data)) {
        SetError(error, "no PNG signature");
        return false;
    }
    size_t pos = kPngSignature.size();
    bool first = true;
    while (true) {
        // 12 bytes is the smallest chunk: length, type and CRC of 4 each, with no data. The
        // subtraction cannot wrap, since pos starts after a verified signature and moves only over
        // chunks that fit.
        if (data.size() - pos < 12) {
            SetError(error, "PNG ends inside a chunk header (no IEND)");
            return false;
        }
        const uint32_t length = BigEndian32(data, pos);
        // Must come before the reads below, which rely on the data and its CRC lying inside the
        // picture.
        if (length > 0x7FFFFFFFu || length > data.size() - pos - 12) {
            SetError(error, "PNG chunk runs past the end of the picture");
            return false;
        }
        // The CRC covers the type and the data but not the length field, hence the start at pos +
        // 4.
        const std::string_view typeAndData = data.substr(pos + 4, 4 + size_t{length});
        const std::string_view type = typeAndData.substr(0, 4);
        const uint32_t crc = BigEndian32(data, pos + 8 + length);
        if (Crc32(typeAndData) != crc) {
            SetError(error, "PNG chunk " + Printable(type) + " has a wrong CRC");
            return false;
        }
        if (first) {
            if (type != "IHDR" || length != 13) {
                SetError(error, "PNG does not start with its header chunk");
                return false;
            }
            // The chunk's data starts 8 bytes in, after length and type. With the header at pos 8,
            // the width is at byte 16 and the height at byte 20.
            width = BigEndian32(data, pos + 8);
            height = BigEndian32(data, pos + 12);
            if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
                SetError(error, "PNG header has a bad size");
                return false;
            }
            first = false;
        }
        // The header chunk with its 13 data bytes takes 25, so pos goes from 8 to 33.
        pos += 12 + size_t{length};
        if (type == "IEND") return true;
    }
}

std::shared_ptr<Bundle> Bundle::Parse(std::shared_ptr<const std::string> bytes, std::string label,
                                      std::string* error) {
    if (!bytes) {
        SetError(error, label + ": no data");
        return nullptr;
    }
    // The view is made before bytes is moved away. It stays valid because only the shared pointer
    // moves, not the string it points to.
    const std::string_view data(*bytes);
    return Parse(std::move(bytes), data, std::move(label), error);
}

// Works on bytes owned by anything at all: a string, a buffer or a file mapping. The finished
// bundle keeps owner, and with it the memory behind data; on failure owner is released with the
// arguments. No bundle with a partly checked table gets out.
std::shared_ptr<Bundle> Bundle::Parse(std::shared_ptr<const void> owner, std::string_view data,
                                      std::string label, std::string* error) {
    auto fail = [&](const std::string& why) {
        SetError(error, label + ": " + why);
        return nullptr;
    };
    if (data.size() > kMaxFileBytes) return fail("file too big for a bundle");
    Reader in(data);
    std::string_view magic;
    if (!in.Take(kBundleMagic.size(), magic) || magic != kBundleMagic)
        return fail("not a bundle (bad magic)");
    // The count is not believed until the file has room for it. An entry takes at least 26 fixed
    // bytes and a one-byte name, so 100 entries need 2700 bytes after the header. Without that
    // test a tiny file could make reserve ask for a huge table.
    uint32_t count = 0;
    if (!in.Int(count)) return fail("truncated header");
    if (count > kMaxEntries) return fail("too many entries: " + std::to_string(count));
    // A count the file cannot even hold the table for is refused before anything is built.
    if (uint64_t{count} * (kEntryFixedBytes + 1) > data.size() - kHeaderBytes)
        return fail("truncated entry table");

    auto bundle = std::shared_ptr<Bundle>(new Bundle());
    bundle->label_ = std::move(label);
    bundle->entries_.reserve(count);
    // The views point into the archive's bytes rather than at the entries' own strings, which move
    // when an entry is pushed.
    std::set<std::string_view> names;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t nameLen = 0;
        std::string_view name;
        BundleEntry e;
        if (!in.Int(nameLen) || !in.Take(nameLen, name) || !in.Int(e.offset) || !in.Int(e.size) ||
            !in.Int(e.width) || !in.Int(e.height))
            return fail("truncated entry table");
        if (!IsPlainPictureName(name))
            return fail("entry " + std::to_string(i) + " has a bad name '" + Printable(name) + "'");
        if (!names.insert(name).second) return fail("picture '" + Printable(name) + "' twice");
        e.name.assign(name);
        bundle->entries_.push_back(std::move(e));
    }
    // The ranges are checked in a second pass because the end of the table, where data may begin,
    // is known only once every entry has been read.
    const uint64_t dataStart = in.pos();
    for (const BundleEntry& e : bundle->entries_) {
        // The size is compared with what is left after the offset, so their sum cannot overflow.
        // In a file of 1000 bytes, offset 900 with size 200 is refused, as only 100 remain.
        if (e.offset < dataStart || e.offset > data.size() || e.size > data.size() - e.offset)
            return fail("picture '" + Printable(e.name) +
                        "' lies outside the data (truncated file?)");
        if (e.width == 0 || e.height == 0 || e.width > 0x7FFFFFFFu || e.height > 0x7FFFFFFFu)
            return fail("picture '" + Printable(e.name) + "' has a bad size");
    }
    bundle->owner_ = std::move(owner);
    bundle->bytes_ = data;
    return bundle;
}

// Refuses a file by its size before any of it is brought into memory. Both ways of reading end in
// Parse and then set file_, which makes LoadPictures build sprites that refer to the file instead
// of copying from it.
std::shared_ptr<Bundle> Bundle::ReadFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        SetError(error, file.string() + ": cannot read (" + ec.message() + ")");
        return nullptr;
    }
    if (size > kMaxFileBytes) {
        SetError(error, file.string() + ": file too big for a bundle");
        return nullptr;
    }
#if PLK_BUNDLE_MAP
    // A skin's bundle is megabytes, which a read copies into fresh pages: that cost a
    // headless game a tenth of its time. Mapped, the file's cached pages are the bytes. The
    // archive is checked and let go of as soon as its pictures are taken (which read from
    // the file themselves), so the mapping lives for the load only.
    if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        // The size is taken again from the open descriptor, since that is what gets mapped. An
        // empty file is left to the stream path because mmap refuses a length of zero.
        struct stat st {};
        const bool sized = ::fstat(fd, &st) == 0 && st.st_size > 0 &&
                           static_cast<uint64_t>(st.st_size) <= kMaxFileBytes;
        // A mapping outlives its descriptor, so fd can be closed at once, whether or not the
        // mapping succeeded.
        void* at = sized ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                                  MAP_PRIVATE | MAP_POPULATE, fd, 0)
                         : MAP_FAILED;
        ::close(fd);
        if (at != MAP_FAILED) {
            const size_t length = static_cast<size_t>(st.st_size);
            // The deleter carries the length because munmap needs it. If Parse fails, dropping the
            // owner unmaps the file.
            std::shared_ptr<const void> owner(
                at, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
            const std::string_view data(static_cast<const char*>(at), length);
            // Once the file is mapped, a failed Parse is final: reading the same bytes through the
            // stream would not help.
            auto bundle = Parse(std::move(owner), data, file.string(), error);
            if (bundle) bundle->file_ = file;
            return bundle;
        }
    }
    // Not mapped (an empty file, say): read as below.
#endif
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        SetError(error, file.string() + ": cannot open");
        return nullptr;
    }
    // new char[] leaves the buffer as it is: the read overwrites it whole.
    std::shared_ptr<char[]> bytes(new char[static_cast<size_t>(size)]);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    // Also catches a file that became shorter after its size was taken, which would leave the end
    // of the buffer unset.
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        SetError(error, file.string() + ": read error");
        return nullptr;
    }
    const std::string_view data(bytes.get(), static_cast<size_t>(size));
    auto bundle = Parse(std::shared_ptr<const void>(std::move(bytes)), data, file.string(), error);
    if (bundle) bundle->file_ = file;
    return bundle;
}

// The view borrows the bundle's memory and must not outlive it. Without an owner the result is
// empty.
std::string_view Bundle::Data(const BundleEntry& e) const {
    if (!owner_) return {};
    return bytes_.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.size));
}

// Takes all it needs as arguments, so the worker can call it with bytes it holds itself. Problems
// are collected rather than logged, which leaves the logging to the caller's thread. A bad picture
// is skipped and the rest go on, so the result can be shorter than entries; it keeps the table's
// order.
std::vector<SpritePtr> Bundle::LoadPictures(std::string_view bytes,
                                            const std::vector<BundleEntry>& entries,
                                            std::string_view prefix, const std::string& label,
                                            const std::filesystem::path& file,
                                            std::vector<std::string>* problems) {
    std::vector<SpritePtr> out;
    out.reserve(entries.size());
    std::string name;
    for (const BundleEntry& e : entries) {
        const std::string_view png =
            bytes.substr(static_cast<size_t>(e.offset), static_cast<size_t>(e.size));
        uint32_t w = 0, h = 0;
        std::string why;
        if (!CheckPng(png, w, h, &why)) {
            if (problems)
                problems->push_back(label + ": picture '" + e.name + "' left out: " + why);
            continue;
        }
        // The table's sizes were checked only for range in Parse; here they must agree with the
        // PNG's own header.
        if (w != e.width || h != e.height) {
            if (problems)
                problems->push_back(label + ": picture '" + e.name +
                                    "' left out: its size differs from the table's");
            continue;
        }
        name.assign(prefix);
        name += e.name;
        // Without a file the sprite gets its own copy of the PNG, so it can outlive the archive's
        // bytes. With one it gets only the file's path and the range in it.
        if (file.empty())
            out.push_back(std::make_shared<Sprite>(name, std::make_shared<const std::string>(png),
                                                   static_cast<int>(w), static_cast<int>(h)));
        else
            out.push_back(std::make_shared<Sprite>(name, Sprite::Range{file, e.offset, e.size},
                                                   static_cast<int>(w), static_cast<int>(h)));
    }
    return out;
}

std::vector<SpritePtr> Bundle::LoadAllPictures(std::string_view prefix) const {
    if (!owner_) {
        log::Warn(label_ + ": pictures asked for after the bundle was unloaded");
        return {};
    }
    std::vector<std::string> problems;
    auto pictures = LoadPictures(bytes_, entries_, prefix, label_, file_, &problems);
    for (const auto& p : problems) log::Error(p);
    return pictures;
}

// --- writing -------------------------------------------------------------------------

bool EncodeBundle(const std::vector<BundlePicture>& pictures, std::string& out,
                  std::string* error) {
    if (pictures.size() > Bundle::kMaxEntries) {
        SetError(error, "too many pictures for one bundle");
        return false;
    }
    std::set<std::string_view> names;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    sizes.reserve(pictures.size());
    // Adds up the table first, since each entry must state where its picture starts. Names "a" and
    // "b" give 12 + 27 + 27 = 66, which is also where the first picture goes.
    uint64_t tableBytes = kHeaderBytes, dataBytes = 0;
    for (const BundlePicture& p : pictures) {
        if (!IsPlainPictureName(p.name)) {
            SetError(error, "bad picture name '" + Printable(p.name) + "'");
            return false;
        }
        if (!names.insert(p.name).second) {
            SetError(error, "picture '" + p.name + "' given twice");
            return false;
        }
        uint32_t w = 0, h = 0;
        std::string why;
        if (!CheckPng(p.png, w, h, &why)) {
            SetError(error, "picture '" + p.name + "': " + why);
            return false;
        }
        sizes.emplace_back(w, h);
        tableBytes += kEntryFixedBytes + p.name.size();
        dataBytes += p.png.size();
    }
    if (tableBytes + dataBytes > Bundle::kMaxFileBytes) {
        SetError(error, "pictures too big for one bundle");
        return false;
    }
    std::string file;
    file.reserve(static_cast<size_t>(tableBytes + dataBytes));
    file.append(kBundleMagic);
    PutInt<uint32_t>(file, static_cast<uint32_t>(pictures.size()));
    // The data follows the table without gaps: with a table of 66 bytes and a first picture of
    // 100, the offsets are 66 and 166. The pictures must therefore be appended below in the same
    // order as their entries.
    uint64_t offset = tableBytes;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const BundlePicture& p = pictures[i];
        // The order and widths of these fields are the format that Parse reads; a change here
        // needs the same change there. The cast loses nothing as long as kMaxNameLength fits 16
        // bits.
        PutInt<uint16_t>(file, static_cast<uint16_t>(p.name.size()));
        file.append(p.name);
        PutInt<uint64_t>(file, offset);
        PutInt<uint64_t>(file, p.png.size());
        PutInt<uint32_t>(file, sizes[i].first);
        PutInt<uint32_t>(file, sizes[i].second);
        offset += p.png.size();
    }
    for (const BundlePicture& p : pictures) file.append(p.png);
    // The caller's string is replaced only here, so a failure leaves it as it was.
    out = std::move(file);
    return true;
}

bool PackBundleFolder(const std::filesystem::path& folder, const std::filesystem::path& out,
                      std::string* error, size_t* count) {
    namespace fs = std::filesystem;
    if (count) *count = 0;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".png")
            files.push_back(it->path());
    }
    if (ec) {
        SetError(error, folder.string() + ": cannot list (" + ec.message() + ")");
        return false;
    }
    // A directory is listed in no fixed order; sorting makes the same folder give the same
    // archive.
    std::sort(files.begin(), files.end());
    std::vector<BundlePicture> pictures;
    pictures.reserve(files.size());
    for (const fs::path& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened leaves the stream failed but not at its end. An empty
        // file gets past this test and is refused by CheckPng.
        if (!in.good() && !in.eof()) {
            SetError(error, f.string() + ": cannot read");
            return false;
        }
        // The picture is named after its file without the extension: "a.png" becomes "a".
        pictures.push_back({f.stem().string(), std::move(png)});
    }
    std::string archive;
    std::string why;
    if (!EncodeBundle(pictures, archive, &why)) {
        SetError(error, folder.string() + ": " + why);
        return false;
    }
    // The error is not examined here; if the folder is lacking, the write below fails and reports
    // it.
    fs::create_directories(out.parent_path(), ec);
    fs::path tmp = out;
    // The temporary file lies beside the target, so the rename stays within one file system and
    // the old archive remains until the new one is complete.
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(archive.data(), static_cast<std::streamsize>(archive.size()));
        // Closing flushes the last bytes, so a write error at that point still shows in the test
        // that follows.
        o.close();
        if (!o) {
            fs::remove(tmp, ec);
            SetError(error, tmp.string() + ": cannot write");
            return false;
        }
    }
    fs::rename(tmp, out, ec);
    if (ec) {
        fs::remove(tmp, ec);
        SetError(error, out.string() + ": cannot replace");
        return false;
    }
    if (count) *count = pictures.size();
    return true;
}

// --- background loading -------------------------------------------------------------

BundleLoader::BundleLoader(MainThreadQueue& queue) : queue_(queue) {}

// The order matters. Waiting jobs are dropped and their callbacks never run, but a job already
// running finishes and may still post its result. The queue can therefore be cleared only after
// the join.
BundleLoader::~BundleLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Completions the worker posted and nobody has drained yet point at this loader.
    queue_.Cancel(this);
}

void BundleLoader::Enqueue(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A browser page without threads: the job runs here, and its result still arrives
    // through the queue on a later frame, as from the worker.
    Job now;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        now = std::move(jobs_.back());
        jobs_.pop_back();
    }
    now();
    return;
#endif
    // The thread starts with the first job. worker_ is used here without the lock, so requests
    // must come from one thread.
    if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    wake_.notify_one();
}

// Runs jobs one at a time in the order they were added. The lock is released during a job, so new
// requests do not wait for a file to be read. stop_ is tested first, so shutting down does not
// work through the remaining jobs.
void BundleLoader::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // its captures go before the lock is taken again
        lock.lock();
    }
}

// Returns at once with a request that is filled in later. A file that cannot be read still
// completes it and calls done, with a null bundle, so the callback must test for that.
std::shared_ptr<BundleLoader::BundleRequest> BundleLoader::LoadBundleAsync(
    std::filesystem::path file, std::function<void(BundleRequest&)> done) {
    auto req = std::make_shared<BundleRequest>();
    req->onDone_ = std::move(done);
    // The job carries only this number. The map holds the request until it finishes, even if the
    // caller drops it, and the worker never touches the request itself. It is entered before
    // Enqueue so that the completion can find it.
    const uint64_t id = ++nextId_;
    bundleRequests_.emplace(id, req);
    Enqueue([this, id, file = std::move(file)] {
        std::string error;
        std::shared_ptr<Bundle> bundle = Bundle::ReadFile(file, &error);
        queue_.Post(this, [this, id, bundle = std::move(bundle), error = std::move(error)] {
            if (!bundle) log::Error("bundle not loaded: " + error);
            FinishBundle(id, bundle);
        });
    });
    return req;
}

std::shared_ptr<BundleLoader::PicturesRequest> BundleLoader::LoadAllPicturesAsync(
    std::shared_ptr<Bundle> bundle, std::string prefix,
    std::function<void(PicturesRequest&)> done) {
    auto req = std::make_shared<PicturesRequest>();
    req->onDone_ = std::move(done);
    const uint64_t id = ++nextId_;
    pictureRequests_.emplace(id, req);
    if (!bundle || !bundle->owner_) {
        if (bundle) log::Warn(bundle->label() + ": pictures asked for after it was unloaded");
        // Still completes through the queue, like every other request.
        queue_.Post(this, [this, id] { FinishPictures(id, {}); });
        return req;
    }
    // The job holds the bytes it started with, so Unload on the main thread is safe.
    std::shared_ptr<const void> owner = bundle->owner_;
    const std::string_view bytes = bundle->bytes_;
    // The captured bundle keeps the entries, label and file path alive for the worker, and owner
    // keeps the memory behind the bytes view.
    Enqueue([this, id, bundle = std::move(bundle), owner = std::move(owner), bytes,
             prefix = std::move(prefix)] {
        std::vector<std::string> problems;
        auto pictures = Bundle::LoadPictures(bytes, bundle->entries_, prefix, bundle->label_,
                                             bundle->file_, &problems);
        // The lambda is mutable so that it can move the pictures on instead of copying the list.
        queue_.Post(this, [this, id, pictures = std::move(pictures),
                           problems = std::move(problems)]() mutable {
            for (const auto& p : problems) log::Error(p);
            FinishPictures(id, std::move(pictures));
        });
    });
    return req;
}

// The request leaves the map before the callback runs, so the callback may start further loads
// that change the map. The local pointer keeps the request alive meanwhile, and moving onDone_ out
// releases its captures after the one call.
void BundleLoader::FinishBundle(uint64_t id, std::shared_ptr<Bundle> bundle) {
    auto it = bundleRequests_.find(id);
    if (it == bundleRequests_.end()) return;
    std::shared_ptr<BundleRequest> req = std::move(it->second);
    bundleRequests_.erase(it);
    req->bundle_ = std::move(bundle);
    req->done_ = true;
    if (auto cb = std::move(req->onDone_)) cb(*req);
}

// Follows the same steps as FinishBundle. An empty list is a normal result: there was no loaded
// bundle, or no picture passed its checks.
void BundleLoader::FinishPictures(uint64_t id, std::vector<SpritePtr> pictures) {
    auto it = pictureRequests_.find(id);
    if (it == pictureRequests_.end()) return;
    std::shared_ptr<PicturesRequest> req = std::move(it->second);
    pictureRequests_.erase(it);
    req->pictures_ = std::move(pictures);
    req->done_ = true;
    if (auto cb = std::move(req->onDone_)) cb(*req);
}

}  // namespace eng
