// artgen: paints every skin's pictures from its style file.
//
//   artgen --data <data dir> --out <asset dir> [--skin NAME] [--verbose]
//
// Reads <data>/skins/pictures.json (the pictures every skin has) and <data>/skins/<Skin>.json,
// writes <out>/UI/<Skin>/<name>.png, spread over all cores.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/FontLocator.h"
#include "tools/assets/Pictures.h"
#include "tools/assets/Style.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_printMutex;
bool g_verbose = false;

void Print(FILE* to, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_printMutex);
    std::fprintf(to, "%s\n", line.c_str());
}

bool SavePng(const art::Canvas& canvas, const fs::path& file) {
    std::vector<uint8_t> px = canvas.ToRGBA8();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        px.data(), canvas.width(), canvas.height(), 32, canvas.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // Written next to the target and renamed, so a build never leaves half a picture.
    const fs::path tmp = file.string() + ".tmp";
    const bool ok = IMG_SavePNG(s, tmp.string().c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) return false;
    std::error_code ec;
    fs::rename(tmp, file, ec);
    return !ec;
}

struct SkinJob {
    std::string skin;
    art::Style style;
};

struct Task {
    const SkinJob* skin;
    const art::PictureEntry* pic;
};

// Paints and writes one picture; false (reported) when it could not.
bool PaintOne(const Task& t, art::DigitFont& font, const fs::path& outDir) {
    const auto t0 = std::chrono::steady_clock::now();
    const art::PictureEntry& pic = *t.pic;
    art::Canvas canvas(pic.pixelWidth(), pic.pixelHeight());
    std::vector<std::string> warnings;
    if (!art::PaintPicture(canvas, t.skin->style, pic, font, warnings)) {
        Print(stderr, "artgen: no painter for picture \"" + pic.name + "\"");
        return false;
    }
    for (auto& w : warnings) Print(stderr, "artgen: warning: " + w);
    const fs::path file = outDir / "UI" / t.skin->skin / (pic.name + ".png");
    if (!SavePng(canvas, file)) {
        Print(stderr, "artgen: cannot write " + file.string() + ": " + SDL_GetError());
        return false;
    }
    if (g_verbose) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        Print(stdout,
              t.skin->skin + "/" + pic.name + ": " + std::to_string(static_cast<int>(ms)) + " ms");
    }
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: artgen --data <data dir> --out <asset dir> [--skin NAME] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dataDir, outDir;
    std::string onlySkin;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc)
            dataDir = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--skin" && i + 1 < argc)
            onlySkin = argv[++i];
        else if (a == "--verbose")
            g_verbose = true;
        else
            return Usage();
    }
    if (dataDir.empty() || outDir.empty()) return Usage();
    const auto start = std::chrono::steady_clock::now();

    art::PictureList list;
    std::string error;
    if (!art::LoadPictureList(dataDir / "skins" / "pictures.json", list, error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }

    std::vector<SkinJob> jobs;
    for (const std::string& skin : list.skins) {
        if (!onlySkin.empty() && skin != onlySkin) continue;
        SkinJob job;
        job.skin = skin;
        job.style.skin = skin;
        std::vector<std::string> warnings;
        const fs::path file = dataDir / "skins" / (skin + ".json");
        if (!art::LoadStyle(file, job.style, warnings)) {
            // A skin without a readable style would come out in default colours; better to
            // stop the build than ship that.
            std::fprintf(stderr, "artgen: cannot read style file %s\n", file.string().c_str());
            return 1;
        }
        for (auto& w : warnings) std::fprintf(stderr, "artgen: warning: %s\n", w.c_str());
        jobs.push_back(std::move(job));
    }
    if (jobs.empty()) {
        std::fprintf(stderr, "artgen: no skin to paint\n");
        return 1;
    }

    if (TTF_Init() != 0) {
        std::fprintf(stderr, "artgen: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    auto fontFile = eng::sdl::FindFont("DejaVu Sans:bold", U"0123456789");
    if (!fontFile) fontFile = eng::sdl::FindFont("sans-serif:bold", U"0123456789");
    if (!fontFile) {
        std::fprintf(stderr, "artgen: no bold sans font with digits (install fonts-dejavu-core)\n");
        TTF_Quit();
        return 1;
    }
    int result = 0;
    {
        art::DigitFont font(fontFile->path, fontFile->index);
        if (!font.ok()) {
            std::fprintf(stderr, "artgen: cannot open %s: %s\n", fontFile->path.c_str(),
                         TTF_GetError());
            result = 1;
        } else {
            std::vector<Task> tasks;
            for (const SkinJob& job : jobs) {
                std::error_code ec;
                fs::create_directories(outDir / "UI" / job.skin, ec);
                if (ec) {
                    std::fprintf(stderr, "artgen: cannot create %s: %s\n",
                                 (outDir / "UI" / job.skin).string().c_str(), ec.message().c_str());
                    result = 1;
                }
                for (const art::PictureEntry& pic : list.pictures) tasks.push_back({&job, &pic});
            }
            // Biggest pictures first, so no thread is left with a panel at the end.
            std::stable_sort(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
                return a.pic->pixelWidth() * a.pic->pixelHeight() >
                       b.pic->pixelWidth() * b.pic->pixelHeight();
            });
            std::atomic<size_t> next{0};
            std::atomic<int> failed{0};
            const unsigned threadCount =
                std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
            std::vector<std::thread> threads;
            for (unsigned i = 0; i < threadCount; ++i)
                threads.emplace_back([&] {
                    for (size_t k = next++; k < tasks.size(); k = next++)
                        if (!PaintOne(tasks[k], font, outDir)) ++failed;
                });
            for (auto& t : threads) t.join();
            if (failed > 0) result = 1;
            const int total = static_cast<int>(tasks.size()) - failed;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            std::printf("artgen: %d pictures for %zu skins in %.0f ms (%u threads)\n", total,
                        jobs.size(), ms, threadCount);
        }
    }
    TTF_Quit();
    return result;
}
