// brobs-backend: the local backend of the game (see `brobs-backend --help`).
#include "server/ServerApp.h"

#include <algorithm>
#include <iostream>

// The exit status is 0 for a normal end, for help and for the version, 2 for a rejected command
// line and 1 for an exception from the server.
int main(int argc, char** argv) {
    srv::ServerSettings settings;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for before parsing, so it wins even beside options that parse would reject.
    if (std::find(args.begin(), args.end(), "--version") != args.end()) {
        std::cout << "brobs-backend " << BROBS_VERSION << "\n";
        return 0;
    }
    srv::ServerSettings::Parsed parsed = settings.parse(args, srv::ServerSettings::processEnvironment());
    if (!parsed.ok) {
        std::cerr << "brobs-backend: " << parsed.error << "\n(see brobs-backend --help)\n";
        return 2;
    }
    if (parsed.help) {
        std::cout << srv::ServerSettings::helpText();
        return 0;
    }
    try {
        srv::ServerApp app(settings);
        app.start();
        // Flushed explicitly, so a piped output shows the instructions before run takes over.
        std::cout << app.clientInstructions() << std::flush;
        app.run(true);
    } catch (const std::exception& e) {
        std::cerr << "brobs-backend: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
