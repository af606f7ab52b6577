// Pictures of the match's HUD parts: the boosters bar, the quick-chat window and a bubble,
// the layout of the character labels, the aiming preview, the notice panel and side 2's view
// in sudden death, each compared with its stored reference (tests/reference/match/) and
// written to the build folder (screenshots/match/).
#include "match/CharsInfo.h"
#include "match/VRN_ButtonLaunch.h"
#include "match/VRN_Interface.h"
#include "match/present/MatchFixture.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Sprite.h"
#include "support/StagePictures.h"

namespace presenttest {
namespace {

struct PicturesTest : MatchTest {
    void picture(const std::string& name) { EXPECT_TRUE(testsupport::stageMatchesReference(*stage, "match", name)); }
};

TEST_F(PicturesTest, BoostersChatAndBubbles) {
    bindOnline();
    startMatch();
    game->vInterface->startTimer();
    game->vInterface->showBoosters();
    game->vInterface->showChatMessages();
    game->vInterface->addQuit([] {});
    game->vInterface->showBoosterUsed(1, 0);
    openOrders();
    host->advance(400);
    game->vInterface->onChatMessage("other", 4);
    game->vInterface->openChatMessage();
    host->advance(300);
    picture("hud_boosters_chat");
}

TEST_F(PicturesTest, CharacterLabelsAndNotice) {
    // The layout of the labels with plain boxes for cards (the team screens bind the real
    // piece forms; the match screens' pictures show those).
    match::CharsInfo::vMakeCard = [](const match::VRN_Brob&) -> std::shared_ptr<rt::DisplayObject> {
        auto card = rt::make<rt::Sprite>();
        card->graphics().beginFill(0xE8ECF2, 0.9);
        card->graphics().drawRoundRect(-90, -55, 180, 110, 16, 16);
        card->graphics().endFill();
        return card;
    };
    bindOnline();
    startMatch();
    game->showInfoBox(Global::getText("txtWaitingOpponent"));
    host->advance(1000);
    game->vInterface->showCharsInfos();
    picture("hud_character_labels");
}

TEST_F(PicturesTest, AimingPreviewSeenFromSideTwoInSuddenDeath) {
    startMatch(2);
    game->vInterface->startTimer();
    game->vSuddenDeath = game->vSuddenDeathBothTeam = true;
    Global::vAiming = true;
    openOrders();
    const auto& list = game->brobs();
    game->showArrow(*list[3], match::DPoint{10, 210}, true);
    game->showArrow(*list[4], match::DPoint{60, 260}, false);
    game->vInterface->vButtonLaunch->setUnlimited();  // the clock jumps: no launch meanwhile
    host->skip(241000);
    host->step(2);
    picture("aiming_side2_sudden_death");
}

}  // namespace
}  // namespace presenttest
