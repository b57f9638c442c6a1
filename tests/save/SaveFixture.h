#pragma once
// The saved state on a real SQLite store file in the test's own folder. Reopen() commits,
// throws the whole engine away and starts a new one on the same file, as a new run of the
// program would.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/SavedStateFixture.h"

class SaveFixture : public SavedStateFixture {
protected:
    std::string StorePath() override { return StoreFile(); }
    void ArrangePlatform(eng::RecordingPlatform& p) override { p.now = today; }

    // A minimal PNG (signature and header) of 8 x 8 at res/<path>.png.
    void PaintPicture(const std::string& path) {
        auto file = res() / (path + ".png");
        std::filesystem::create_directories(file.parent_path());
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0,
                                     13,   'I', 'H', 'D', 'R',  0,    0,    0,    8, 0, 0,
                                     0,    8,   8,   6,   0,    0,    0,    0,    0, 0, 0};
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
    }

    eng::LocalDateTime today{2026, 12, 22, 12, 0, 0, 356};
};
