// Trophy boards, public profiles, the maintenance switches and the resumed session.
#include "MatchSteps.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

namespace srvtest {
namespace {

// An error reply is returned as it came, so callers can test it with contains("error") instead of
// reading rows.
Json boardOf(TestClient& c, const std::string& code, int count = 50, bool social = false) {
    return c.request({{"@class", social ? ".SocialLeaderboardDataRequest" : ".LeaderboardDataRequest"},
                      {"entryCount", count},
                      {"leaderboardShortCode", code}});
}

// Gives the first row listed under the board's code, or a null Json when the reply has no such key
// or an empty list. Callers can therefore tell "not on this board" from a rank.
Json ownEntry(TestClient& c, const std::string& code) {
    Json r = c.request({{"@class", ".LeaderboardsEntriesRequest"}, {"leaderboards", {code}}});
    return r.contains(code) && !r[code].empty() ? r[code][0] : Json();
}

// Keeps the order of the reply, so comparing the result with a list checks the sorting as well as
// who is present.
std::vector<std::string> names(const Json& board) {
    std::vector<std::string> out;
    for (const Json& row : board["data"]) out.push_back(row["userName"]);
    return out;
}

// Links the signed-in guest to a local social identity.
void linkSocial(ServerHarness& server, TestClient& c, const std::string& user) {
    // A failed ASSERT in here ends this helper alone; the calling test carries on.
    auto [status, body] = httpsGet(server.port(), server.caFile(), "/social/token?user=" + user + "&name=" + user);
    ASSERT_EQ(status, 200) << body;
    Json linked = c.request({{"@class", ".FacebookConnectRequest"},
                             {"accessToken", Json::parse(body)["accessToken"]},
                             {"doNotLinkToCurrentPlayer", false}});
    // The identity must be attached to the guest's own account: a different id here would mean the
    // sign-in had moved to another one.
    ASSERT_EQ(linked["userId"], c.userId) << linked.dump();
}

TEST(BackendBoards, WorldCountryAndFriendsBoardsWithTheirOwnEntries) {
    std::filesystem::path dir = makeTempDir();
    std::map<std::string, std::string> ids;  // name -> user id
    {
        // This server lives just long enough to create the accounts. The scope stops it before the
        // database is edited directly, and a second server then starts on the same folder.
        ServerHarness server({}, dir);
        for (const char* name : {"Anna", "Bert", "Carl"}) {
            auto c = server.guest(std::string("UI_BOARD_") + name);
            ASSERT_FALSE(
                c->request({{"@class", ".ChangeUserDetailsRequest"}, {"displayName", name}}).contains("error"));
            ids[name] = c->userId;
            // Carl stays without a social identity, which the friends board check further down
            // relies on.
            if (std::string(name) != "Carl") linkSocial(server, *c, name);
        }
    }
    // Trophies and countries as matches and locations would have left them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "backend.db").c_str(), &db), SQLITE_OK);
    struct Standing {
        const char* name;
        int trophies;
        const char* country;
    };
    // World order is Anna 40, Bert 20, Carl 0. Bert is in DE, so Carl is third in the world but
    // second in FR, which shows that a country board counts its own ranks.
    for (const Standing& s : {Standing{"Anna", 40, "FR"}, Standing{"Bert", 20, "DE"}, Standing{"Carl", 0, "FR"}}) {
        sqlite3_stmt* st = nullptr;
        // The numbered parameters are reused: ?1 fills the trophies column and both JSON trophy
        // fields, ?2 the country column and its JSON copy. Column and JSON must agree, as an
        // account stores these values in both.
        sqlite3_prepare_v2(db,
                           "UPDATE accounts SET trophies = ?1, country = ?2, data = json_set(data, '$.trophies', ?1,"
                           " '$.maxTrophies', ?1, '$.country', ?2) WHERE user_id = ?3",
                           -1, &st, nullptr);
        sqlite3_bind_int(st, 1, s.trophies);
        sqlite3_bind_text(st, 2, s.country, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, ids[s.name].c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // Finalized on each pass, because sqlite3_close refuses to close a connection that still
        // has open statements.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    {
        ServerHarness server({}, dir);
        // The same device id as before leads back to the account made by the first server, now
        // with its edited standing.
        auto carl = server.guest("UI_BOARD_Carl");
        auto anna = server.guest("UI_BOARD_Anna");
        Json world = boardOf(*carl, "Trophies");
        EXPECT_EQ(world["leaderboardShortCode"], "Trophies");
        EXPECT_EQ(names(world), (std::vector<std::string>{"Anna", "Bert", "Carl"})) << world.dump();
        const Json& top = world["data"][0];
        EXPECT_EQ(top["rank"], 1);
        EXPECT_EQ(top["trophies"], 40);
        EXPECT_EQ(top["userId"], ids["Anna"]);
        EXPECT_TRUE(top["XP"].is_number());
        EXPECT_EQ(ownEntry(*carl, "Trophies")["rank"], 3);
        // An entry count of 1 cuts the list after the leader.
        EXPECT_EQ(names(boardOf(*carl, "Trophies", 1)), std::vector<std::string>{"Anna"});

        Json france = boardOf(*carl, "TrophiesPerCountry.country.FR");
        EXPECT_EQ(names(france), (std::vector<std::string>{"Anna", "Carl"}));
        EXPECT_EQ(ownEntry(*carl, "TrophiesPerCountry.country.FR")["rank"], 2);
        // Carl belongs to FR, so the DE board has no row for him and the helper yields null.
        EXPECT_TRUE(ownEntry(*carl, "TrophiesPerCountry.country.DE").is_null());

        // Friends come from the local social identity; without one there are none.
        EXPECT_TRUE(boardOf(*carl, "Trophies", 50, true)["data"].empty());
        // The friends board includes the asking player too: Anna sees herself and Bert, but not
        // the unlinked Carl.
        EXPECT_EQ(names(boardOf(*anna, "Trophies", 50, true)), (std::vector<std::string>{"Anna", "Bert"}));

        // An unknown board name and a country part holding SQL text must both be answered with an
        // error, not with an empty board.
        for (std::string bad : {std::string("Goals"), std::string("TrophiesPerCountry.country.' OR 1=1 --")}) {
            EXPECT_TRUE(boardOf(*carl, bad).contains("error")) << bad;
        }
    }
    std::filesystem::remove_all(dir);
}

// Sets an account's trophies and country in the database of a stopped server, as matches
// and locations would have left them.
void setStanding(const std::filesystem::path& dir, const std::string& userId, int trophies, const char* country) {
    // Call this with no server running on the folder, and start one afterwards to see the new
    // values.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "backend.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "UPDATE accounts SET trophies = ?1, country = ?2, data = json_set(data, '$.trophies', ?1,"
                       " '$.maxTrophies', ?1, '$.country', ?2) WHERE user_id = ?3",
                       -1, &st, nullptr);
    sqlite3_bind_int(st, 1, trophies);
    sqlite3_bind_text(st, 2, country, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, userId.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_DONE says that the UPDATE ran, not that it matched a row; an unknown user id passes
    // here as well.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

std::vector<int> ranks(const Json& board) {
    std::vector<int> out;
    for (const Json& row : board["data"]) out.push_back(row["rank"]);
    return out;
}

// The expected rank is one plus the number of accounts with more trophies, so a tie leaves a gap
// after it: 40, 20, 20, 0 gives 1, 2, 2, 4.
TEST(BackendBoards, EqualTrophiesShareARankAndRanksFollowEveryResult) {
    std::filesystem::path dir = makeTempDir();
    std::map<std::string, std::string> ids;  // name -> user id
    {
        ServerHarness server({}, dir);
        for (const char* name : {"Anna", "Bert", "Carl", "Dora"})
            ids[name] = server.guest(std::string("UI_RANK_") + name)->userId;
    }
    setStanding(dir, ids["Anna"], 40, "FR");
    setStanding(dir, ids["Bert"], 20, "FR");
    setStanding(dir, ids["Carl"], 20, "FR");
    setStanding(dir, ids["Dora"], 0, "DE");
    {
        ServerHarness server({}, dir);
        auto viewer = server.guest("UI_RANK_Anna");
        EXPECT_EQ(ranks(boardOf(*viewer, "Trophies")), (std::vector<int>{1, 2, 2, 4}));
        // Dora is in DE, so the gap and the fourth rank disappear.
        EXPECT_EQ(ranks(boardOf(*viewer, "TrophiesPerCountry.country.FR")), (std::vector<int>{1, 2, 2}));
        // The entries request answers for whoever is signed in, so each lookup signs in as the
        // named player on a connection of its own.
        auto rankOf = [&](const std::string& name, const std::string& board) {
            auto c = server.guest("UI_RANK_" + name);
            return ownEntry(*c, board)["rank"];
        };
        EXPECT_EQ(rankOf("Bert", "Trophies"), 2);
        EXPECT_EQ(rankOf("Carl", "Trophies"), 2);
        EXPECT_EQ(rankOf("Dora", "Trophies"), 4);
        EXPECT_EQ(rankOf("Carl", "TrophiesPerCountry.country.FR"), 2);

        // Dora beats Carl: 20 trophies for her, 10 fewer for him.
        {
            Pair p = matchUp(server, "UI_RANK_Dora", "UI_RANK_Carl");
            ASSERT_TRUE(startMatch(p).is_object());
            // Seats need not follow the order of the names given to matchUp, so Dora's seat is
            // looked up by device id before she is made the winner.
            int doraSeat = p.seat1->deviceId == "UI_RANK_Dora" ? 1 : 2;
            int round = playToDecision(p, doraSeat);
            // Both sides confirm the end in the deciding round, which closes the match before the
            // ranks are read again.
            exchange(p, round, "gameover", "gameover");
        }
        // Now Anna has 40, Bert and Dora 20, Carl 10. The rank list looks the same as before, so
        // the single lookups below are what prove that Dora and Carl changed places.
        EXPECT_EQ(ranks(boardOf(*viewer, "Trophies")), (std::vector<int>{1, 2, 2, 4}));
        EXPECT_EQ(rankOf("Dora", "Trophies"), 2);
        EXPECT_EQ(rankOf("Dora", "TrophiesPerCountry.country.DE"), 1);
        EXPECT_EQ(rankOf("Carl", "Trophies"), 4);
        // In FR, Anna with 40 and Bert with 20 are ahead of Carl's 10.
        EXPECT_EQ(rankOf("Carl", "TrophiesPerCountry.country.FR"), 3);
        EXPECT_EQ(rankOf("Bert", "Trophies"), 2);

        // A board named several times is answered once; more boards than the cap are refused.
        const std::string fr = "TrophiesPerCountry.country.FR";
        Json twice = viewer->request(
            {{"@class", ".LeaderboardsEntriesRequest"}, {"leaderboards", {"Trophies", fr, "Trophies", "Trophies"}}});
        // Four names were sent but two are distinct, hence two results.
        ASSERT_EQ(twice["results"].size(), 2u) << twice.dump();
        EXPECT_EQ(twice["results"]["Trophies"].size(), 1u);
        EXPECT_EQ(twice["results"][fr][0]["rank"], 1);
        // Nine copies of one board would merge into a single answer, yet they are refused: the cap
        // applies to the list as sent, before duplicates are dropped.
        Json many = viewer->request({{"@class", ".LeaderboardsEntriesRequest"},
                                     {"leaderboards", Json(std::vector<std::string>(9, "Trophies"))}});
        EXPECT_EQ(many["error"]["leaderboards"], "INVALID");
    }
    std::filesystem::remove_all(dir);
}

TEST(BackendBoards, AProfileShowsThePublicFieldsOnly) {
    ServerHarness server;
    auto owner = server.guest("UI_PRIVATEPLAYR");
    // Gives the account a social name, so that the search for it below has something to find if it
    // leaks.
    linkSocial(server, *owner, "secretfan");
    auto viewer = server.guest("UI_CURIOUS00001");
    Json answer = viewer->event("User_GetInfos", {{"uid", owner->userId}});
    const Json& profile = answer["scriptData"];
    ASSERT_TRUE(profile.is_object()) << answer.dump();
    std::set<std::string> keys;
    for (auto& [key, value] : profile.items()) keys.insert(key);
    // Compares the whole set, so a field newly added to the profile fails here until it is listed
    // on purpose.
    EXPECT_EQ(keys, (std::set<std::string>{"userId", "displayName", "levelXP", "trophies", "stats", "team"}));
    EXPECT_TRUE(profile["stats"].contains("maxTrophies") && profile["stats"].contains("victories"));
    ASSERT_EQ(profile["team"].size(), 3u);
    for (const Json& entry : profile["team"]) {
        for (auto& [code, piece] : entry.items()) {
            for (const char* key : {"Name", "Attributes", "Position", "Categ"}) EXPECT_TRUE(piece.contains(key)) << key;
        }
    }
    // Searches the text of the entire answer, which also catches a private value nested in a
    // permitted field or placed outside scriptData.
    std::string text = answer.dump();
    for (const std::string& secret : {owner->deviceId, std::string("secretfan"), std::string("currency1"),
                                      std::string("virtualGoods"), std::string("authToken")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(viewer->event("User_GetInfos", {{"uid", "nobody"}})["error"]["uid"], "UNKNOWN");
}

TEST(BackendBoards, MaintenanceAndUpdateSwitchesReachTheVersionGate) {
    struct Case {
        Json switches;
        const char* version;
    };
    const Case cases[] = {
        {Json::object(), "0.1"},
        {{{"maintenance", true}}, "0.0"},
        {{{"updateRequired", true}}, "9999.0"},
    };
    for (const Case& c : cases) {
        // The switches are handed over when the server is built, so each case needs a fresh one.
        ServerHarness server({}, {}, {{"switches", c.switches}});
        auto client = server.connect();
        Json signIn = client->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_VERSIONGATE1"}});
        // The version arrives in the sign-in reply itself: 0.1 with no switch set, 0.0 under
        // maintenance and 9999.0 when an update is required.
        EXPECT_EQ(signIn["scriptData"]["misc"]["version_server"], c.version) << c.switches.dump();
    }
}

TEST(BackendBoards, TheAuthTokenResumesTheSessionAfterAReconnection) {
    ServerHarness server;
    auto first = server.connect();
    Json signIn = first->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_RESUMER00001"}});
    std::string token = signIn["authToken"];
    std::string user = signIn["userId"];
    first->drop();
    // The server notices the drop a little later than the client. Waiting until nobody is online
    // makes sure the token is tried after the old session has ended.
    ASSERT_TRUE(eventually([&] { return server.stats().backend.onlineUsers == 0; }));
    TestClient again(server.port(), server.caFile(), "/ws/" + server.apiKey());
    ASSERT_TRUE(again.authenticate(server.secret(), token));
    // The user id comes with the authentication answer; no device sign-in was sent on this
    // connection.
    EXPECT_EQ(again.details()["userId"], user);
    // A sign-in elsewhere withdraws the token: it no longer opens the session.
    auto other = server.guest("UI_RESUMER00001");
    TestClient late(server.port(), server.caFile(), "/ws/" + server.apiKey());
    // authenticate succeeds even for a refused token, so the refusal has to be read from the
    // details.
    ASSERT_TRUE(late.authenticate(server.secret(), token));
    EXPECT_EQ(late.details()["error"]["authentication"], "NOTAUTHORIZED");
    TestClient forged(server.port(), server.caFile(), "/ws/" + server.apiKey());
    // The right secret does not help a made-up token: it gets the same answer as a withdrawn one.
    ASSERT_TRUE(forged.authenticate(server.secret(), "0123456789abcdef"));
    EXPECT_EQ(forged.details()["error"]["authentication"], "NOTAUTHORIZED");
}

}  // namespace
}  // namespace srvtest
