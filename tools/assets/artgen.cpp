// artgen: paints every skin's pictures from its style file.
//
//   artgen --data <data dir> --out <asset dir> [--skin NAME] [--verbose]
//
// Reads <data>/skins/pictures.json (the pictures every skin has) and <data>/skins/<Skin>.json,
// writes <out>/UI/<Skin>/<name>.png, spread over all cores; and the program's icon at the
// desktop's sizes, <out>/icons/hicolor/<N>x<N>/apps/org.plinkoro.Plinkoro.png.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdl/FontLocator.h"
#include "tools/assets/AppIcon.h"
#include "tools/assets/Pictures.h"
#include "tools/assets/Style.h"

namespace fs = std::filesystem;

namespace {

// Keeps lines from different painting threads whole and apart.
std::mutex g_printMutex;
// Set while the arguments are read, before any thread starts, and only read after that, so it
// needs no lock.
bool g_verbose = false;

void Print(FILE* to, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_printMutex);
    std::fprintf(to, "%s\n", line.c_str());
}

bool SavePng(const art::Canvas& canvas, const fs::path& file) {
    // The pixels are copied out before setjmp below. An object with a destructor created after it
    // could be skipped over when libpng jumps back.
    const std::vector<uint8_t> px = canvas.ToRGBA8();
    const int w = canvas.width(), h = canvas.height();
    // Written next to the target and renamed, so a build never leaves half a picture.
    const fs::path tmp = file.string() + ".tmp";
    FILE* out = std::fopen(tmp.string().c_str(), "wb");
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile because it changes after setjmp: an ordinary local would have no dependable value
    // after a jump back.
    volatile bool ok = false;
    // setjmp returns 0 the first time through. A libpng error jumps back here with another value,
    // which skips the block and leaves ok false, so success and failure share the cleanup below.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, out);
        // Every build paints the pictures anew: light compression makes the files a little
        // bigger and the build seconds faster (the default level spends most of artgen's time).
        png_set_compression_level(png, 2);
        // One fixed filter spares libpng from trying several for each row.
        png_set_filter(png, 0, PNG_FILTER_UP);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Four bytes per pixel, rows packed without padding. The cast makes the offset a size_t
        // before it is multiplied.
        for (int y = 0; y < h; ++y) png_write_row(png, px.data() + static_cast<size_t>(y) * w * 4);
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Buffered data may reach the disk only at this point, so a full disk can first show up here
    // and must count as a failure.
    if (std::fclose(out) != 0) ok = false;
    std::error_code ec;
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    // Both names are in the same directory, so the rename replaces an older picture in one step.
    fs::rename(tmp, file, ec);
    return !ec;
}

struct SkinJob {
    std::string skin;
    art::Style style;
};

// Points into the job list and the picture list. Neither vector may grow or be moved from while
// tasks exist, or the pointers would dangle.
struct Task {
    const SkinJob* skin;
    const art::PictureEntry* pic;
};

