/*
 * Makes the team screens launchable by name and supplies the widgets that other code asks for
 * through function hooks. registerTeamScreens runs once before any of these screens is opened: it
 * registers the art and piece classes, then the screens, then fills the hooks in ScreenLinks and
 * CharsInfo. The hooks build their widgets only when called, so the account is looked up at that
 * moment and not at registration.
 */
#include "screens/team/TeamScreens.h"

#include "app/Global.h"
#include "app/ScreenLinks.h"
#include "art/ArtClasses.h"
#include "match/CharsInfo.h"
#include "match/core/VRN_Brob.h"
#include "match/perso/PersoClasses.h"
#include "online/Online.h"
#include "online/Online_Char.h"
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
    // The string is the key a screen is launched by, as UpgradeChar does with "TeamManager" and
    // "HelpChar", so renaming one here means changing its launch calls too.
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
    // A label of the match: the piece as a squad member of the signed-in account would show,
    // built from the values it plays with (no job runs on it, so its attributes show).
    match::CharsInfo::vMakeCard = [](const match::VRN_Brob& b) -> std::shared_ptr<rt::DisplayObject> {
        // The server may not exist yet when a label is made, in which case the piece is built with
        // a null user.
        Online_User* user = Global::vServer ? Global::vServer->vUser.get() : nullptr;
        auto piece = std::make_shared<Online_Char>(user, "id", b.vName);
        piece->setForce(b.vAttributeForce);
        piece->setSpeed(b.vAttributeSpeed);
        piece->setVitality(b.vAttributeVitality);
        piece->vCategory = b.vCategory;
        piece->vCharId = b.vCharCode;
        return rt::make<PersoForm>(piece, nullptr, false, b.vTeam);
    };
}
