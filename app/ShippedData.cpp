/*
 * Looks for a data tree placed relative to the running executable, and otherwise returns the two
 * folders fixed at compile time.
 */
#include "app/ShippedData.h"

#include <system_error>

namespace app {

std::vector<std::filesystem::path> ShippedDataRoots() {
    namespace fs = std::filesystem;
    // With an error_code, a failed lookup leads to the fallback instead of throwing.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path share = (exe.parent_path() / PLINKORO_BIN_TO_SHARE).lexically_normal();
        if (fs::is_directory(share / "data" / "Json", ec))
            return {share / "data", share / "assets"};
    }
    return {PLINKORO_DATA_DIR, PLINKORO_ASSET_DIR};
}

}  // namespace app
