// The squad on the server's clock: training, recruiting, injuries, speed-ups, the end of
// jobs by time (also across a restart), line-up swaps, developer gifts, and the names of a
// squad's pieces (none twice).
#include "MatchSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

namespace srvtest {
namespace {

// Training allowed from level 1, plenty of training cards, a recovery card, two recruiting
// cards, and a loser who is always injured for ten minutes.
Json squadConfig() {
    return {
        {"jobs", {{"trainingMinLevel", 1}}},
        {"starter", {{"gold", 1000}, {"cards", {{"AF", 30}, {"AS", 30}, {"AV", 1}, {"BA", 2}, {"BV", 1}, {"PA", 2}}}}},
        {"rewards", {{"injuryChance", 1.0}, {"injuryMax", 1}, {"injuryMinSeconds", 600}, {"injuryMaxSeconds", 600}}}};
}

std::vector<std::string> codes(const Json& details) {
    std::vector<std::string> out;
    for (auto& [code, piece] : details["scriptData"]["Characters"].items()) out.push_back(code);
    return out;
}

Json pieceOf(TestClient& c, const std::string& code) { return c.details()["scriptData"]["Characters"][code]; }

Json train(TestClient& c, const std::string& code, const std::string& attribute) {
    return c.event("Char_UpgradeAttribute", {{"cCode", code}, {"cAttribute", attribute}});
}

// Trains, lets the training's time pass on the server's clock and finishes it.
void trainToEnd(TestClient& c, const std::string& code, const std::string& attribute) {
    Json started = train(c, code, attribute);
    ASSERT_FALSE(started.contains("error")) << attribute << ": " << started.dump();
    ServerHarness::advance(std::chrono::seconds(pieceOf(c, code)["Job"]["Duration"].get<int>() + 1));
    Json done = c.event("Char_FinishJob", {{"cCode", code}});
    ASSERT_TRUE(done["scriptData"].contains("NewXP")) << done.dump();
}

TEST(BackendSquad, TrainingIsPricedCheckedAndEndsByTime) {
    // The script trains and finishes faster than a person could: more than a player's
    // allowance of writes.
    ServerHarness server([](srv::ServerSettings& s) { s.requestBurst = 1000; }, {}, squadConfig());
    auto c = server.guest("UI_TRAINER00001");
    std::vector<std::string> pieces = codes(c->details());
    ASSERT_EQ(pieces.size(), 3u);
    const std::string first = pieces[0], second = pieces[1];

    // Attributes 1/1/1: the price is the table's entry for 3, one card of the attribute.
    EXPECT_FALSE(train(*c, first, "Vitality").contains("error"));
    Json details = c->details();
    EXPECT_EQ(details["virtualGoods"].value("AV", 0), 0);
    Json piece = details["scriptData"]["Characters"][first];
    EXPECT_EQ(piece["Status"], "training");
    EXPECT_EQ(piece["Job"]["Attribute"], "Vitality");
    EXPECT_EQ(piece["Job"]["Duration"], 120);  // the first training's two minutes
    EXPECT_TRUE(piece["Job"]["Started"].is_number());
    EXPECT_TRUE(details["scriptData"]["Now"].is_number());

    struct Refusal {
        std::string code, attribute, member;
    };
    const Refusal refused[] = {
        {first, "Force", "cCode"},      // the piece is busy
        {second, "Vitality", "cards"},  // no Vitality card left
        {second, "Charisma", "cAttribute"},
        {"PA_999", "Force", "cCode"},  // not a piece of this squad
    };
    for (const Refusal& r : refused) {
        Json answer = train(*c, r.code, r.attribute);
        EXPECT_TRUE(answer["error"].contains(r.member)) << r.code << " " << r.attribute << ": " << answer.dump();
    }

    // The job ends by itself once its time has passed, without the client asking.
    ServerHarness::advance(121s);
    piece = pieceOf(*c, first);
    EXPECT_EQ(piece["Status"], "active");
    EXPECT_EQ(piece["Attributes"]["Vitality"], 2);
    EXPECT_EQ(piece["NbUpgrades"], 1);
    // Finishing afterwards still answers what the job gave.
    Json finished = c->event("Char_FinishJob", {{"cCode", first}});
    EXPECT_EQ(finished["scriptData"]["NewXP"], Json({{"level", 2}, {"points", 5}})) << finished.dump();

    // Nine trainings take Force to 10; a tenth training (of Speed) ends the piece's trainings.
    for (int i = 0; i < 9; ++i) trainToEnd(*c, second, "Force");
    EXPECT_EQ(train(*c, second, "Force")["error"]["cAttribute"], "MAXIMUM");
    trainToEnd(*c, second, "Speed");
    piece = pieceOf(*c, second);
    EXPECT_EQ(piece["Attributes"], Json({{"Force", 10}, {"Speed", 2}, {"Vitality", 1}}));
    EXPECT_EQ(piece["NbUpgrades"], 10);
    EXPECT_EQ(train(*c, second, "Speed")["error"]["cCode"], "NO_MORE_TRAINING");
}

TEST(BackendSquad, ASpeedUpIsPricedFromTheTimeLeftAndEndsTheJob) {
    Json config = squadConfig();
    config["client"]["upgrade"]["upgradeTimes"] = {45, 2};
    ServerHarness server({}, {}, config);
    auto c = server.guest("UI_SPEEDUP00001");
    std::string code = codes(c->details())[0];
    ASSERT_FALSE(train(*c, code, "Force").contains("error"));
    // 25 minutes left: between the slots 10 and 30 of the table, the price of slot 10.
    ServerHarness::advance(20min);
    Json sped = c->event("Char_SpeedUpJob", {{"cCode", code}});
    EXPECT_EQ(sped["scriptData"]["Cost"], 2) << sped.dump();
    EXPECT_EQ(sped["scriptData"]["NewBalance"], 998);
    Json details = c->details();
    EXPECT_EQ(details["currency1"], 998);
    EXPECT_EQ(details["scriptData"]["Characters"][code]["Status"], "active");
    EXPECT_EQ(details["scriptData"]["Characters"][code]["Attributes"]["Force"], 2);
    EXPECT_TRUE(c->event("Char_FinishJob", {{"cCode", code}})["scriptData"].contains("NewXP"));
    // Nothing left to speed up.
    EXPECT_TRUE(c->event("Char_SpeedUpJob", {{"cCode", code}}).contains("error"));
}

TEST(BackendSquad, ARecruitJoinsTheBenchAndBecomesActiveOnTime) {
    ServerHarness server({}, {}, squadConfig());
    auto c = server.guest("UI_RECRUITER001");
    Json list = c->event("Char_GetList", Json::object());
    const Json& offers = list["scriptData"]["chars"];
    ASSERT_TRUE(offers.is_array()) << list.dump();
    std::set<std::string> own;
    for (const std::string& code : codes(c->details())) own.insert(code);
    std::string offerA, offerB;
    for (const Json& o : offers) {
        EXPECT_FALSE(own.count(o["Code"].get<std::string>())) << o.dump();
        for (const char* key : {"Name", "Attributes", "Categ", "Card", "Price", "XPLevel", "Time"})
            EXPECT_TRUE(o.contains(key)) << key;
        if (o["Categ"] == "A" && offerA.empty()) offerA = o["Code"];
        if (o["Categ"] == "B" && offerB.empty()) offerB = o["Code"];
    }
    ASSERT_FALSE(offerA.empty());
    ASSERT_FALSE(offerB.empty());
    EXPECT_EQ(c->event("Char_Recruit", {{"cCode", offerB}})["error"]["level"], "TOO_LOW");
    EXPECT_TRUE(c->event("Char_Recruit", {{"cCode", "PA_777"}}).contains("error"));
    ASSERT_FALSE(c->event("Char_Recruit", {{"cCode", offerA}}).contains("error"));
    Json details = c->details();
    Json recruit = details["scriptData"]["Characters"][offerA];
    EXPECT_EQ(recruit["Status"], "recruit");
    EXPECT_EQ(recruit["Position"], 0);
    EXPECT_EQ(recruit["Job"]["Duration"], 30 * 60);
    EXPECT_EQ(details["virtualGoods"]["PA"], 1);
    ServerHarness::advance(31min);
    EXPECT_EQ(pieceOf(*c, offerA)["Status"], "active");
    // A bench piece and a line-up piece trade places; only the player's own pieces.
    std::string lineUp = codes(details)[0];
    ASSERT_FALSE(c->event("Char_SwapPos", {{"cCode1", offerA}, {"cCode2", lineUp}}).contains("error"));
    EXPECT_EQ(pieceOf(*c, offerA)["Position"], 1);
    EXPECT_EQ(pieceOf(*c, lineUp)["Position"], 0);
    EXPECT_TRUE(c->event("Char_SwapPos", {{"cCode1", offerA}, {"cCode2", "PC_015"}}).contains("error"));
}

TEST(BackendSquad, TheLosersInjuryBlocksTheTeamEndsByTimeAndIsPushed) {
    ServerHarness server({}, {}, squadConfig());
    // The guest of `loserDevice` loses a match to the other; returns the pair (the loser's
    // connection first) and the loser's rewards.
    auto loseOnce = [&](const std::string& winnerDevice, const std::string& loserDevice) {
        Pair p = matchUp(server, winnerDevice, loserDevice);
        EXPECT_TRUE(startMatch(p).is_object());
        int loserSeat = p.seat1->deviceId == loserDevice ? 1 : 2;
        int round = playToDecision(p, 3 - loserSeat);
        exchange(p, round, "gameover", "gameover");
        if (loserSeat == 2) std::swap(p.seat1, p.seat2);
        Json rewards = p.seat1->event("Game_GetRewards", {{"MatchId", p.matchId}});
        return std::make_pair(std::move(p), rewards["scriptData"]);
    };
    auto [first, lost] = loseOnce("UI_INJURED00001", "UI_INJURED00002");
    ASSERT_EQ(lost["Injuries"].size(), 1u) << lost.dump();
    const Json& injury = lost["Injuries"][0];
    std::string code = injury["Code"];
    EXPECT_EQ(injury["DurationSec"], 600);
    TestClient& loser = *first.seat1;
    Json piece = pieceOf(loser, code);
    EXPECT_EQ(piece["Status"], "injury");
    EXPECT_EQ(piece["Job"]["Started"], injury["Started"]);
    Json search = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"matchGroup", "0v1"}};
    EXPECT_EQ(loser.request(search)["error"]["team"], "NOT_READY");

