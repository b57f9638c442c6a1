// Packs the painted pictures of every skin into the skin's bundle file:
//
//   bundlepack --assets <asset folder>
//
// reads <asset folder>/UI/<skin>/*.png and writes
// <asset folder>/AssetsBundle/Android/<bundle name>.assetbundle (Crop -> neon.assetbundle).
// A skin without a picture folder is skipped with a warning; a bad picture fails the build.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Bundle.h"
#include "save/Bundlename.h"
#include "save/SkinType.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--assets") {
        std::fprintf(stderr, "usage: %s --assets <asset folder>\n", argv[0]);
        return 2;
    }
    const fs::path assets = argv[2];
    int failures = 0;
    for (std::string_view skinName : skin_type::kNames.names) {
        const auto skin = skin_type::FromName(skinName);
        const std::string file = skin ? bundle_name::FileOf(*skin) : std::string();
        if (file.empty()) continue;  // unkown has no bundle
        const fs::path folder = assets / "UI" / std::string(skinName);
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "bundlepack: warning: no pictures for %s in %s\n",
                         std::string(skinName).c_str(), folder.string().c_str());
            continue;
        }
        std::string error;
        size_t count = 0;
        const fs::path out = assets / file;
        if (!eng::PackBundleFolder(folder, out, &error, &count)) {
            std::fprintf(stderr, "bundlepack: error: %s\n", error.c_str());
            ++failures;
            continue;
        }
        std::printf("bundlepack: %s: %zu pictures -> %s\n", std::string(skinName).c_str(), count,
                    out.string().c_str());
    }
    return failures == 0 ? 0 : 1;
}
