/*
 * Connects the account screens to the shell: it registers each screen class under a name, supplies
 * the function that draws squad figures for menus, and declares the settings of this group.
 * Registration has to run before a screen is launched by name.
 */
#include "screens/account/AccountScreens.h"

#include "app/ScreenLinks.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/settings/Settings.h"
#include "screens/account/Home.h"
#include "screens/account/Leaderboard.h"
#include "screens/account/Loading.h"
#include "screens/account/Login.h"
#include "screens/account/MenuDev.h"
#include "screens/account/MenuOptions.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"

// The names are the strings that launch and launchPopup are given, so a renamed entry needs its
// callers changed too. A figure maker that is already set is kept.
void registerAccountScreens() {
    ScreenRegistry::add<Loading>("Loading");
    ScreenRegistry::add<account::Login>("Login");
    ScreenRegistry::add<Home>("Home");
    ScreenRegistry::add<Settings>("Settings");
    ScreenRegistry::add<Profile>("Profile");
    ScreenRegistry::add<Leaderboard>("Leaderboard");
    ScreenRegistry::add<MenuOptions>("MenuOptions");
    ScreenRegistry::add<MenuDev>("MenuDev");
    // The menu figures of the squad (the hub's Play button): a standing puppet of the piece
    // in the player's shirt, at its own scale, since the account scales the whole group.
    if (!Online_User::vFigureMaker)
        Online_User::vFigureMaker = [](const Online_Char& piece, const std::string& shirt, bool menu) {
            auto figure = match::VRN_Perso_Puppet::getPersoGraf(piece.vCharId, shirt, 1, menu);
            if (figure) {
                figure->setScaleX(1);
                figure->setScaleY(1);
            }
            // A null figure stays null through the cast, so the caller has to handle it.
            return std::static_pointer_cast<rt::DisplayObject>(figure);
        };
}

// A setting that is already defined keeps its first definition, so the order in which layers
// declare a shared name decides which one holds.
void defineAccountSettings(rt::Settings& settings) {
    const rt::Settings::Spec specs[] = {
        {"facebook-page", "", "Web address of the game's Facebook page"},
        {"twitter-page", "", "Web address of the game's Twitter page"},
        {"developer-email", "", "Address the developer options mail sign-in answers to"},
        {"bundle-id", "", "Identifier of this build of the application"},
        {"dev-bundle-id", "", "Identifier of the development build (shows a banner on the hub)"},
        {"test-accounts", "", "Comma-separated names of the developer menu's test accounts"},
        {"test-password", "", "Shared password of the test accounts", true},
    };
    for (const auto& spec : specs)
        if (!settings.defined(spec.name)) settings.define(spec);
}
