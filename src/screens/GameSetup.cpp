#include "screens/GameSetup.h"

#include "app/Global.h"
#include "art/ArtClasses.h"
#include "backend/BackendSettings.h"
#include "match/CoreLinksToGlobal.h"
#include "match/perso/PersoClasses.h"
#include "online/OnlineStartup.h"
#include "runtime/settings/Settings.h"
#include "screens/account/AccountScreens.h"
#include "screens/match/MatchScreens.h"
#include "screens/team/TeamScreens.h"

namespace game {

void registerAll() {
    static const bool done = [] {
        match::linkCoreToGlobal();
        // The art symbols with behaviour or typed children, once, before any art is made.
        symbols::registerClasses();
        match::registerPersoClasses();
        OnlineStartup::bind();
        registerAccountScreens();
        registerTeamScreens();
        registerMatchScreens();
        return true;
    }();
    (void)done;
}

void defineSettings(rt::Settings& settings) {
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

void applySettings(const rt::Settings& settings) {
    // A development build keeps the trace log, which the trace views show.
    Global::vDev = settings.getBool("dev");
    Global::vLogInfo = Global::vDev;
}

}  // namespace game
