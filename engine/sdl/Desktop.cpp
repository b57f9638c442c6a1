#include "engine/sdl/Desktop.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/sdl/SdlPlatform.h"

namespace eng::sdl {
namespace {

// Read when this code is loaded (before main, or when the program loads the window module),
// so the first mark can tell how much of the start-up came before.
const bool g_timing = std::getenv("PLINKORO_TIMING") != nullptr;
const double g_execToInit = g_timing ? SecondsSinceExec() : -1;

}  // namespace

std::optional<Desktop> OpenDesktop(const WindowOptions& window, std::filesystem::path writableDir) {
    Desktop d;
    WindowOptions options = window;
    if (options.dataDir.empty()) options.dataDir = writableDir;
    d.backend = SdlBackend::Create(options);
    if (!d.backend) return std::nullopt;
    SdlBackend* raw = d.backend.get();
    d.platform = WithRumble(MakeDesktopPlatform(std::move(writableDir)),
                            [raw] { return raw->Rumble(0.6f, 150); });
    return d;
}

double SecondsSinceExec() {
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot; the command
    // name (field 2) may hold spaces, so count from its closing parenthesis.
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(line.substr(close + 1));
    std::string field;
    unsigned long long start = 0;
    for (int i = 3; i <= 22 && rest >> field; ++i)
        if (i == 22) start = std::strtoull(field.c_str(), nullptr, 10);
    // The same clock the kernel counts the start on, to the nanosecond (/proc/uptime only
    // tells hundredths).
    timespec now{};
    const long ticks = sysconf(_SC_CLK_TCK);
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 || ticks <= 0 || start == 0) return -1;
    const double uptime = static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
    return uptime - static_cast<double>(start) / static_cast<double>(ticks);
}

void StartupMark(std::string_view what) {
    if (!g_timing) return;
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const double sinceExec = SecondsSinceExec();
    std::fprintf(
        stderr,
        "[timing] %.*s: %.1f ms after exec (%.1f ms before the window code was loaded), wall "
        "%lld.%06ld\n",
        static_cast<int>(what.size()), what.data(), sinceExec * 1000, g_execToInit * 1000,
        static_cast<long long>(wall.tv_sec), wall.tv_nsec / 1000);
}

}  // namespace eng::sdl
