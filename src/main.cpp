// brobs: the game executable. Start-up names the program, defines the game's settings,
// parses them, then runs the game on the runtime with its window title and scene.
#include <cstdio>

#include "app/Main.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"
#include "runtime/window/GameRunner.h"
#include "screens/GameSetup.h"

namespace {

// The game's root: it sets up the stage and runs the start-up chain and the navigation.
void scene(rt::Stage& stage) { Main::start(stage); }

}  // namespace

int main(int argc, char** argv) {
    rt::setProgramInfo({"brobs", BROBS_VERSION});
    game::registerAll();
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    game::defineSettings(settings);
    auto outcome = settings.load(argc, argv);
    if (outcome.exit) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    game::applySettings(settings);
    return rt::GameRunner::run(settings, {"brobs", scene, [] { Main::shutdown(); }});
}
