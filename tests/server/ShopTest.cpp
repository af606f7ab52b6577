// Goods for gold: the free card of the period, the shop's cards and packs, and shirts.
#include "ServerHarness.h"

#include <gtest/gtest.h>

namespace srvtest {
namespace {

// The guest's whole budget: 100 gold and one SA card. The tests below count down from it, so a
// pack leaves 100 minus its price and the one card pays for one shirt. The free card's period is
// an hour, long enough that only a moved clock ends it.
Json shopConfig() {
    return {{"starter", {{"gold", 100}, {"cards", {{"SA", 1}}}}}, {"regCard", {{"periodSeconds", 3600}}}};
}

TEST(BackendShop, TheFreeCardComesOncePerPeriod) {
    ServerHarness server({}, {}, shopConfig());
    auto c = server.guest("UI_FREECARD0001");
    Json first = c->event("Shop_GetRegCard", Json::object());
    ASSERT_TRUE(first["scriptData"]["GivenCard"].is_string()) << first.dump();
    std::string card = first["scriptData"]["GivenCard"];
    double next = first["scriptData"]["NextRegCardTime"];
    // The time is in milliseconds: an hour is 3600 * 1000 = 3,600,000. The 5000 allows for the
    // time that passes between the server's answer and this reading of the clock.
    EXPECT_NEAR(next, static_cast<double>(ServerHarness::now() + 3600 * 1000), 5000);
    Json details = c->details();
    EXPECT_EQ(details["scriptData"]["NextRegCardTime"], next);
    EXPECT_GE(details["virtualGoods"].value(card, 0), 1);
    Json early = c->event("Shop_GetRegCard", Json::object());
    EXPECT_EQ(early["error"]["regCard"], "NOT_YET");
    // One second past the period of 3600, so the next request falls clearly after NextRegCardTime.
    ServerHarness::advance(std::chrono::seconds(3601));
    EXPECT_TRUE(c->event("Shop_GetRegCard", Json::object())["scriptData"].contains("GivenCard"));
}

TEST(BackendShop, GoodsCostTheServersPriceAndPacksAreDrawnOnTheServer) {
    ServerHarness server({}, {}, shopConfig());
    auto c = server.guest("UI_SHOPPER00001");
    Json list = c->event("Shop_GetVG", Json::object())["scriptData"];
    ASSERT_TRUE(list["Cards"].is_array() && list["Packs"].is_array()) << list.dump();
    for (const Json& card : list["Cards"]) {
        for (const char* key : {"_id", "Price", "Time"}) EXPECT_TRUE(card.contains(key)) << key;
        EXPECT_NE(card["_id"], "PC");  // a card of a higher level is not on sale yet
    }
    // Stays null when no pack of three is listed; the assertion after the loop then stops the test
    // before its members are read.
    Json pack;
    for (const Json& p : list["Packs"]) {
        if (p["Nb"] == 3) pack = p;
    }
    ASSERT_TRUE(pack.is_object());
    // Read before the purchase, since the cards gained are checked as a difference from this
    // stock.
    Json before = c->details();
    Json bought = c->event("Shop_Buy", {{"vgCode", pack["_id"]}});
    ASSERT_EQ(bought["scriptData"]["BoughtCards"].size(), 3u) << bought.dump();
    int price = pack["Price"];
    EXPECT_EQ(bought["scriptData"]["NewBalance"], 100 - price);
    Json after = c->details();
    EXPECT_EQ(after["currency1"], 100 - price);
    // Counted by code because one pack may hold a card twice: a draw of AF, AF, AS gives AF 2 and
    // AS 1, and the stock of AF must then grow by two.
    std::map<std::string, int> gained;
    for (const Json& card : bought["scriptData"]["BoughtCards"]) ++gained[card.get<std::string>()];
    for (const auto& [card, n] : gained) {
        EXPECT_EQ(after["virtualGoods"].value(card, 0), before["virtualGoods"].value(card, 0) + n) << card;
    }
    struct Refusal {
        const char* code;
        const char* member;
    };
    // The error's member tells the reason: PACK_6 is refused over the gold left after the first
    // pack, the other two over the code itself.
    const Refusal refused[] = {{"PACK_6", "gold"}, {"PC", "vgCode"}, {"NOTHING", "vgCode"}};
    for (const Refusal& r : refused) {
        EXPECT_TRUE(c->event("Shop_Buy", {{"vgCode", r.code}})["error"].contains(r.member)) << r.code;
    }
    EXPECT_EQ(c->details()["currency1"], 100 - price);  // nothing taken for a refusal
}

TEST(BackendShop, ShirtsAreBoughtWornAndRefusedWhenNotOwned) {
    ServerHarness server({}, {}, shopConfig());
    auto c = server.guest("UI_SHIRTFAN0001");
    Json list = c->event("Shirt_GetList", Json::object())["scriptData"]["shirts"];
    ASSERT_TRUE(list.is_array());
    ASSERT_FALSE(list.empty());
    for (const Json& s : list) {
        EXPECT_TRUE(s.contains("Code") && s.contains("Categ") && s.contains("XPLevel") && s.contains("Price"));
        // A shirt is paid for either in Currency1 or with a card that it names.
        EXPECT_TRUE(s.value("Currency", "") == "Currency1" || s.contains("Card")) << s.dump();
    }
    // Tried before the purchase, while the shirt is not owned; the same request succeeds once it
    // is bought.
    EXPECT_EQ(c->event("Shirt_Use", {{"sCode", "SA_002"}})["error"]["sCode"], "NOT_OWNED");
    ASSERT_FALSE(c->event("Shirt_Buy", {{"sCode", "SA_002"}}).contains("error"));  // one shirt card
    ASSERT_FALSE(c->event("Shirt_Use", {{"sCode", "SA_002"}}).contains("error"));
    Json details = c->details();
    EXPECT_EQ(details["scriptData"]["ActiveShirt"], "SA_002");
    EXPECT_TRUE(details["scriptData"]["Shirts"].contains("SA_002"));
    // Spending the last card removes its entry from the stock; it is not left there with a zero.
    EXPECT_FALSE(details["virtualGoods"].contains("SA"));
    struct Refusal {
        const char* code;
        const char* member;
    };
    // These must follow the purchase above: the first two refusals depend on SA_002 being owned
    // and the only SA card being spent.
    const Refusal refused[] = {
        {"SA_002", "sCode"},  // owned already
        {"SA_003", "cards"},  // no shirt card left
        {"SC_001", "level"},  // a level-5 shirt
        {"ZZ_001", "sCode"},
    };
    for (const Refusal& r : refused) {
        EXPECT_TRUE(c->event("Shirt_Buy", {{"sCode", r.code}})["error"].contains(r.member)) << r.code;
    }
}

}  // namespace
}  // namespace srvtest
