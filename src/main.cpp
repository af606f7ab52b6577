// brobs: the game executable. Start-up names the program, defines the game's settings,
// parses them, then runs the game on the runtime with its window title and scene.
#include <cstdio>
#include <memory>

#include "app/Global.h"
#include "app/Main.h"
#include "art/ArtClasses.h"
#include "backend/BackendSettings.h"
#include "match/CoreLinksToGlobal.h"
#include "match/perso/PersoClasses.h"
#include "online/OnlineStartup.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"
#include "runtime/window/GameRunner.h"
#include "screens/account/AccountScreens.h"
#include "screens/match/MatchScreens.h"
#include "screens/team/TeamScreens.h"

namespace {

// The game's settings beyond the runtime's and the backend connection's; the layers that
// use them read them by these names.
void defineGameSettings(rt::Settings& settings) {
    backend::defineSettings(settings);
    settings.define({"social-app-id", "", "Application id of the social sign-in (empty: not supported)"});
    settings.define({"dev-accounts", "", "Comma-separated user ids with the developer options"});
    settings.define({"support-email", "", "Address the support mails go to"});
    settings.define({"support-url", "", "Web page of the support"});
    settings.define({"store-url", "", "Web page that the update notice opens"});
    settings.define({"social-dev-token", "", "Sign-in token of the local backend's development social provider", true});
    settings.define({"dev", "false",
                     "Development build: the hub's banner, the trace log and the trace views of the top bar and "
                     "the match screens, long launch countdowns",
                     false, true});
    defineAccountSettings(settings);
    // Accepted but not listed by --help while no layer of the game reads them: the layer that
    // starts using a setting lists it again.
    for (const char* name : {"dev-accounts", "support-url"}) settings.setListed(name, false);
}

// The game's root: it sets up the stage and runs the start-up chain and the navigation.
void game(rt::Stage& stage) { Main::start(stage); }

}  // namespace

int main(int argc, char** argv) {
    rt::setProgramInfo({"brobs", BROBS_VERSION});
    match::linkCoreToGlobal();
    // The art symbols with behaviour or typed children, once, before any art is made.
    symbols::registerClasses();
    match::registerPersoClasses();
    OnlineStartup::bind();
    registerAccountScreens();
    registerTeamScreens();
    registerMatchScreens();
    rt::Settings settings;
    rt::GameRunner::defineSettings(settings);
    defineGameSettings(settings);
    auto outcome = settings.load(argc, argv);
    if (outcome.exit) {
        std::fputs(outcome.output.c_str(), stdout);
        std::fputs(outcome.error.c_str(), stderr);
        return outcome.exitCode;
    }
    // A development build keeps the trace log, which the trace views show.
    Global::vDev = settings.getBool("dev");
    Global::vLogInfo = Global::vDev;
    int code = rt::GameRunner::run(settings, {"brobs", game});
    Main::shutdown();
    return code;
}
