#pragma once
// Resource bundles: one file holding a set of named PNG pictures (a skin's pictures), packed
// by the asset tool at build time and read by the game in the background.
//
// File layout, all integers little-endian:
//
//   magic       8 bytes   "PLKBNDL1"
//   count       u32       number of entries, at most kMaxEntries
//   count entries:
//     nameLen   u16       1 .. kMaxNameLength
//     name      nameLen   the picture name ("2048", "Background"): a plain name, no '/', '\',
//                         NUL or control characters, not "." or "..", unique in the file
//     offset    u64       where the picture's PNG bytes start, from the start of the file
//     size      u64       how many PNG bytes
//     width     u32       pixel size; must equal the PNG header's
//     height    u32
//   data        the PNG bytes; every entry's range lies after the table and inside the file
//
// Reading trusts nothing: a file with a wrong magic, a table that runs past the end, a range
// outside the data or a bad or repeated name is refused as a whole (logged; it yields no
// pictures). A single picture whose bytes are not a sound PNG (chunk structure and CRCs, an
// IHDR of the announced size, an IEND) is left out with a log line; the others still load.
//
// Background loading: a BundleLoader owns one worker thread. LoadBundleAsync reads and
// checks a file there, LoadAllPicturesAsync checks and copies out its pictures there; both
// complete on the main thread through the MainThreadQueue (the engine drains it every
// frame), and a routine waits for them by polling done() once a frame. Destroying the
// loader stops the worker (after the job it is on), joins it and drops completions that
// have not been delivered; requests still open then never complete.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/MainThreadQueue.h"
#include "engine/Sprite.h"

namespace eng {

inline constexpr std::string_view kBundleMagic = "PLKBNDL1";

struct BundleEntry {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

class Bundle {
public:
    static constexpr uint32_t kMaxEntries = 4096;
    static constexpr uint16_t kMaxNameLength = 255;
    // Files above this are refused unread: a skin's pictures take about a megabyte.
    static constexpr uint64_t kMaxFileBytes = 32u << 20;

    // Checks an archive held in memory. Null, with the reason in `error`, when the file as a
    // whole cannot be trusted. `label` names it in log lines (usually its path).
    static std::shared_ptr<Bundle> Parse(std::shared_ptr<const std::string> bytes,
                                         std::string label, std::string* error = nullptr);
    // Reads and checks a file (any thread). Null, with the reason in `error`, when it is
    // missing, too big or corrupt.
    static std::shared_ptr<Bundle> ReadFile(const std::filesystem::path& file,
                                            std::string* error = nullptr);

    const std::string& label() const { return label_; }
    const std::vector<BundleEntry>& entries() const { return entries_; }
    // False once Unload has run.
    bool loaded() const { return owner_ != nullptr; }
    // The PNG bytes of an entry of this bundle; empty after Unload.
    std::string_view Data(const BundleEntry& e) const;

    // Checks every picture and makes it a sprite named `prefix` + entry name (e.g.
    // "UI/Crop/" + "2048"): of a bundle read from a file, a sprite that reads its bytes from
    // the file when it is decoded; of one parsed from memory, a sprite holding a copy of
    // them. Pictures that fail the check are logged and left out. Safe on a worker thread
    // while nobody unloads this bundle.
    std::vector<SpritePtr> LoadAllPictures(std::string_view prefix) const;

    // Releases the archive's bytes; pictures taken out keep theirs (or their place in the
    // file).
    void Unload() {
        owner_.reset();
        bytes_ = {};
    }

private:
    friend class BundleLoader;
    Bundle() = default;
    // Parse over `bytes`, which `owner` keeps alive.
    static std::shared_ptr<Bundle> Parse(std::shared_ptr<const void> owner, std::string_view bytes,
                                         std::string label, std::string* error);
    static std::vector<SpritePtr> LoadPictures(std::string_view bytes,
                                               const std::vector<BundleEntry>& entries,
                                               std::string_view prefix, const std::string& label,
                                               const std::filesystem::path& file,
                                               std::vector<std::string>* problems);