    // The recovery card ends an injury at once.
    Json healed = loser.event("Char_SpeedUpJob", {{"cCode", code}});
    EXPECT_EQ(healed["scriptData"]["Card"], "BV") << healed.dump();
    EXPECT_EQ(pieceOf(loser, code)["Status"], "active");
    EXPECT_FALSE(loser.details()["virtualGoods"].contains("BV"));

    // Injured again, without a card: the timer ends it and tells the connected player.
    auto [second, lostAgain] = loseOnce("UI_INJURED00003", "UI_INJURED00002");
    ASSERT_EQ(lostAgain["Injuries"].size(), 1u);
    std::string again = lostAgain["Injuries"][0]["Code"];
    TestClient& player = *second.seat1;
    EXPECT_EQ(player.event("Char_SpeedUpJob", {{"cCode", again}})["error"]["cards"], "NOT_ENOUGH");
    ServerHarness::advance(601s);
    auto notice =
        player.waitFor([](const Json& j) { return j.contains("data") && j["data"].contains("FinishNotification"); });
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["data"]["FinishNotification"], "Injury");
    EXPECT_EQ((*notice)["data"]["Code"], again);
    EXPECT_EQ(pieceOf(player, again)["Status"], "active");
}

// The names of a squad's pieces, as the squad's owner reads them.
std::vector<std::string> squadNames(TestClient& c) {
    std::vector<std::string> names;
    const Json details = c.details();
    for (auto& [code, piece] : details["scriptData"]["Characters"].items())
        names.push_back(piece["Name"].get<std::string>());
    return names;
}

