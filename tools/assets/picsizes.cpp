// Writes the table of a folder's picture sizes (eng::kPictureSizesFile) into that folder:
// every PNG under it with its byte count, modification time and pixel size. A start then
// takes the sizes from the table instead of opening each picture it lays out; a picture
// changed after the table was written is read as before.
//
//   picsizes FOLDER
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Resources.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picsizes FOLDER\n");
        return 2;
    }
    const fs::path dir = argv[1];
    std::error_code ec;
    std::vector<std::string> lines;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".png") continue;
        struct stat st {};
        int w = 0, h = 0;
        if (::stat(it->path().c_str(), &st) != 0 || !eng::ReadPngSize(it->path(), w, h)) continue;
        const int64_t modified = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
        const std::string name = it->path().lexically_relative(dir).generic_string();
        // A line is its fields between blanks: a name with a blank in it could not be read.
        if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c <= ' '; }))
            continue;
        lines.push_back(
            eng::PictureSizeLine(name, static_cast<uint64_t>(st.st_size), modified, w, h));
    }
    if (ec) {
        std::fprintf(stderr, "picsizes: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // Sorted by name, which a start's lookup relies on: a blank sorts below any character
    // a name may have, so the lines sort as their names do.
    std::sort(lines.begin(), lines.end());
    const fs::path table = dir / eng::kPictureSizesFile;
    const fs::path part = table.string() + ".tmp";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << "# name bytes modified(ns) width height\n";
        for (const std::string& l : lines) out << l;
        if (!out.flush()) {
            std::fprintf(stderr, "picsizes: cannot write %s\n", part.c_str());
            return 1;
        }
    }
    fs::rename(part, table, ec);
    if (ec) {
        std::fprintf(stderr, "picsizes: cannot write %s: %s\n", table.c_str(),
                     ec.message().c_str());
        return 1;
    }
    return 0;
}
