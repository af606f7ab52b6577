// brobs: the game executable. Start-up parses the settings, then runs the game.
#include <cstdio>

#include "runtime/settings/Settings.h"
#include "runtime/window/GameRunner.h"

int main(int argc, char** argv) {
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    auto outcome = settings.load(argc, argv);
    if (outcome.exit) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    rt::Settings::setCurrent(&settings);
    return rt::GameRunner::run(settings);
}