bool allDifferent(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// No squad holds one name twice: not the three pieces a new guest starts with, not a squad
// that recruits until it is full, also when the name list is shorter than a full squad (the
// names run out: a number tells the pieces apart).
TEST(BackendSquad, NoSquadHoldsOneNameTwiceRecruitsIncluded) {
    struct Case {
        const char* what;
        Json names;  // null: the default list
        int guests;
    };
    const Case cases[] = {
        {"the default names", Json(), 200},
        {"four names for twelve pieces", {"Ana", "Bea", "Cy", "Dan"}, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every category at level 1 and one minute, cards for a full squad.
        Json categories = Json::array();
        for (const char* categ : {"A", "B", "C"})
            categories.push_back({{"categ", categ},
                                  {"card", std::string("P") + categ},
                                  {"price", 1},
                                  {"level", 1},
                                  {"minutes", 1},
                                  {"attributes", 1},
                                  {"offers", 3}});
        Json config = {{"recruit", {{"categories", categories}}},
                       {"starter", {{"cards", {{"PA", 12}, {"PB", 12}, {"PC", 12}}}}}};
        if (!k.names.is_null()) config["starter"]["names"] = k.names;
        ServerHarness server(
            [](srv::ServerSettings& s) {
                s.accountsPerAddress = 1000;
                s.requestBurst = 1000;
            },
            {}, config);
        const int maxSquad = 12;
        for (int g = 0; g < k.guests; ++g) {
            char device[32];
            std::snprintf(device, sizeof device, "UI_NAMES%07d", g);
            auto c = server.guest(device);
            std::vector<std::string> names = squadNames(*c);
            ASSERT_EQ(names.size(), 3u);
            ASSERT_TRUE(allDifferent(names)) << device << ": " << Json(names).dump();
            if (g >= 2) continue;  // two of them recruit until the squad is full
            while (static_cast<int>(names.size()) < maxSquad) {
                Json offers = c->event("Char_GetList", Json::object())["scriptData"]["chars"];
                ASSERT_FALSE(offers.empty());
                std::vector<std::string> offered;
                for (const Json& o : offers) offered.push_back(o["Name"].get<std::string>());
                for (const std::string& name : offered)
                    EXPECT_EQ(std::count(names.begin(), names.end(), name), 0) << "an offer named as a piece: " << name;
                // The default list names a full squad and the offers beside it, each once.
                if (k.names.is_null()) {
                    EXPECT_TRUE(allDifferent(offered)) << Json(offered).dump();
                }
                // An offer from another place of the list each time: every category gives recruits.
                const Json& pick = offers[names.size() % offers.size()];
                Json recruited = c->event("Char_Recruit", {{"cCode", pick["Code"]}});
                ASSERT_FALSE(recruited.contains("error")) << recruited.dump();
                names = squadNames(*c);
                ASSERT_TRUE(allDifferent(names)) << Json(names).dump();
                EXPECT_EQ(c->details()["scriptData"]["Characters"][pick["Code"].get<std::string>()]["Name"],
                          pick["Name"])
                    << "the recruit is named as its offer was";
            }
            if (k.names.is_null()) {
                for (const std::string& name : names)
                    EXPECT_EQ(name.find_first_of("0123456789"), std::string::npos) << name;
            }
            Json offers = c->event("Char_GetList", Json::object())["scriptData"]["chars"];
            ASSERT_FALSE(offers.empty());
            EXPECT_EQ(c->event("Char_Recruit", {{"cCode", offers[0]["Code"]}})["error"]["squad"], "FULL");
        }
    }
}

TEST(BackendSquad, ThePiecesThatPlayStayPutUntilTheEndAndTakeTheInjuries) {
    Json config = squadConfig();
    config["rewards"]["injuryMax"] = 3;
    ServerHarness server({}, {}, config);
    // The loser-to-be has a bench piece, recruited and arrived, to swap in.
    std::string bench;
    {
        auto c = server.guest("UI_DODGER000001");
        Json offers = c->event("Char_GetList", Json::object())["scriptData"]["chars"];
        for (const Json& o : offers) {
            if (o["Categ"] == "A" && bench.empty()) bench = o["Code"];
        }
        Json recruited = c->event("Char_Recruit", {{"cCode", bench}});
        ASSERT_FALSE(recruited.contains("error")) << recruited.dump();
        ServerHarness::advance(31min);
        ASSERT_EQ(pieceOf(*c, bench)["Status"], "active");
    }
    Pair p = matchUp(server, "UI_DODGEWINNER1", "UI_DODGER000001");
    ASSERT_TRUE(startMatch(p).is_object());
    int loserSeat = p.seat1->deviceId == "UI_DODGER000001" ? 1 : 2;
    TestClient& loser = loserSeat == 1 ? *p.seat1 : *p.seat2;
    std::vector<std::string> played;
    Json squad = loser.details()["scriptData"]["Characters"];
    for (auto& [code, piece] : squad.items()) {
        if (piece["Position"] != 0) played.push_back(code);
    }
    ASSERT_EQ(played.size(), 3u);
    // While the match runs, the pieces that play can be neither trained nor swapped out.
    EXPECT_EQ(train(loser, played[0], "Force")["error"]["cCode"], "IN_MATCH");
    EXPECT_EQ(loser.event("Char_SwapPos", {{"cCode1", bench}, {"cCode2", played[1]}})["error"]["cCode2"], "IN_MATCH");
    EXPECT_EQ(loser.event("Char_SwapPos", {{"cCode1", played[2]}, {"cCode2", bench}})["error"]["cCode1"], "IN_MATCH");
    EXPECT_FALSE(train(loser, bench, "Speed").contains("error"));  // the bench is free
    int round = playToDecision(p, 3 - loserSeat);
    exchange(p, round, "gameover", "gameover");
    Json lost = loser.event("Game_GetRewards", {{"MatchId", p.matchId}})["scriptData"];
    std::set<std::string> injured;
    for (const Json& injury : lost["Injuries"]) injured.insert(injury["Code"].get<std::string>());
    EXPECT_EQ(injured, std::set<std::string>(played.begin(), played.end())) << lost.dump();
    // Once the match is over the squad is the player's again.
    ServerHarness::advance(11min);
    EXPECT_FALSE(loser.event("Char_SwapPos", {{"cCode1", bench}, {"cCode2", played[1]}}).contains("error"));
    EXPECT_FALSE(train(loser, played[0], "Force").contains("error"));
}

TEST(BackendSquad, ARestartInTheMiddleOfAJobKeepsItAndEndsItOnTime) {
    std::filesystem::path dir = makeTempDir();
    std::string code;
    {
        ServerHarness server({}, dir, squadConfig());
        auto c = server.guest("UI_RESTARTJOB01");
        code = codes(c->details())[0];
        ASSERT_FALSE(train(*c, code, "Speed").contains("error"));
    }
    {
        ServerHarness server({}, dir);
        auto c = server.guest("UI_RESTARTJOB01");
        Json piece = pieceOf(*c, code);
        EXPECT_EQ(piece["Status"], "training");
        EXPECT_EQ(piece["Job"]["Attribute"], "Speed");
    }
    ServerHarness::advance(3min);
    {
        ServerHarness server({}, dir);
        auto c = server.guest("UI_RESTARTJOB01");
        Json piece = pieceOf(*c, code);
        EXPECT_EQ(piece["Status"], "active");
        EXPECT_EQ(piece["Attributes"]["Speed"], 2);
    }
    std::filesystem::remove_all(dir);
}

TEST(BackendSquad, DeveloperGiftsNeedDeveloperModeAndADeveloperAccount) {
    Json config = {{"devAccounts", {{{"userName", "tester"}, {"password", "s3cret-pass"}}}}};
    auto devSignIn = [](TestClient& c) {
        return c.request({{"@class", ".AuthenticationRequest"}, {"userName", "tester"}, {"password", "s3cret-pass"}});
    };
    Json money = {{"todo", "money"}, {"value", 1000}, {"cCode", ""}, {"cAttribute", ""}};
    {
        ServerHarness server([](srv::ServerSettings& s) { s.dev = false; }, {}, config);
        auto guest = server.guest("UI_NOTADEV00001");
        EXPECT_EQ(guest->event("Temp_Update", money)["error"]["todo"], "NOT_ALLOWED");
    }
    ServerHarness server({}, {}, config);
    auto guest = server.guest("UI_NOTADEV00002");
    EXPECT_EQ(guest->event("Temp_Update", money)["error"]["todo"], "NOT_ALLOWED");
    auto dev = server.connect();
    ASSERT_FALSE(devSignIn(*dev).contains("error"));
    int gold = dev->details()["currency1"];
    EXPECT_FALSE(dev->event("Temp_Update", money).contains("error"));
    EXPECT_FALSE(dev->event("Temp_Update", {{"todo", "xp"}, {"value", 6}}).contains("error"));
    EXPECT_FALSE(dev->event("Temp_Update", {{"todo", "fullcards"}, {"value", 0}}).contains("error"));
    Json details = dev->details();
    EXPECT_EQ(details["currency1"], gold + 1000);
    EXPECT_EQ(details["scriptData"]["XP"]["level"], 6);
    EXPECT_GE(details["virtualGoods"]["PC"], 50);
    EXPECT_TRUE(dev->event("Temp_Update", {{"todo", "money"}, {"value", -5}}).contains("error"));
    EXPECT_TRUE(dev->event("Temp_Update", {{"todo", "teleport"}}).contains("error"));
}

TEST(BackendSquad, GiftsStopAtTheCeilingInsteadOfWrapping) {
    constexpr int64_t CEILING = 2147483647;
    Json config = {{"devAccounts", {{{"userName", "tester"}, {"password", "s3cret-pass"}}}},
                   {"starter", {{"gold", CEILING - 1500000}}}};
    ServerHarness server({}, {}, config);
    auto dev = server.connect();
    ASSERT_FALSE(
        dev->request({{"@class", ".AuthenticationRequest"}, {"userName", "tester"}, {"password", "s3cret-pass"}})
            .contains("error"));
    Json money = {{"todo", "money"}, {"value", 1000000}};
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dev->event("Temp_Update", money).contains("error"));
    EXPECT_EQ(dev->details()["currency1"], CEILING);
    // Gold spent from the ceiling is spent as usual.
    Json bought = dev->event("Shop_Buy", {{"vgCode", "AF"}});
    ASSERT_FALSE(bought.contains("error")) << bought.dump();
    EXPECT_LT(bought["scriptData"]["NewBalance"].get<int64_t>(), CEILING);
    EXPECT_GT(bought["scriptData"]["NewBalance"].get<int64_t>(), 0);
}

}  // namespace
}  // namespace srvtest
