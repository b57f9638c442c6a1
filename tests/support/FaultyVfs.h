#pragma once
// A SQLite file system that passes everything to the real one, except what a test tells it
// to fail: writes as on a full disk, opens as on a file without permission, or opens as on a
// read-only medium. Installed as the default while it lives, so the store under test uses it.
#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace test_support {

class FaultyVfs {
public:
    // What fails; set at any time.
    static inline std::atomic<bool> failWrites{false};  // every write: SQLITE_FULL
    static inline std::atomic<bool> denyOpen{false};    // every open: SQLITE_CANTOPEN
    static inline std::atomic<bool> readOnly{false};    // files open read-only
    static inline std::atomic<int> writes{0};           // writes that reached the real file

    FaultyVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "faulty";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        Reset();
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultyVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        Reset();
    }
    FaultyVfs(const FaultyVfs&) = delete;
    FaultyVfs& operator=(const FaultyVfs&) = delete;

    static void Reset() {
        failWrites = false;
        denyOpen = false;
        readOnly = false;
        writes = 0;
    }

private:
    // Our file header, followed by the real file system's own.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<FaultyVfs*>(vfs->pAppData);
        auto* f = reinterpret_cast<File*>(file);
        std::memset(f, 0, sizeof(File));
        if (denyOpen) return SQLITE_CANTOPEN;
        if (readOnly && (flags & SQLITE_OPEN_MAIN_DB)) {
            if (!(flags & SQLITE_OPEN_READWRITE)) {
                // already read-only
            } else {
                // As the real one does for a file it may not write: read-only, or nothing.
                flags =
                    (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
            }
        }
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        const int rc = self->real_->xOpen(self->real_, name, f->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            f->real = nullptr;
            return rc;
        }
        f->base.pMethods = &kMethods;
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* f) {
        const int rc = Real(f)->pMethods->xClose(Real(f));
        return rc;
    }
    static int Read(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
        return Real(f)->pMethods->xRead(Real(f), buf, n, off);
    }
    static int Write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
        if (failWrites) return SQLITE_FULL;
        ++writes;
        return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 size) {
        if (failWrites) return SQLITE_FULL;
        return Real(f)->pMethods->xTruncate(Real(f), size);
    }
    static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
    }
    static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
    static int Unlock(sqlite3_file* f, int level) {
        return Real(f)->pMethods->xUnlock(Real(f), level);
    }
    static int CheckReservedLock(sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    }
    static int FileControl(sqlite3_file* f, int op, void* arg) {
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    }
    static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    }

    // Version 1 methods only: no shared memory, so a write-ahead log needs the exclusive
    // locking the store uses anyway, and no memory mapping that would bypass the writes.
    static constexpr sqlite3_io_methods kMethods = {1,
                                                    &Close,
                                                    &Read,
                                                    &Write,
                                                    &Truncate,
                                                    &Sync,
                                                    &FileSize,
                                                    &Lock,
                                                    &Unlock,
                                                    &CheckReservedLock,
                                                    &FileControl,
                                                    &SectorSize,
                                                    &DeviceCharacteristics,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr,
                                                    nullptr};

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
};

}  // namespace test_support
