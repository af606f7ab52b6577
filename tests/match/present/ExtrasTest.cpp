// The HUD's extras: the boosters bar (places, use, confirmation, the online session or none),
// the quick chat and its bubbles, the character labels and the tutorial's hand hint.
#include <cmath>

#include "app/MsgBox.h"
#include "art/ArtClasses.h"
#include "match/CharsInfo.h"
#include "match/VRN_Interface.h"
#include "match/core/VRN_Team.h"
#include "match/present/MatchFixture.h"
#include "runtime/display/Sprite.h"
#include "runtime/events/Event.h"
#include "runtime/text/TextField.h"

namespace presenttest {
namespace {

struct ExtrasTest : MatchTest {
    match::VRN_Interface& hud() { return *game->vInterface; }
    match::VRN_Brob& body(int i) { return *game->brobs()[static_cast<size_t>(i)]; }
    std::shared_ptr<MsgBox> openBox() {
        for (int i = root->layerPopup->numChildren() - 1; i >= 0; --i)
            if (auto box = std::dynamic_pointer_cast<MsgBox>(root->layerPopup->getChildAt(i))) return box;
        return nullptr;
    }
    // Answers the open yes/no box.
    void answer(bool yes) {
        auto box = openBox();
        ASSERT_NE(box, nullptr) << "no question";
        host->advance(600);
        rt::Event e("click");
        if (yes) box->onClickYes(e);
        else box->onClickNo(e);
        host->advance(600);
    }
};

TEST_F(ExtrasTest, BoosterPlaces) {
    startMatch();
    struct Row {
        bool tall, reverse;
        int index, team;
        double x, y;
    };
    const Row rows[] = {
        {false, false, 0, 0, -290, 350}, {false, false, 2, 0, -290, 190}, {false, false, 1, 1, -290, -270},
        {false, true, 0, 0, -290, -350}, {true, false, 0, 0, -283, 435},  {true, false, 1, 0, -213, 435},
        {true, false, 2, 0, -143, 435},  {true, false, 0, 1, 223, -443},  {true, true, 0, 1, -283, 435},
    };
    for (const Row& r : rows) {
        Global::v169e = r.tall;
        game->isReverse = r.reverse;
        rt::Point p = hud().getBoosterPos(r.index, r.team);
        EXPECT_DOUBLE_EQ(p.x, r.x) << r.tall << r.reverse << r.index << r.team;
        EXPECT_DOUBLE_EQ(p.y, r.y) << r.tall << r.reverse << r.index << r.team;
    }
    // The margin of a taller screen moves the row down (the local side) or up.
    Global::v169e = true;
    game->isReverse = false;
    Global::vScreenDelta = Global::Size{0, 40};
    EXPECT_DOUBLE_EQ(hud().getBoosterPos(0, 0).y, 475);
    EXPECT_DOUBLE_EQ(hud().getBoosterPos(0, 1).y, -483);
    Global::vScreenDelta.reset();
    Global::v169e = false;
}

TEST_F(ExtrasTest, UsingABoosterAsksFirstThenAddsItsExtraOnceAndGoesOnline) {
    FakeMatchOnline& net = bindOnline();
    startMatch();
    game->vOnline = true;
    hud().showBoosters();
    ASSERT_EQ(hud().vBoosterButtons.size(), 4u);
    const auto& mine = hud().vBoosterButtons[0];
    const auto& theirs = hud().vBoosterButtons[2];
    // Outside the order phase, or the other side's button: nothing.
    hud().onBoosterAction(mine);
    EXPECT_EQ(openBox(), nullptr);
    openOrders();
    hud().onBoosterAction(theirs);
    EXPECT_EQ(openBox(), nullptr);
    // The question names the player's cards; yes uses the booster.
    hud().onBoosterAction(mine);
    auto box = openBox();
    ASSERT_NE(box, nullptr);
    answer(true);
    EXPECT_EQ(net.consumed, std::vector<std::string>{"BA"});
    EXPECT_TRUE(Global::vAiming);
    EXPECT_EQ(game->vTeams[0]->vBoosters[0].used, 1);
    // A used booster no longer reacts.
    hud().onBoosterAction(mine);
    EXPECT_EQ(openBox(), nullptr);
    game->sendOrders();
    EXPECT_NE(orders.find("_extra,booster:0:0"), std::string::npos) << orders;
    net.answer(true);
    // The booster's event in the turn marks it on the other device too (here: already used).
    EXPECT_NE(game->layerInterface->numChildren(), 0);
}

TEST_F(ExtrasTest, NoAnswerAfterThePhaseAndNoRequestWithoutASession) {
    startMatch();
    hud().showBoosters();
    openOrders();
    hud().onBoosterAction(hud().vBoosterButtons[1]);
    game->sendOrders();
    answer(true);  // the order phase closed while the box was open
    EXPECT_EQ(game->vTeams[0]->vBoosters[1].used, 0);
    // Without an online session the booster is used locally: no request of any backend.
    openOrders();
    hud().onBoosterAction(hud().vBoosterButtons[1]);
    answer(true);
    EXPECT_EQ(game->vTeams[0]->vBoosters[1].used, 1);
    game->sendOrders();
    EXPECT_NE(orders.find("booster:0:1"), std::string::npos);
}

TEST_F(ExtrasTest, ALocalMatchKeepsBoostersAndChatOnTheDeviceWhileSignedIn) {
    // A demo played by a signed-in player: the session (and its last match id) is there, but
    // the match is not an online one.
    FakeMatchOnline& net = bindOnline();
    startMatch();
    ASSERT_FALSE(game->vOnline);
    hud().showBoosters();
    hud().showChatMessages();
    openOrders();
    hud().onBoosterAction(hud().vBoosterButtons[0]);
    ASSERT_NE(openBox(), nullptr) << "the question still names the player's cards";
    answer(true);
    EXPECT_EQ(game->vTeams[0]->vBoosters[0].used, 1);
    EXPECT_TRUE(net.consumed.empty());
    hud().openChatMessage();
    host->advance(250);
    hud().onChatSelect(2);
    EXPECT_TRUE(net.chats.empty());
    ASSERT_EQ(hud().vBubbles.size(), 1u) << "the player's own bubble still shows";
    EXPECT_GT(hud().vBubbles[0]->y(), 0) << "over the player's own side";
    game->sendOrders();
    EXPECT_NE(orders.find("booster:0:0"), std::string::npos) << "the booster still plays its part in the turn";
}

TEST_F(ExtrasTest, TheEarlierBoosterConfirmationConfirmsOnItsTickAndCancelsElsewhere) {
    startMatch();
    hud().showBoosters();
    openOrders();
    // A touch beside the tick cancels: nothing used.
    hud().askBoosterConfirmOld(1);
    ASSERT_NE(hud().vBoosterBG, nullptr);
    EXPECT_EQ(hud().vBoosterCur, 1);
    auto holder = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(hud().vBoosterBG);
    ASSERT_NE(holder, nullptr);
    auto* tick = holder->getChildByName("mcConfirm").get();
    ASSERT_NE(tick, nullptr);
    rt::Point place = hud().getBoosterPos(1, 0);
    EXPECT_DOUBLE_EQ(tick->x(), place.x);
    EXPECT_DOUBLE_EQ(tick->y(), place.y);
    press(stageOfInterface(0, 0));
    release(stageOfInterface(0, 0));
    host->step(1);
    EXPECT_EQ(hud().vBoosterBG, nullptr);
    EXPECT_EQ(game->vTeams[0]->vBoosters[1].used, 0);
    // A touch on the tick uses the booster and closes the confirmation.
    hud().askBoosterConfirmOld(1);
    host->advance(100);
    rt::Point at = stageOfInterface(place.x, place.y);
    press(at);
    release(at);
    host->step(1);
    EXPECT_EQ(hud().vBoosterBG, nullptr);
    EXPECT_EQ(game->vTeams[0]->vBoosters[1].used, 1);
    game->sendOrders();
    EXPECT_NE(orders.find("booster:0:1"), std::string::npos) << orders;
}

TEST_F(ExtrasTest, UnknownBoosterCodesAndMissingImagesAreTracedAndSkipped) {
    startMatch(1, teamDesc("A", 0, 0, 0, "[\"ZZ\",7,\"BA\"]"), teamDesc("B"));
    hud().showBoosters();
    EXPECT_EQ(hud().vBoosterButtons.size(), 5u);
    hud().showBoosterUsed(0, 9);
    hud().showBoosterUsed(5, 0);
    hud().showBoosterUsed(-1, -1);
    openOrders();
    hud().onBoosterAction(hud().vBoosterButtons[0]);
    answer(true);
    game->sendOrders();
    EXPECT_NE(orders.find("booster:0:0"), std::string::npos);
    // Images gone from the table: the HUD shows empty clips instead of failing.
    game->vImages.erase("booster_closed");
    game->vImages.erase("button_quit");
    game->vImages.erase("button_chat");
    hud().showBoosterUsed(0, 2);
    hud().addQuit([] {});
    hud().showChatMessages();
    EXPECT_NE(hud().vQuitButton, nullptr);
    host->step(2);
}

TEST_F(ExtrasTest, ChatSendsShowsTheOwnBubbleAndClosesAfterItsSlide) {
    FakeMatchOnline& net = bindOnline();
    startMatch();
    game->vOnline = true;
    hud().showChatMessages();
    ASSERT_NE(hud().vChatButton, nullptr);
    hud().openChatMessage();
    ASSERT_NE(hud().vChatBox, nullptr);
    hud().onChatSelect(3);
    EXPECT_TRUE(net.chats.empty()) << "refused while the window slides in";
    hud().openChatMessage();  // refused too
    host->advance(250);
    EXPECT_FALSE(hud().vChatBoxTransition);
    hud().onChatSelect(3);
    EXPECT_EQ(net.chats, std::vector<std::string>{"3"});
    EXPECT_EQ(hud().vChatBox->txt3->textColor(), 0xFF0000u);
    ASSERT_EQ(hud().vBubbles.size(), 1u);
    host->advance(250);
    EXPECT_EQ(hud().vChatBox, nullptr);
    host->advance(2100);
    EXPECT_TRUE(hud().vBubbles.empty()) << "the bubble fades out and goes";
}

// The mouse of the window, as its host hands it over: touch point 1 through the hit test,
// down in one frame and up in the next.
TEST_F(ExtrasTest, APhraseClickedWithThePointerIsSentAndShownAndTheWindowCloses) {
    FakeMatchOnline& net = bindOnline();
    startMatch();
    game->vOnline = true;
    hud().showChatMessages();
    auto click = [&](rt::Point p) {
        host->queueInput([this, p] { stage->input().touchBegin(1, p.x, p.y); });
        host->step(1);
        host->queueInput([this, p] { stage->input().touchEnd(1, p.x, p.y); });
        host->step(1);
    };
    auto centre = [&](const rt::DisplayObject& o) {
        rt::Rectangle r = o.getBounds(stage.get());
        return rt::Point(r.x + r.width / 2, r.y + r.height / 2);
    };
    ASSERT_NE(hud().vChatButton, nullptr);
    click(centre(*hud().vChatButton));
    ASSERT_NE(hud().vChatBox, nullptr) << "the chat button opens the window";
    host->advance(250);
    // Where the phrase is written, and at the end of its row.
    for (int n : {3, 10}) {
        if (!hud().vChatBox) {
            click(centre(*hud().vChatButton));
            host->advance(250);
        }
        ASSERT_NE(hud().vChatBox, nullptr);
        const auto& text = n == 3 ? hud().vChatBox->txt3 : hud().vChatBox->txt10;
        rt::Rectangle row = (n == 3 ? hud().vChatBox->b3 : hud().vChatBox->b10)->getBounds(stage.get());
        click(n == 3 ? centre(*text) : rt::Point(row.right() - 4, row.y + row.height / 2));
        ASSERT_FALSE(net.chats.empty()) << "phrase " << n << " not sent";
        EXPECT_EQ(net.chats.back(), std::to_string(n));
        EXPECT_EQ(text->textColor(), 0xFF0000u) << "the phrase sent turns red";
        ASSERT_FALSE(hud().vBubbles.empty());
        host->advance(300);
        EXPECT_EQ(hud().vChatBox, nullptr) << "the window slides out and goes";
    }
    EXPECT_EQ(net.chats, (std::vector<std::string>{"3", "10"}));
    // Beside the list, the backdrop closes the window and sends nothing.
    click(centre(*hud().vChatButton));
    host->advance(250);
    ASSERT_NE(hud().vChatBox, nullptr);
    click(rt::Point(20, 20));
    host->advance(300);
    EXPECT_EQ(hud().vChatBox, nullptr);
    EXPECT_EQ(net.chats.size(), 2u);
}

TEST_F(ExtrasTest, BubblesStandOverTheSendersPieceFarthestFromTheBall) {
    FakeMatchOnline& net = bindOnline();
    struct Row {
        int side;          // the local side
        bool fromMe;       // sender
        bool sideEmptied;  // the sender has no piece left
        double x, y;       // field position of the anchor, before the zoom
    };
    const Row rows[] = {
        {1, true, false, 60, 330},     // side 1's pieces: the farthest from the ball at (0, 0)
        {1, false, false, -60, -330},  // an opponent's message: side 2
        {1, true, true, 0, 440},       // no piece: the sender's half
        {2, false, true, 0, -440},     // side 2 sees side 1's half turned round
        {2, true, false, 60, 330},     // side 2's own, shown turned round
    };
    for (const Row& r : rows) {
        startMatch(r.side);
        int sender = r.fromMe ? r.side : 3 - r.side;
        body(sender == 1 ? 1 : 4).setPos(sender == 1 ? -60 : 60, sender == 1 ? 320 : -320);
        if (r.sideEmptied)
            for (const auto& b : game->brobs())
                if (b->vTeam == sender) b->isKilled = true;
        hud().onChatMessage(r.fromMe ? net.user : "other", 2);
        ASSERT_EQ(hud().vBubbles.size(), 1u);
        const auto& bubble = hud().vBubbles[0];
        EXPECT_NEAR(bubble->x(), r.x * 1.15, 1e-9) << r.side << r.fromMe << r.sideEmptied;
        EXPECT_NEAR(bubble->y(), r.y * 1.15 - 30, 1e-9) << r.side << r.fromMe << r.sideEmptied;
        EXPECT_FALSE(bubble->mouseEnabled());
        game->destroy();
        root->layerMenu->removeChild(game.get());
        game.reset();
    }
}

TEST_F(ExtrasTest, CharacterLabels) {
    // The cards are made by the screens' binding; here a plain box that names its piece.
    std::vector<std::string> carded;
    match::CharsInfo::vMakeCard = [&carded](const match::VRN_Brob& b) -> std::shared_ptr<rt::DisplayObject> {
        carded.push_back(b.vName);
        auto card = rt::make<rt::Sprite>();
        card->setName("card_" + b.vName);
        return card;
    };
    startMatch();
    // No online session: an empty panel.
    hud().showCharsInfos();
    ASSERT_NE(hud().vCharsInfos, nullptr);
    EXPECT_TRUE(hud().vCharsInfos->vTab.empty());
    hud().showCharsInfos();
    EXPECT_EQ(hud().vCharsInfos, nullptr) << "a second request closes it";
    bindOnline();
    body(1).isKilled = true;
    body(2).setPos(0, 0);  // a piece at the very centre, on the ball
    hud().showCharsInfos();
    ASSERT_NE(hud().vCharsInfos, nullptr);
    const auto& tab = hud().vCharsInfos->vTab;
    EXPECT_EQ(tab.size(), 10u) << "the knocked-out piece and the ball get no card";
    EXPECT_EQ(carded, (std::vector<std::string>{"A1", "A3", "B1", "B2", "B3"}));
    double hw = Global::vSize.x * 0.3, hh = Global::vSize.y * 0.35;
    std::vector<rt::Point> cards;
    for (const auto& e : tab) {
        if (e.fixed) continue;
        ASSERT_TRUE(std::isfinite(e.graf->x()) && std::isfinite(e.graf->y()));
        ASSERT_TRUE(std::isfinite(e.line->width()) && std::isfinite(e.line->rotation()));
        EXPECT_LE(std::fabs(e.graf->x()), hw + 60);
        EXPECT_LE(std::fabs(e.graf->y()), hh + 60);
        cards.emplace_back(e.graf->x(), e.graf->y());
    }
    // The labels close when a finger is lifted, and never open during a playback.
    hud().onMUp();
    EXPECT_EQ(hud().vCharsInfos, nullptr);
    game->startResolution("0,0,-9000_timer,1,200", [](int) {});
    hud().showCharsInfos();
    EXPECT_EQ(hud().vCharsInfos, nullptr);
    host->advance(3000);
    // Side 2 sees the same layout turned round.
    game->isReverse = true;
    for (const auto& b : game->brobs()) b->refresh();
    body(2).setPos(0, 0);
    auto turned = rt::make<match::CharsInfo>(game.get());
    game->isReverse = false;
    auto plain = rt::make<match::CharsInfo>(game.get());
    ASSERT_EQ(turned->vTab.size(), plain->vTab.size());
    for (size_t i = 0; i < plain->vTab.size(); ++i) {
        if (plain->vTab[i].fixed) continue;
        EXPECT_DOUBLE_EQ(turned->vTab[i].graf->x(), -plain->vTab[i].graf->x());
        EXPECT_DOUBLE_EQ(turned->vTab[i].graf->y(), -plain->vTab[i].graf->y());
    }
    // With no card to show (no screen layer bound one) the panel stays empty.
    match::CharsInfo::vMakeCard = nullptr;
    EXPECT_TRUE(rt::make<match::CharsInfo>(game.get())->vTab.empty());
}

TEST_F(ExtrasTest, HandHintSlidesAtItsSpeedWithATrailWhenLongEnough) {
    startMatch();
    struct Row {
        double distance;
        bool trail;
    };
    for (Row r : {Row{100, true}, Row{50, false}}) {
        int before = game->layerInterface->numChildren();
        hud().handSlide(rt::Point(0, 0), rt::Point(r.distance, 0), 1);
        host->advance(320);  // faded in, paused
        bool swiped = std::dynamic_pointer_cast<symbols::HandHelpSwipe>(game->layerInterface->getChildAt(0)) != nullptr;
        EXPECT_EQ(swiped, r.trail) << r.distance;
        host->advance(r.distance / 500 * 1000 + 20);
        host->advance(700);
        EXPECT_EQ(game->layerInterface->numChildren(), before) << "the hint removed itself";
    }
}

TEST_F(ExtrasTest, ALaunchRightAfterTheHandHintLetsItFinish) {
    startMatch();
    openOrders();
    auto hand = [&]() -> std::shared_ptr<rt::MovieClip> {
        for (const auto& c : game->layerInterface->children())
            if (auto h = std::dynamic_pointer_cast<symbols::HandHelpGraf>(c)) return h;
        return nullptr;
    };
    hud().handSlide(rt::Point(0, 0), rt::Point(0, 200), 1);
    ASSERT_NE(hand(), nullptr);
    host->advance(100);
    game->sendOrders();  // the launch ends the order phase within the hint's pause
    host->advance(400);
    ASSERT_NE(hand(), nullptr);
    EXPECT_EQ(hand()->currentLabel(), "press") << "the slide began after the pause";
    host->advance(1200);
    EXPECT_EQ(hand(), nullptr) << "slid, released and gone";
    // The HUD going ends a hint that has not started its slide.
    hud().handSlide(rt::Point(0, 0), rt::Point(0, 200), 1);
    hud().destroy();
    host->advance(1000);
    ASSERT_NE(hand(), nullptr);
    EXPECT_NE(hand()->currentLabel(), "press") << "no step of the hint ran after the HUD went";
}

}  // namespace
}  // namespace presenttest