    // The archive's bytes and what holds them: a string given to Parse, or a file's bytes
    // read into a buffer that is never cleared first (it is overwritten whole).
    std::shared_ptr<const void> owner_;
    std::string_view bytes_;
    std::string label_;
    std::filesystem::path file_;  // empty: parsed from memory
    std::vector<BundleEntry> entries_;
};

// Whether `data` is a complete PNG stream: signature, IHDR first, every chunk inside the
// data with a correct CRC, IEND last. Gives the header's pixel size.
bool CheckPng(std::string_view data, uint32_t& width, uint32_t& height, std::string* error);
// Whether `name` may name a picture in a bundle.
bool IsPlainPictureName(std::string_view name);

// --- writing (the asset tool) ---

struct BundlePicture {
    std::string name;
    std::string png;
};

// Builds an archive from pictures, in the given order. False, with the reason, for a bad or
// repeated name or bytes that are not a sound PNG; `out` is then unchanged.
bool EncodeBundle(const std::vector<BundlePicture>& pictures, std::string& out,
                  std::string* error = nullptr);
// Packs every regular "<name>.png" file directly inside `folder` (sorted by name; other
// files are ignored) into the archive `out`, written to a temporary file beside it and then
// moved over it, so a reader never sees half a file. False, with the reason, when the
// folder cannot be read, a picture is bad or the file cannot be written; `count` gets the
// number of pictures packed.
bool PackBundleFolder(const std::filesystem::path& folder, const std::filesystem::path& out,
                      std::string* error = nullptr, size_t* count = nullptr);

// --- background loading ---

class BundleLoader {
public:
    class BundleRequest {
    public:
        bool done() const { return done_; }
        // The checked bundle; null when the file was missing or corrupt.
        const std::shared_ptr<Bundle>& bundle() const { return bundle_; }

    private:
        friend class BundleLoader;
        bool done_ = false;
        std::shared_ptr<Bundle> bundle_;
        std::function<void(BundleRequest&)> onDone_;
    };
    class PicturesRequest {
    public:
        bool done() const { return done_; }
        // The pictures that passed the check; empty for a bundle with none or one that had
        // been unloaded.
        const std::vector<SpritePtr>& pictures() const { return pictures_; }

    private:
        friend class BundleLoader;
        bool done_ = false;
        std::vector<SpritePtr> pictures_;
        std::function<void(PicturesRequest&)> onDone_;
    };

    explicit BundleLoader(MainThreadQueue& queue = MainThreadQueue::Main());
    ~BundleLoader();
    BundleLoader(const BundleLoader&) = delete;
    BundleLoader& operator=(const BundleLoader&) = delete;

    // Main thread. Starts reading `file` on the worker; `done` runs on the main thread when
    // the request completes (a missing or corrupt file is logged and completes with no
    // bundle).
    std::shared_ptr<BundleRequest> LoadBundleAsync(std::filesystem::path file,
                                                   std::function<void(BundleRequest&)> done = {});
    // Main thread. Starts taking out every picture of `bundle` on the worker (see
    // Bundle::LoadAllPictures). Unloading the bundle meanwhile is safe: the job keeps the
    // bytes it started with.
    std::shared_ptr<PicturesRequest> LoadAllPicturesAsync(
        std::shared_ptr<Bundle> bundle, std::string prefix,
        std::function<void(PicturesRequest&)> done = {});

    // Requests started and not yet completed.
    size_t openRequests() const { return bundleRequests_.size() + pictureRequests_.size(); }

private:
    using Job = std::function<void()>;
    void Enqueue(Job job);
    void WorkerLoop();
    void FinishBundle(uint64_t id, std::shared_ptr<Bundle> bundle);
    void FinishPictures(uint64_t id, std::vector<SpritePtr> pictures);

    MainThreadQueue& queue_;
    // Main thread only.
    uint64_t nextId_ = 0;
    std::unordered_map<uint64_t, std::shared_ptr<BundleRequest>> bundleRequests_;
    std::unordered_map<uint64_t, std::shared_ptr<PicturesRequest>> pictureRequests_;
    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::thread worker_;  // started with the first job
};

}  // namespace eng