// Paints and writes one picture; false (reported) when it could not.
// Processor time of the calling thread, in ms: what a picture costs, whatever else the
// machine is doing.
double ThreadMs() {
    // Time spent waiting or preempted is not counted, so the figures of several threads can add up
    // to more than the elapsed time.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs on several threads at once. Each call has its own canvas and warnings; the style, picture
// and kit are shared and taken as const.
bool PaintOne(const Task& t, const art::PaintKit& kit, const fs::path& outDir) {
    const double t0 = ThreadMs();
    const art::PictureEntry& pic = *t.pic;
    art::Canvas canvas(pic.pixelWidth(), pic.pixelHeight());
    std::vector<std::string> warnings;
    if (!art::PaintPicture(canvas, t.skin->style, pic, kit, warnings)) {
        Print(stderr, "artgen: no painter for picture \"" + pic.name + "\"");
        return false;
    }
    const double t1 = ThreadMs();
    for (auto& w : warnings) Print(stderr, "artgen: warning: " + w);
    const fs::path file = outDir / "UI" / t.skin->skin / (pic.name + ".png");
    if (!SavePng(canvas, file)) {
        Print(stderr, "artgen: cannot write " + file.string());
        return false;
    }
    if (g_verbose) {
        const double t2 = ThreadMs();
        Print(stdout, t.skin->skin + "/" + pic.name + ": " +
                          std::to_string(static_cast<int>(t1 - t0)) + " ms painting, " +
                          std::to_string(static_cast<int>(t2 - t1)) + " ms writing");
    }
    return true;
}

bool PaintAppIcons(const fs::path& outDir) {
    for (int size : art::kAppIconSizes) {
        const std::string px = std::to_string(size);
        const fs::path dir = outDir / "icons" / "hicolor" / (px + "x" + px) / "apps";
        std::error_code ec;
        fs::create_directories(dir, ec);
        art::Canvas canvas(size, size);
        art::PaintAppIcon(canvas);
        // A failed directory creation is checked here together with the write, so both end in the
        // same message. A directory that already exists sets no error.
        if (ec || !SavePng(canvas, dir / "org.plinkoro.Plinkoro.png")) {
            Print(stderr, "artgen: cannot write the icon into " + dir.string());
            return false;
        }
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
    // An option that needs a value matches only if another argument follows, so a trailing "--out"
    // falls through to the usage text.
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

    // Every skin's style is read, also with --skin: some pictures show the other skins.
    std::vector<SkinJob> jobs;
    std::map<std::string, art::Style> styles;
    for (const std::string& skin : list.skins) {
        SkinJob job;
        job.skin = skin;
        // The loader never fills in the name, so it is set here; the background takes its random
        // seed from it.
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
        // The copy must come before the next line, which may move the job, style included, into
        // the list.
        styles[skin] = job.style;
        if (onlySkin.empty() || skin == onlySkin) jobs.push_back(std::move(job));
    }
    // Reached when the list names no skins or --skin names one that is not in it.
    if (jobs.empty()) {
        std::fprintf(stderr, "artgen: no skin to paint\n");
        return 1;
    }

    // SDL_ttf must be running before a font is opened, and the early returns after this point shut
    // it down again.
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
    // Words in pictures (the title, a few badges) are English or Chinese.
    auto wordFile = eng::sdl::FindFont("sans-serif:lang=zh-cn", U"0123456789AZaz新纪录廣告");
    if (!wordFile) {
        std::fprintf(stderr, "artgen: warning: no Chinese font (install fonts-wqy-microhei)\n");
        wordFile = fontFile;
    }
    int result = 0;
    {
        // The fonts live in this inner block so that they are closed before TTF_Quit runs below.
        art::DigitFont font(fontFile->path, fontFile->index);
        art::DigitFont words(wordFile->path, wordFile->index);
        // If the word font was found but can't be opened, the digit font stands in. Only a failure
        // of the digit font itself ends the run.
        const art::PaintKit kit{font, words.ok() ? words : font, styles};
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
                // The product fits an int, since the list loader allows at most 4096 pixels a
                // side, or about 16.8 million in all.
                return a.pic->pixelWidth() * a.pic->pixelHeight() >
                       b.pic->pixelWidth() * b.pic->pixelHeight();
            });
            std::atomic<size_t> next{0};
            std::atomic<int> failed{0};
            // hardware_concurrency() may return 0 when the count is unknown, so at least one
            // thread is kept; 16 is the upper limit.
            const unsigned threadCount =
                std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
            std::vector<std::thread> threads;
            for (unsigned i = 0; i < threadCount; ++i)
                threads.emplace_back([&] {
                    // The atomic increment hands each index to exactly one thread, so a thread
                    // that finishes early simply takes the next picture. The task list is not
                    // changed while they run. A failed picture is counted and the rest go on.
                    for (size_t k = next++; k < tasks.size(); k = next++)
                        if (!PaintOne(tasks[k], kit, outDir)) ++failed;
                });
            // The threads use the tasks, kit and counters of this block by reference, so they must
            // all end before it closes. The failure count is also final only after this.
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
    // A run limited to one skin leaves the program's icons alone. A failure here or in any picture
    // gives exit code 1, while wrong arguments give 2.
    if (onlySkin.empty() && !PaintAppIcons(outDir)) result = 1;
    return result;
}
