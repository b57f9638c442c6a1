#include "engine/sdl/Desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/sdl/SdlPlatform.h"

namespace eng::sdl {

std::optional<Desktop> OpenDesktop(const WindowOptions& window, std::filesystem::path writableDir) {
    Desktop d;
    d.backend = SdlBackend::Create(window);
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
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    if (!(uptimeFile >> uptime) || ticks <= 0 || start == 0) return -1;
    return uptime - static_cast<double>(start) / static_cast<double>(ticks);
}

}  // namespace eng::sdl
