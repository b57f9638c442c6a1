// The plinkoro program: the command line (app/Cli), then one run of the game (app/Session).
#include <iostream>

#include "app/Cli.h"
#include "app/Session.h"

int main(int argc, char** argv) {
    app::CliOptions options;
    std::string error;
    if (!app::ParseCommandLine(argc, argv, options, error)) {
        std::cerr << "plinkoro: " << error << '\n';
        return app::kExitUsage;
    }
    if (options.help) {
        std::cout << app::HelpText();
        return app::kExitOk;
    }
    if (options.version) {
        std::cout << app::VersionText();
        return app::kExitOk;
    }
    return app::RunSession(options);
}
