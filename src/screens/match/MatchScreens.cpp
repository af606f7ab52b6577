/*
 * Ties the match screens to callers that know them only by a string: six classes are entered under
 * names such as "PlayOnline", which Matchmaking passes to launchMenu, and a callback stores replay
 * text for InstantReplay.
 */
#include "screens/match/MatchScreens.h"

#include "app/ScreenLinks.h"
#include "screens/account/AccountScreens.h"
#include "screens/match/LocalMatch.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "screens/match/Tutorial.h"

void registerMatchScreens() {
    ScreenRegistry::add<PlayOnline>("PlayOnline");
    ScreenRegistry::add<Matchmaking>("Matchmaking");
    ScreenRegistry::add<Tutorial>("Tutorial");
    ScreenRegistry::add<DemoSolo>("DemoSolo");
    ScreenRegistry::add<DemoOffline>("DemoOffline");
    ScreenRegistry::add<InstantReplay>("InstantReplay");
    // The developer menu hands its replay record to the viewer.
    AccountLinks::vSetReplay = [](const std::string& text) { InstantReplay::vReplay = text; };
}
