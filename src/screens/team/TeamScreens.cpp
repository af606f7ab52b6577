#include "screens/team/TeamScreens.h"

#include "app/ScreenLinks.h"
#include "art/ArtClasses.h"
#include "match/perso/PersoClasses.h"
#include "screens/team/AddIcon.h"
#include "screens/team/Card.h"
#include "screens/team/CardManager.h"
#include "screens/team/Countdown.h"
#include "screens/team/HelpChar.h"
#include "screens/team/PersoForm.h"
#include "screens/team/ShirtManager.h"
#include "screens/team/Shop.h"
#include "screens/team/TeamManager.h"
#include "screens/team/UpgradeChar.h"

void registerTeamScreens() {
    symbols::registerClasses();
    match::registerPersoClasses();
    ScreenRegistry::add<TeamManager>("TeamManager");
    ScreenRegistry::add<UpgradeChar>("UpgradeChar");
    ScreenRegistry::add<HelpChar>("HelpChar");
    ScreenRegistry::add<Shop>("Shop");
    ScreenRegistry::add<CardManager>("CardManager");
    ScreenRegistry::add<ShirtManager>("ShirtManager");
    ScreenLinks::vAddIcon = [](rt::DisplayObjectContainer& parent, const std::string& image, rt::Point from,
                               rt::Point to, std::function<void()> done,
                               double scale) { AddIcon::create(parent, image, from, to, std::move(done), scale); };
    ScreenLinks::vCard = [](const std::string& kind, const std::string& code, int count,
                            bool bitmap) -> std::shared_ptr<rt::DisplayObject> {
        return rt::make<Card>(kind, code, count, bitmap);
    };
}
