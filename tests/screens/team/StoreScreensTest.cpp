// The training popup, the shop, the card manager and the shirt manager: what each shows from
// the account and the server tables, and the requests their taps send.
#include "TeamTest.h"
#include "app/SlidePanel.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "online/Online_User.h"
#include "runtime/text/TextField.h"
#include "screens/team/Card.h"
#include "screens/team/CardManager.h"
#include "screens/team/Countdown.h"
#include "screens/team/ShirtManager.h"
#include "screens/team/Shop.h"
#include "screens/team/TeamManager.h"
#include "screens/team/UpgradeChar.h"

namespace teamtest {
namespace {

std::string textIn(const rt::DisplayObjectPtr& field) {
    auto f = std::dynamic_pointer_cast<rt::TextField>(field);
    return f ? f->text() : "<none>";
}

// ---- training popup ---------------------------------------------------------------------

struct TrainingTest : TeamTest {
    // Set by openFor and passed to find as the root of the search, so that controls of the same
    // name outside the popup are not matched.
    std::shared_ptr<UpgradeChar> popup;
    // Signs in with the given piece stored as PA_004, opens the popup on it and keeps a pointer to
    // the popup for the checks. The piece is looked up after signIn because it belongs to the user
    // that signIn sets up.
    void openFor(const Json& p, const Json& cards, int level = 5) {
        store::write("HelpCharDone", 1);
        signIn(account(level, 100, cards, squad({{"PA_004", p}})));
        UpgradeChar::vChar = rig->online->vUser->getChar("PA_004");
        root->launchPopup("UpgradeChar");
        advance(600);
        // The popup is launched by name, so its object is recovered by type from the popup layer;
        // with several of them, the last child would win.
        for (const auto& c : root->layerPopup->children())
            if (auto u = std::dynamic_pointer_cast<UpgradeChar>(c)) popup = u;
        ASSERT_TRUE(popup);
    }
    // Panels and their btGo buttons are numbered from 1 in the order force, speed, vitality.
    rt::DisplayObjectPtr panel(int i) { return find("mcAttribute" + std::to_string(i), popup.get()); }
};

TEST_F(TrainingTest, PanelsOfferTheTrainingsTheCardsCover) {
    // Force 4, speed 3, vitality 2: the price is upgradePrices[9] = 4; five trainings done:
    // the duration is upgradeTimes[5] = 45 minutes.
    openFor(piece("Nico", 0, "A", 4, 3, 2, "active", Json(), 5), {{"AF", 4}, {"AS", 3}, {"AV", 9}});
    EXPECT_EQ(popup->vUpgradePrice, 4);
    // The popup holds the duration in seconds, while the table gives minutes: 45 * 60 = 2700.
    EXPECT_EQ(popup->vUpgradeTime, 45 * 60);
    EXPECT_EQ(textIn(find("txtUgrade", popup.get())), "Training 5/10");
    EXPECT_TRUE(find("btGo1", popup.get())) << "cards equal to the price";
    EXPECT_FALSE(find("btGo2", popup.get())) << "one card fewer";
    EXPECT_TRUE(find("btGo3", popup.get()));
    auto bar = std::dynamic_pointer_cast<rt::MovieClip>(find("mcBar", panel(1).get()));
    // Frames are numbered from 1, so a force of 4 is drawn by frame 5.
    EXPECT_EQ(bar->currentFrame(), 5);
    // Emptied before the tap so that the size check below counts the boxes of this tap alone.
    boxes.clear();
    tap(find("btGo3", popup.get()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Use 4 \"Vitality Training\" card(s) to train Nico's Vitality?");
    answer(true);
    ASSERT_EQ(sent("Char_UpgradeAttribute").size(), 1u);
    EXPECT_EQ(sent("Char_UpgradeAttribute")[0]["cCode"], "PA_004");
    EXPECT_EQ(sent("Char_UpgradeAttribute")[0]["cAttribute"], "Vitality");
    // The waiting sign covers the whole exchange: it appears with the request and is gone once the
    // account details have come back, as checked further down.
    EXPECT_TRUE(find("mcWaiting", popup.get()));
    reply("Char_UpgradeAttribute", Json::object());
    Json trained =
        piece("Nico", 0, "A", 4, 3, 2, "training", {{"Started", NOW}, {"Duration", 2}, {"Attribute", "Vitality"}}, 5);
    // The new state arrives with the account details, the answer to the upgrade itself being
    // empty. The price of 4 has been taken from the vitality cards, 9 - 4 = 5, but vitality is
    // still 2 because the training has only started.
    replyDetails(account(5, 100, {{"AF", 4}, {"AS", 3}, {"AV", 5}}, squad({{"PA_004", trained}})));
    advance(300);
    EXPECT_FALSE(find("mcWaiting", popup.get()));
    // A missing mcScreen counts as frame 0, which fails the comparison without dereferencing null.
    // Frame 2 is the busy view, frame 1 the normal one.
    EXPECT_EQ(find("mcScreen", popup.get())
                  ? std::dynamic_pointer_cast<rt::MovieClip>(find("mcScreen", popup.get()))->currentFrame()
                  : 0,
              2);
    EXPECT_EQ(textIn(find("txtCurrentStatus", popup.get())), "Training: Vitality");
    EXPECT_FALSE(find("btGo1", popup.get())) << "a busy piece shows only its values";
    // The count reaches zero with the popup open: the attribute grows at once.
    advance(2600);
    // The training lasts 2 s and 300 + 2600 ms have passed, so it is over: vitality goes from 2 to
    // 3 with no further server answer fed in.
    EXPECT_EQ(UpgradeChar::vChar->getVitality(), 3);
    EXPECT_EQ(UpgradeChar::vChar->vStatus, "active");
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(find("mcScreen", popup.get()))->currentFrame(), 1);
}

TEST_F(TrainingTest, MaximumAndFullyTrained) {
    // Force is at its limit of 10 while speed is at 1. The limit belongs to one attribute, so the
    // button of panel 1 disappears and that of panel 2 stays, with cards enough for both.
    openFor(piece("Max", 0, "A", 10, 1, 1, "active", Json(), 3), {{"AF", 30}, {"AS", 30}, {"AV", 30}});
    EXPECT_EQ(textIn(find("txtUgrade", popup.get())), "Training 3/10");
    EXPECT_EQ(textIn(find("txtMaximum", panel(1).get())), "Maximum reached");
    EXPECT_FALSE(find("btGo1", popup.get()));
    EXPECT_TRUE(find("btGo2", popup.get()));
    // Runs the fixture's cycle by hand to get a fresh account within one test. The calls stay
    // paired, because the framework's own TearDown closes this second SetUp.
    TearDown();
    SetUp();
    // No attribute is at 10 here; it is the ten trainings already done that end the offers.
    openFor(piece("Old", 0, "A", 5, 5, 5, "active", Json(), 10), {{"AF", 30}});
    EXPECT_EQ(textIn(find("txtNoMoreUpgrade", popup.get())), "Fully trained!");
    EXPECT_EQ(textIn(find("txtTitleCard", panel(1).get())), "");
    EXPECT_FALSE(find("btGo1", popup.get()));
}

// ---- shop -------------------------------------------------------------------------------

struct ShopTest : TeamTest {
    std::shared_ptr<Shop> shop;
    // Opens the shop for an account holding one AF card and the given gold. The catalogue is fed
    // after the screen is open, as the answer to the request it sends.
    void openShop(int gold, const Json& catalogue) {
        signIn(account(5, gold, {{"AF", 1}}, squad()));
        shop = std::dynamic_pointer_cast<Shop>(open("Shop"));
        ASSERT_TRUE(shop);
        reply("Shop_GetVG", catalogue);
        advance(300);
    }
    static Json card(const std::string& code, int price) { return {{"_id", code}, {"Price", price}, {"Time", 0}}; }
};

TEST_F(ShopTest, RowsOfThreeAndPacks) {
    openShop(50, {{"Cards", {card("AF", 10), card("AS", 11), card("AV", 12), card("BA", 13), card("BV", 14)}},
                  {"Packs", {{{"_id", "P1"}, {"Price", 5}, {"Nb", 1}}, {{"_id", "P5"}, {"Price", 50}, {"Nb", 5}}}}});
    ASSERT_EQ(shop->vGoods.size(), 7u);
    std::vector<rt::Point> at;
    // The expected order on screen, not that of the catalogue: the pack of one card comes first,
    // then the cards, then the larger pack.
    for (const char* code : {"P1", "AF", "AS", "AV", "BA", "BV", "P5"}) {
        auto good = find(std::string("good_") + code);
        ASSERT_TRUE(good) << code;
        at.emplace_back(good->x(), good->y());
    }
    // Goods are laid out three to a row, so indexes 0, 3 and 6 start a row and share the left
    // column at x = -200.
    EXPECT_EQ(at[0].x, -200);
    EXPECT_EQ(at[3].x, -200);
    EXPECT_GT(at[3].y, at[0].y);
    EXPECT_EQ(at[6].x, -200) << "seven goods: rows of 3, 3 and 1";
    auto pack = std::dynamic_pointer_cast<Buyable>(find("good_P5"));
    EXPECT_EQ(pack->vTitle, "Pack of 5 cards");
    std::vector<double> turns;
    // Five cards are turned by steps of 4 degrees around the centre: -8, -4, 0, 4, 8. The middle
    // one has no rotation and is filtered out with the unturned parts, which leaves four values.
    for (const auto& c : pack->vItem->children())
        if (c->className() == "Sprite" && c->rotation() != 0) turns.push_back(c->rotation());
    EXPECT_EQ(turns, (std::vector<double>{-8, -4, 4, 8}));
    EXPECT_EQ(std::dynamic_pointer_cast<Buyable>(find("good_P1"))->vTitle, "Mystery card");
    EXPECT_TRUE(pack->vCanBuy) << "a price of exactly the gold held";
}

TEST_F(ShopTest, APackFanShrinksWithItsSizeButNeverOutOfSight) {
    openShop(500, {{"Packs",
                    {{{"_id", "P1"}, {"Price", 5}, {"Nb", 1}},
                     {{"_id", "P5"}, {"Price", 50}, {"Nb", 5}},
                     {{"_id", "P20"}, {"Price", 90}, {"Nb", 20}},
                     {{"_id", "P60"}, {"Price", 99}, {"Nb", 60}}}}});
    // The shrink grows by 0.04 for each card after the first: 4 * 0.04 = 0.16 for five cards, 19 *
    // 0.04 = 0.76 for twenty, 59 * 0.04 = 2.36 for sixty.
    struct Row {
        const char* code;
        int cards;
        double shrink;  // the scale taken off the card place's, before the floor
    };
    for (Row r : {Row{"P1", 1, 0}, Row{"P5", 5, 0.16}, Row{"P20", 20, 0.76}, Row{"P60", 60, 2.36}}) {
        auto pack = std::dynamic_pointer_cast<Buyable>(find(std::string("good_") + r.code));
        ASSERT_TRUE(pack) << r.code;
        double place = pack->vItem->getChildByName("mcCard")->scaleX();
        // The floor is a share of the place's own scale, not a fixed number. Without it the
        // largest shrink, 2.36, would push an ordinary scale below zero and mirror the cards.
        double expected = std::max(place - r.shrink, place * Buyable::MIN_PACK_SCALE);
        int backs = 0;
        double left = 1e9, right = -1e9, first = 0, last = 0;
        for (const auto& c : pack->vItem->children()) {
            // The pack's item also has children that are not cards, such as the mcCard place, so
            // only Card objects are counted and measured.
            if (!std::dynamic_pointer_cast<Card>(c)) continue;
            if (backs == 0) first = c->rotation();
            last = c->rotation();
            ++backs;
            EXPECT_NEAR(c->scaleX(), expected, 1e-9) << r.code;
            // A bound independent of MIN_PACK_SCALE: lowering that constant below one half would
            // satisfy the line above but fail here.
            EXPECT_GE(c->scaleX(), place * 0.5) << r.code;
            left = std::min(left, c->x());
            right = std::max(right, c->x());
        }
        EXPECT_EQ(backs, r.cards);
        // The fan of a large pack is as wide and as turned as one of seven cards at most.
        EXPECT_LE(right - left, 60 + 1e-9) << r.code;
        // The turn stops growing at seven cards, which have six gaps: five cards span 4 * 4 = 16
        // degrees, twenty and sixty both span 6 * 4 = 24.
        EXPECT_NEAR(last - first, std::min(r.cards - 1, 6) * 4.0, 1e-9) << r.code;
    }
    advance(500);
    shoot("shop_large_packs");
}

TEST_F(ShopTest, BuyingAndItsAnswers) {
    // With 20 gold, AF costs exactly what is held and BV one more, so the two goods sit on either
    // side of the limit.
    openShop(20, {{"Cards", {card("AF", 20), card("BV", 21)}}});
    auto dear = std::dynamic_pointer_cast<Buyable>(find("good_BV"));
    EXPECT_FALSE(dear->vCanBuy);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::TextField>(find("txtGold", dear.get()))->textColor(), 0xFF0000u);
    boxes.clear();
    tap(dear);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "You need 1 more gold.");
    closeBox();
    boxes.clear();
    drag(find("good_AF"), 60);
    EXPECT_TRUE(boxes.empty()) << "a tap that ends a drag opens no box";
    advance(400);
    tap(find("good_AF"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Buy 'Force Training' for 20 gold?");
    answer(true);
    ASSERT_EQ(sent("Shop_Buy").size(), 1u);
    EXPECT_EQ(sent("Shop_Buy")[0]["vgCode"], "AF");
    boxes.clear();
    reply("Shop_Buy", {{"BoughtCards", {"AF"}}, {"NewBalance", 0}});
    advance(300);
    EXPECT_EQ(rig->online->vUser->vHardCurrency, 0);
    ASSERT_FALSE(openBoxes().empty());
    EXPECT_EQ(openBoxes().back()->vType, MsgBox::TYPE_NEWCARD);
    // boxes records what was opened since the last clear, whereas openBoxes gives those still on
    // screen. The reveal must be the sole box that this purchase opened.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Thanks for your purchase!") << "a purchase, not a reward";
    EXPECT_FALSE(std::dynamic_pointer_cast<Buyable>(find("good_AF"))->vCanBuy) << "the list is drawn again";
    // The reveal counts the card, once: 1 held before, 2 after, and still 2 once it closed.
    for (int i = 0; i < 4 && !openBoxes().empty(); ++i) closeBox();
    // The loop above gives up after four closes, so a box that keeps coming back fails here
    // instead of hanging the test.
    EXPECT_TRUE(openBoxes().empty());
    EXPECT_EQ(rig->online->vUser->getCards("AF"), 2);
    // Time passes before the count is read again, to catch a late effect adding the card a second
    // time.
    advance(1000);
    EXPECT_EQ(rig->online->vUser->getCards("AF"), 2);
    tap(find("good_AF"));
    boxes.clear();
    // Calling buyGood directly sends the request without going through the confirmation box.
    shop->buyGood("AF");
    replyError("Shop_Buy", {{"gold", "NOT_ENOUGH"}});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Buy Error");
    closeBox();
    advance(300);
    // The first request came from openShop, the second from the shop being opened again.
    EXPECT_EQ(sent("Shop_GetVG").size(), 2u) << "closing the error opens the shop anew";
}

// ---- card manager -----------------------------------------------------------------------

// A pack with a gold card: the balance the backend answered already holds that gold; the
// reveal brings it, and the player ends with the backend's balance, not 5 more.
TEST_F(ShopTest, APacksGoldCardCountsOnce) {
    openShop(60, {{"Packs", {{{"_id", "P2"}, {"Price", 50}, {"Nb", 2}}}}});
    Global::vTopBar = TopBar::create();  // the bar the gold flies to, as over the game's shop
    shop->buyGood("P2");
    // 60 gold less the price of 50, plus 5 from the G5 card, makes 15. Adding the revealed gold to
    // this balance again would end at 20.
    reply("Shop_Buy", {{"BoughtCards", {"G5", "AS"}}, {"NewBalance", 15}});
    advance(300);
    for (int i = 0; i < 6 && !openBoxes().empty(); ++i) closeBox();
    advance(3000);  // the gold coins fly to the bar
    EXPECT_EQ(rig->online->vUser->vHardCurrency, 15);
    EXPECT_EQ(rig->online->vUser->getCards("AS"), 1);
    // Still the one AF card that openShop gave the account: the pack must not touch other counts.
    EXPECT_EQ(rig->online->vUser->getCards("AF"), 1);
}

TEST_F(TeamTest, CardManagerGroupsLocksAndHelps) {
    Json cfg = config();
    // Levels are matched to cards by position: AF, BA and PA get 1, SA gets 3. The list is shorter
    // than the cards on purpose, leaving BV and SB without an entry.
    cfg["cards_availability"] = {{"cards", {"AF", "BA", "PA", "SA", "BV", "SB"}}, {"levels", {1, 1, 1, 3}}};
    signIn(account(2, 10, {{"BV", 4}, {"XX", 2}}, squad()), cfg);
    auto screen = std::dynamic_pointer_cast<CardManager>(open("CardManager"));
    ASSERT_TRUE(screen);
    std::vector<std::string> order;
    for (const auto& e : screen->vCards) order.push_back(e.id);
    // Cards are gathered by the first letter of their code, with the B group ahead even though the
    // table starts with AF.
    EXPECT_EQ(order, (std::vector<std::string>{"BA", "BV", "AF", "PA", "SA", "SB"}));
    EXPECT_EQ(textIn(find("card_BV.txtNb")), "x4");
    // A listed card is shown even when the account holds none.
    EXPECT_EQ(textIn(find("card_BA.txtNb")), "x0");
    auto locked = std::dynamic_pointer_cast<rt::MovieClip>(find("card_SA"));
    // The account is level 2 and SA asks for 3.
    EXPECT_EQ(locked->currentLabel(), "Locked");
    EXPECT_EQ(textIn(find("card_SA.txtLocked")), "Level 3 required");
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(find("card_SB"))->currentFrame(), 1)
        << "a card missing from levels is level 1";
    EXPECT_FALSE(find("card_XX")) << "a code the table does not list is not shown";
    boxes.clear();
    tap(find("card_BV"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MsgBox::TYPE_CARDHELP);
}

// ---- shirt manager ----------------------------------------------------------------------

struct ShirtTest : TeamTest {
    std::shared_ptr<ShirtManager> screen;
    // Signs in wearing SA_001, opens the screen and answers its catalogue request. The worn shirt
    // is fixed, so tests can rely on SA_001 being left out of the owned list.
    void openShirts(const Json& shirts, int level, int gold, const Json& cards, const Json& catalogue) {
        signIn(account(level, gold, cards, squad(), shirts, "SA_001"));
        screen = std::dynamic_pointer_cast<ShirtManager>(open("ShirtManager"));
        ASSERT_TRUE(screen);
        reply("Shirt_GetList", {{"shirts", catalogue}});
        advance(300);
    }
    // A shirt paid in gold. Its category is the second letter of the code: "SA_002" gives "A".
    static Json gold(const std::string& code, int level, int price) {
        return {{"Code", code},
                {"Categ", code.substr(1, 1)},
                {"XPLevel", level},
                {"Price", price},
                {"Currency", "Currency1"}};
    }
    // A shirt paid in cards: it names a Card and has no Currency. The card is the first two
    // letters of the code, so "SB_001" is paid with SB cards.
    static Json cards(const std::string& code, int price) {
        return {{"Code", code},
                {"Categ", code.substr(1, 1)},
                {"XPLevel", 1},
                {"Price", price},
                {"Card", code.substr(0, 2)}};
    }
};

TEST_F(ShirtTest, OwnedListNoticeAndRows) {
    // The only shirt owned is the one being worn, which the owned list does not show, so the
    // notice takes its place.
    openShirts({{"SA_001", true}}, 5, 10, Json::object(), Json::array({gold("SA_002", 1, 5)}));
    EXPECT_TRUE(find("mcNoShirtYet"));
    TearDown();
    SetUp();
    openShirts({{"SA_001", true}, {"SA_002", true}, {"SA_003", true}, {"SA_004", true}, {"SA_005", true}}, 5, 10,
               Json::object(), Json::array({gold("SA_006", 1, 5)}));
    EXPECT_FALSE(find("mcNoShirtYet"));
    // Five shirts are owned and SA_001 is worn, leaving four to list. At three to a row, SA_005 is
    // the fourth and opens the second row.
    auto first = find("owned_SA_002"), fourth = find("owned_SA_005");
    ASSERT_TRUE(first && fourth);
    EXPECT_EQ(fourth->x(), -200);
    EXPECT_EQ(fourth->y() - first->y(), 208 + screen->addMarge(*rt::make<rt::Sprite>(), 0, 0));
}

TEST_F(ShirtTest, SaleListPricesAndLocks) {
    // Each shirt meets one case for level 3, 50 gold and one SB card: a price equal to the gold, a
    // price one above it, too few cards, and a level one too high.
    openShirts({{"SA_001", true}}, 3, 50, {{"SB", 1}},
               {gold("SA_002", 1, 50), gold("SA_003", 1, 51), cards("SB_001", 3), gold("SC_001", 4, 10)});
    auto exact = std::dynamic_pointer_cast<ShirtButton>(find("sale_SA_002"));
    auto dear = std::dynamic_pointer_cast<ShirtButton>(find("sale_SA_003"));
    auto locked = std::dynamic_pointer_cast<ShirtButton>(find("sale_SC_001"));
    ASSERT_TRUE(exact && dear && locked);
    EXPECT_TRUE(exact->vCanBuy);
    EXPECT_FALSE(dear->vCanBuy);
    EXPECT_FALSE(locked->vIsAvailable);
    boxes.clear();
    // The row is brought into view first so that the tap can land on it.
    reveal(screen->vPanel, dear);
    tap(dear);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "You need 1 more gold.<br><br>" + Global::getText("txtAskGoShop"));
    answer(false);
    boxes.clear();
    reveal(screen->vPanel, locked);
    tap(locked);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(openBoxes().empty()) << "a locked shirt does nothing";
    auto card = find("sale_SB_001");
    reveal(screen->vPanel, card);
    tap(card);
    ASSERT_EQ(openBoxes().size(), 1u) << "3 cards asked, 1 held: the shop is offered for 2";
    // The list is paused while the box is open and must be released by a refusal too, or it would
    // stay frozen.
    EXPECT_TRUE(screen->vPanel->vPause);
    answer(false);
    EXPECT_FALSE(screen->vPanel->vPause);
    // The count changes without redrawing the list, and the same button is tapped again, so the
    // number of cards has to be read at the time of the tap.
    rig->online->vUser->setCards("SB", 3);
    boxes.clear();
    tap(card);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].html, "Use 3 \"Shirt B\" card(s)?");
    answer(true);
    ASSERT_EQ(sent("Shirt_Buy").size(), 1u);
    EXPECT_EQ(sent("Shirt_Buy")[0]["sCode"], "SB_001");
    reply("Shirt_Buy", Json::object());
    // The shirt changes lists through these account details, which now own SB_001 and hold no SB
    // card; the purchase answer itself is empty.
    replyDetails(account(3, 50, {{"SB", 0}}, squad(), {{"SA_001", true}, {"SB_001", true}}, "SA_001"));
    advance(300);
    EXPECT_TRUE(find("owned_SB_001")) << "the new shirt moved to the owned list";
    EXPECT_FALSE(find("sale_SB_001"));
}

