#pragma once
// One run of the program: the engine on a backend, the game scene, and whatever drives it
// (a script, the built-in player, a replay), until the run's end.
#include "app/Cli.h"

namespace app {

// Exit statuses of the program.
enum ExitStatus : int {
    kExitOk = 0,
    kExitFailure = 1,  // the game could not start (no window, no data)
    kExitUsage = 2,    // bad command line
    kExitScript = 3,   // bad script line or failed `until`
    kExitReplay = 4,   // unreadable replay
};

int RunSession(const CliOptions& options);

}  // namespace app
