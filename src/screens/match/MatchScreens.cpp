#include "screens/match/MatchScreens.h"

#include "app/ScreenLinks.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "screens/match/Tutorial.h"

void registerMatchScreens() {
    ScreenRegistry::add<PlayOnline>("PlayOnline");
    ScreenRegistry::add<Matchmaking>("Matchmaking");
    ScreenRegistry::add<Tutorial>("Tutorial");
}