TEST_F(ShirtTest, WearingSwapsTheShirtsInPlace) {
    openShirts({{"SA_001", true}, {"SA_002", true}}, 5, 10, Json::object(), Json::array({gold("SA_003", 1, 5)}));
    auto worn = find("owned_SA_002");
    ASSERT_TRUE(worn);
    // The position is copied before the tap, because the button is taken off the list once the
    // shirt is worn.
    rt::Point at(worn->x(), worn->y());
    // Kept to compare identity at the end: a rebuilt list would be another object.
    auto panel = screen->vPanel;
    tap(worn);
    ASSERT_EQ(sent("Shirt_Use").size(), 1u);
    EXPECT_EQ(sent("Shirt_Use")[0]["sCode"], "SA_002");
    reply("Shirt_Use", Json::object());
    replyDetails(account(5, 10, Json::object(), squad(), {{"SA_001", true}, {"SA_002", true}}, "SA_002"));
    advance(300);
    auto previous = find("owned_SA_001");
    ASSERT_TRUE(previous) << "the shirt taken off takes the place of the one put on";
    EXPECT_EQ(previous->x(), at.x);
    EXPECT_EQ(previous->y(), at.y);
    EXPECT_FALSE(find("owned_SA_002"));
    EXPECT_EQ(screen->vPanel, panel) << "nothing else is rebuilt";
}

TEST_F(ShirtTest, NoCatalogueStartsTheSessionAgain) {
    // Signs in and opens the screen by hand, since openShirts would answer the catalogue request
    // with success.
    signIn(account(5, 10, Json::object(), squad()));
    screen = std::dynamic_pointer_cast<ShirtManager>(open("ShirtManager"));
    ASSERT_TRUE(screen);
    // Checked beforehand so that the true value below can only come from the failed request.
    ASSERT_FALSE(root->vForceLogin);
    replyError("Shirt_GetList", {{"error", "timeout"}});
    advance(100);
    EXPECT_TRUE(root->vForceLogin) << "the application connects again from the start";
    EXPECT_TRUE(screen->vShirts.empty());
}

}  // namespace
}  // namespace teamtest
