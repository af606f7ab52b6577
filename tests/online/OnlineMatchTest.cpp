// Matchmaking, pushed messages, the match exchanges, and the squad, shop, shirt and
// leaderboard calls, on a fake backend.
#include "OnlineTestKit.h"

#include "match/MatchOnline.h"
#include "online/Login.h"
#include "online/OnlineShell.h"
#include "online/OnlineStartup.h"
#include "online/Online_Good.h"

namespace onlinetest {
namespace {

// A session already connected and signed in as B5, with its two callback streams recorded
// separately: what startMatchmake reports goes to infos, what initMatch reports goes to match.
// Later tests rely on that split to tell where a notice went.
struct MatchRig : Rig {
    std::vector<std::string> infos;
    std::vector<std::string> match;  // "info" or "info|args"

    // The steps run in this order so that the session has its user before the match callback is
    // set. B5 is the id that seats and the player's own entries are compared with in these tests.
    MatchRig() {
        connect();
        signIn("B5");
        // The lambda keeps a pointer to this rig, so a MatchRig has to stay where it was built; a
        // copy would still record into the first one.
        online->initMatch([this](const std::string& info, const JsonPtr& args) {
            match.push_back(args ? info + "|" + args->dump() : info);
        });
    }
    void start() {
        online->startMatchmake([this](const std::string& text) { infos.push_back(text); });
    }
    // B5 is listed first whatever the opponent, so a seat that differs between two opponents
    // cannot come from the order of the participants.
    void found(const std::string& opponent, const std::string& matchId = "M1") {
        push({{"@class", ".MatchFoundMessage"},
              {"matchId", matchId},
              {"participants", {{{"id", "B5"}}, {{"id", opponent}}}}});
    }
    // Counts whole-text matches: each comparison adds 0 or 1, so a longer line that only contains
    // the text is not counted.
    int infoCount(const std::string& text) const {
        int n = 0;
        for (const auto& i : infos) n += i == text;
        return n;
    }
};

TEST(OnlineMatchmaking, RequestGroupAndErrors) {
    MatchRig rig;
    rig.start();
    Json mm = rig.last();
    EXPECT_EQ(mm["@class"], ".MatchmakingRequest");
    EXPECT_EQ(mm["matchShortCode"], "Match_STD");
    EXPECT_EQ(mm["matchGroup"], "0v2");
    EXPECT_EQ(mm["skill"], 7);
    EXPECT_EQ(rig.infos.front(), "createMatchmakingRequest 0v2");
    struct Case {
        Json error;
        std::string shellCall;
    };
    // A cancelled search leaves the shell alone, a lost sign-in opens the login, and an incomplete
    // team leads to the main menu. In all three cases the caller still receives the error as raw
    // JSON.
    for (const Case& c : {Case{{{"match", "CANCELLED"}}, ""}, Case{{{"authentication", "NOTAUTHORIZED"}}, "openLogin"},
                          Case{{{"team", "INCOMPLETE"}}, "goMainMenu"}}) {
        // The shell's record is emptied and a new search started for each error, so the count of 1
        // below belongs to this error alone and rig.last() is a request not yet answered.
        rig.shell->calls.clear();
        rig.start();
        rig.answerError(rig.last(), c.error);
        EXPECT_EQ(rig.infos.back(), "onMatchFoundError:" + c.error.dump());
        if (c.shellCall.empty()) {
            EXPECT_TRUE(rig.shell->calls.empty());
        } else {
            EXPECT_EQ(rig.shell->count(c.shellCall), 1);
        }
    }
    // The group depends on Global::vVersion: "2.0.3" gives "2v0", while the request above carried
    // "0v2". The version is a global and not part of the rig, so it is set to "nc" before the test
    // goes on.
    Global::vVersion = "2.0.3";
    EXPECT_EQ(Online::getMatchmakeGroup(), "2v0");
    Global::vVersion = "nc";
    // This message arrives without arguments, so the rig records the bare name with no "|" part.
    rig.push({{"@class", ".MatchNotFoundMessage"}});
    EXPECT_EQ(rig.match.back(), "MatchNotFound");
    // Stopping sends a request of its own with the action "cancel". When the backend refuses it,
    // the refusal goes to the search's callback and not to the match callback.
    rig.online->stopMatchmake();
    Json cancel = rig.last();
    EXPECT_EQ(cancel["action"], "cancel");
    rig.answerError(cancel, {{"match", "NOT_SEARCHING"}});
    EXPECT_EQ(rig.infos.back(), R"(onMatchCancelError:{"match":"NOT_SEARCHING"})");
}

TEST(OnlineMatchmaking, TheSeatFollowsTheIdOrderAndSeatOneCreatesTheGame) {
    struct Case {
        std::string opponent;
        int seat;
    };
    // The lower id takes seat 1: "B5" sorts before "C7", so the player gets seat 1, while "A1"
    // sorts before "B5" and leaves seat 2. The player's own id as opponent is not greater than
    // itself, so the seat is 2 and vOpponentId stays empty.
    for (const Case& c : {Case{"C7", 1}, Case{"A1", 2}, Case{"B5", 2}}) {
        SCOPED_TRACE(c.opponent);
        MatchRig rig;
        rig.start();
        rig.found(c.opponent);
        EXPECT_EQ(rig.match.back(), "MatchFound");
        EXPECT_EQ(rig.online->vSeat, c.seat);
        EXPECT_EQ(rig.online->vOpponentId, c.opponent == "B5" ? "" : c.opponent);
        EXPECT_EQ(rig.online->vMatchId, "M1");
        // Creation is delayed: nothing has gone out 150 ms after the match was found, and by 250
        // ms seat 1 has sent exactly one Game_Create. Seat 2 has sent none by then.
        rig.step(150);
        EXPECT_EQ(rig.countEvents("Game_Create"), 0);
        rig.step(100);
        EXPECT_EQ(rig.countEvents("Game_Create"), c.seat == 1 ? 1 : 0);
        // Seat 2 sent no creation request, so there is nothing to inspect or answer in its cases.
        if (c.seat != 1) continue;
        Json create = rig.lastEvent("Game_Create");
        EXPECT_EQ(create["Player1"], "B5");
        EXPECT_EQ(create["Player2"], c.opponent);
        EXPECT_EQ(create["Terrain"], "Foot2");
        EXPECT_EQ(create["MatchId"], "M1");
        // The failure comes inside an ordinary data answer, not as an error. The session has to
        // read "success" itself and then tell both listeners: the search hears the raw answer, the
        // match hears an onError line.
        rig.answerData(create, {{"success", false}});
        EXPECT_EQ(rig.infos.back(), R"(onGameCreated {"success":false})");
        EXPECT_EQ(rig.match.back(), "onError:Match creation failed");
    }
}

TEST(OnlineMatchmaking, TheOtherSideNoticeIsWithdrawnWhenItNoLongerApplies) {
    struct Case {
        const char* name;
        // Runs 3 s after the first match was found, while its notice is still pending.
        std::function<void(MatchRig&)> between;
        // How many timeout notices must have been reported by the end of the run, over both
        // matches where a second one was found.
        int notices;
    };
    std::vector<Case> cases = {
        {"nothing happens", [](MatchRig&) {}, 1},
        {"next match found", [](MatchRig& r) { r.found("A2", "M2"); }, 1},
        {"cancelled", [](MatchRig& r) { r.online->stopMatchmake(); }, 0},
        {"game started",
         [](MatchRig& r) {
             // The start of the game shows that the other side did create it, so the pending
             // notice has to be dropped.
             r.pushScript({{"ServerInfo", "onGameStart"}, {"Args", {{"x", 1}}}});
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRig rig;
        rig.start();
        // A1 sorts before B5, which gives the player seat 2: the side that waits for the other to
        // create the game, and so the one that can get this notice.
        rig.found("A1");
        rig.step(3000);
        c.between(rig);
        rig.step(2500);
        // Taken 5500 ms after the first match. Where a second match was found at 3000 ms, only
        // 2500 ms have passed for it, so a notice counted here would come from the first. The last
        // step brings the second match to 7500 ms, by when its own notice is due.
        int early = rig.infoCount("Error:TimeoutOtherToCreate");
        rig.step(5000);
        EXPECT_EQ(rig.infoCount("Error:TimeoutOtherToCreate"), c.notices);
        if (std::string(c.name) == "next match found") {
            EXPECT_EQ(early, 0) << "the first match's notice is gone";
        }
    }
}

TEST(OnlineMatchmaking, PushedScriptMessages) {
    MatchRig rig;
    // FatalError wins over the ServerInfo in the same message: the box opens and the match
    // callback hears nothing. The text is escaped for markup first, so "<b>" is shown as typed and
    // "&" becomes "&amp;".
    rig.pushScript({{"FatalError", "<b>bad</b> & gone"}, {"ServerInfo", "onOrders"}});
    EXPECT_EQ(rig.shell->calls.back(), "screenMessage:&lt;b&gt;bad&lt;/b&gt; &amp; gone");
    EXPECT_TRUE(rig.match.empty()) << "only the message box opens";
    // Closing the box does not go to the main menu at once. It first asks for the account details,
    // and the menu follows when that request has been answered.
    rig.shell->messageCloses.back()();
    rig.answer(rig.last(), accountDetails("B5"));
    EXPECT_EQ(rig.shell->calls.back(), "goMainMenu");

    rig.pushScript({{"ServerInfo", "onSeatChange"}, {"Args", {{"seat", 1}}}});
    rig.pushScript({{"ServerInfo", "onOpponentLeft"}, {"Args", nullptr}});
    rig.pushScript({{"chatMsg", 12}, {"senderId", "X"}});
    // Null arguments are treated like absent ones, which leaves "onOpponentLeft" bare. A chat
    // message has no ServerInfo, so it gets the name ChatMsg and the whole message is passed on as
    // its arguments.
    EXPECT_EQ(rig.match, (std::vector<std::string>{R"(onSeatChange|{"seat":1})", "onOpponentLeft",
                                                   R"(ChatMsg|{"chatMsg":12,"senderId":"X"})"}));
    // A match id is set by hand so that the next message has something to clear: OnConnected
    // forgets the match and stops the shell's server timeout.
    rig.online->vMatchId = "M1";
    rig.pushScript({{"OnConnected", true}});
    EXPECT_EQ(rig.online->vMatchId, "");
    EXPECT_EQ(rig.shell->calls.back(), "stopServerTimeout");

    // A finished injury ends locally and the current screen hears of it; unknown codes do nothing.
    auto piece = rig.online->vUser->getChar("PA_003");
    // The injury is set locally, so that isActive() can only turn true through the pushed
    // notification.
    piece->vStatus = "injury";
    rig.pushScript({{"FinishNotification", "Injury"}, {"Code", "PA_003"}});
    EXPECT_TRUE(piece->isActive());
    EXPECT_EQ(rig.shell->calls.back(), "notify:PA_003:Injury");
    // The shell's calls are compared by number because neither message may cause one. The message
    // with no known key still leaves a line in the trace.
    size_t before = rig.shell->calls.size();
    rig.pushScript({{"FinishNotification", "Injury"}, {"Code", "NOPE"}});
    rig.pushScript({{"something", "else"}});
    EXPECT_EQ(rig.shell->calls.size(), before);
    EXPECT_TRUE(rig.traced("*** unknown message ***"));
}

TEST(OnlineMatchmaking, TheMatchMessagesReachTheScreensDecoded) {
    MatchRig rig;
    std::vector<MatchEvent> got;
    // Naming the callback type picks the form of initMatch that delivers decoded MatchEvents
    // instead of a name with its JSON.
    rig.online->initMatch(Online::MatchEventCallback([&](const MatchEvent& e) { got.push_back(e); }));
    using Kind = MatchEvent::Kind;
    struct Row {
        Json message;
        Kind kind;
        // Checks only the fields that matter for this row's kind; the loop below checks the kind
        // itself and that exactly one event came.
        std::function<void(const MatchEvent&)> check;
    };
    const Json team = {{"shirt", "SA_001"}};
    const Row rows[] = {
        {{{"ServerInfo", "onSeatChange"}, {"Args", {{"seat", "2"}}}},
         Kind::SeatChange,
         [](const MatchEvent& e) { EXPECT_EQ(e.seat, 2) << "a seat sent as text"; }},
        {{{"ServerInfo", "onOrders"}, {"Args", {{"orders", "goal:1"}}}},
         Kind::Orders,
         [](const MatchEvent& e) { EXPECT_EQ(e.text, "goal:1"); }},
        // Arguments of the wrong type or none at all are read as empty, never a crash.
        {{{"ServerInfo", "onOrders"}, {"Args", {{"orders", 12}}}},
         Kind::Orders,
         [](const MatchEvent& e) { EXPECT_EQ(e.text, ""); }},
        {{{"ServerInfo", "onFatalError"}}, Kind::FatalError, [](const MatchEvent& e) { EXPECT_EQ(e.text, ""); }},
        {{{"ServerInfo", "onGameStart"},
          {"Args",
           {{"gameId", "G1"}, {"team1", team}, {"name1", "Ann"}, {"name2", 7}, {"hitpoints", {{"HP_Start", 3}}}}}},
         Kind::GameStart,
         [&](const MatchEvent& e) {
             EXPECT_EQ(e.game.gameId, "G1");
             // The teams are handed on as JSON text, so team1 is parsed again before the
             // comparison. What is missing or of the wrong type gets a default: no team2 gives
             // "{}", the number 7 as name2 gives an empty name, and no sudden death field gives
             // false.
             EXPECT_EQ(Json::parse(e.game.team1), team);
             EXPECT_EQ(e.game.team2, "{}");
             EXPECT_EQ(e.game.name1, "Ann");
             EXPECT_EQ(e.game.name2, "");
             EXPECT_FALSE(e.game.suddenDeath);
             ASSERT_TRUE(e.game.hitPoints);
             EXPECT_EQ((*e.game.hitPoints)["HP_Start"], 3);
         }},
        {{{"chatMsg", "5"}, {"senderId", "X"}},
         Kind::Chat,
         [](const MatchEvent& e) {
             EXPECT_EQ(e.sender, "X");
             // The line number was sent as the text "5" and arrives as the number 5, just as the
             // seat sent as text does.
             EXPECT_EQ(e.chatLine, 5);
         }},
        {{{"ServerInfo", "Success"}}, Kind::Unknown, [](const MatchEvent& e) { EXPECT_EQ(e.name, "Success"); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.message.dump());
        got.clear();
        rig.pushScript(r.message);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, r.kind);
        r.check(got[0]);
    }
    // The session's own notices: the search's outcome and a creation that failed.
    got.clear();
    rig.start();
    rig.found("C7");
    rig.push({{"@class", ".MatchNotFoundMessage"}});
    // Starting the search adds no event of its own, and no time passes after the match is found,
    // so the delayed Game_Create cannot add another. Exactly the two outcomes remain.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].kind, Kind::MatchFound);
    EXPECT_EQ(got[1].kind, Kind::MatchNotFound);
    // The failed creation is decoded directly, without arguments, because its whole content is in
    // the name, reason included.
    EXPECT_EQ(MatchEvent::decode("onError:Match creation failed", nullptr).kind, Kind::CreationFailed);
}

TEST(OnlineExchanges, ReadyOrdersAndTheirNumbers) {
    MatchRig rig;
    rig.start();
    rig.found("C7");
    ASSERT_TRUE(rig.online->sendReady());
    Json ready = rig.lastEvent("Game_PlayerReady");
    ASSERT_TRUE(ready["TeamDesc"].is_object()) << "an object, not a text";
    // The description is built from the signed-in account's squad, with the character at position
    // 1 under "player1".
    EXPECT_EQ(ready["TeamDesc"]["player1"]["code"], "PA_001");
    EXPECT_EQ(ready["TeamDesc"]["boosters"], Json::array({"BA"}));
    EXPECT_EQ(ready["MatchId"], "M1");
    EXPECT_EQ(ready["SuddendeathVersion"], 0);
    // Three rounds go out without waiting for answers. The request checked below is the newest,
    // and vSendOrderSaveRound keeps the round sent last.
    for (int round = 1; round <= 3; ++round) rig.online->sendOrders(round, "orders" + std::to_string(round));
    Json orders = rig.lastEvent("Game_Orders");
    EXPECT_EQ(orders["Round"], 3);
    EXPECT_TRUE(orders["Round"].is_number_integer()) << "the exchange number travels as an integer";
    EXPECT_TRUE(ready["SuddendeathVersion"].is_number_integer());
    EXPECT_EQ(orders["Orders"], "orders3");
    EXPECT_EQ(rig.online->vSendOrderSaveRound, 3);
    rig.answerError(orders, {{"Orders", "unexpected exchange number"}});
    // The error is itself JSON placed inside a JSON string, hence the escaped quotes. Answers to
    // orders and to the ready message reach the screen only as Trace entries.
    EXPECT_EQ(rig.match.back(), R"(Trace|{"trace":"onSendOrders Error={\"Orders\":\"unexpected exchange number\"}"})");
    rig.answerData(rig.lastEvent("Game_PlayerReady"), Json::object());
    EXPECT_EQ(rig.match.back(), R"(Trace|{"trace":"onSendReady data:{}"})");

    rig.online->forceDisconnect();
    // Both totals are taken after the disconnect, so that whatever the disconnect itself sends or
    // traces is not held against the late orders.
    size_t sent = rig.requests().size();
    size_t traces = rig.match.size();
    rig.online->sendOrders(4, "late");
    EXPECT_EQ(rig.requests().size(), sent) << "no orders after the session ended";
    EXPECT_EQ(rig.match.size(), traces);
}

// The backend's budget refuses an exchange ("TOO_FAST", or "BUSY" when its storage was busy):
// nothing was done, so the same exchange goes out again, with its own number, after a pause
// that doubles; other refusals are final, and nothing is sent again for a match that ended.
TEST(OnlineExchanges, ExchangesRefusedForTheBudgetGoOutAgainWithTheirNumbers) {
    MatchRig rig;
    rig.start();
    rig.found("C7");
    ASSERT_TRUE(rig.online->sendReady());
    rig.online->sendOrders(4, "orders4");
    auto count = [&](const char* key) { return rig.countEvents(key); };
    // The ready message is refused first and the orders second, so the last trace is the one about
    // the orders.
    rig.answerError(rig.lastEvent("Game_PlayerReady"), {{"request", "TOO_FAST"}});
    rig.answerError(rig.lastEvent("Game_Orders"), {{"request", "TOO_FAST"}});
    EXPECT_EQ(rig.match.back(),
              R"(Trace|{"trace":"onSendOrders Error={\"request\":\"TOO_FAST\"} sent again in 0.25 s"})");
    // The first pause is 0.25 s: at 200 ms only the two original requests exist, and at 300 ms
    // each has gone out a second time.
    rig.step(200);
    EXPECT_EQ(count("Game_PlayerReady") + count("Game_Orders"), 2) << "not before the pause";
    rig.step(100);
    ASSERT_EQ(count("Game_PlayerReady"), 2);
    ASSERT_EQ(count("Game_Orders"), 2);
    // The repeat must match the refused request in round, text and match id. Since the refused
    // exchange was not carried out, a new number would leave a gap, and the backend rejects
    // numbers it does not expect.
    Json again = rig.lastEvent("Game_Orders");
    EXPECT_EQ(again["Round"], 4);
    EXPECT_EQ(again["Orders"], "orders4");
    EXPECT_EQ(again["MatchId"], "M1");
    EXPECT_TRUE(rig.lastEvent("Game_PlayerReady")["TeamDesc"].is_object());
    // A proper answer ends the ready message's retries, which is why its count is still 2 at the
    // later check.
    rig.answerData(rig.lastEvent("Game_PlayerReady"), Json::object());
    // Busy storage: the second pause is twice as long.
    rig.answerError(again, {{"server", "BUSY"}});
    // The pause is now 0.5 s: nothing new at 450 ms, the third copy by 550 ms. The doubling
    // carries on although the first refusal was TOO_FAST and this one is BUSY.
    rig.step(450);
    EXPECT_EQ(count("Game_Orders"), 2);
    rig.step(100);
    ASSERT_EQ(count("Game_Orders"), 3);
    // A refusal of the exchange itself is final: traced, not sent again.
    rig.answerError(rig.lastEvent("Game_Orders"), {{"Orders", "unexpected exchange number"}});
    // A third pause would last 1 s if the doubling went on, so 10 s without another copy shows
    // that no retry was planned.
    rig.step(10000);
    EXPECT_EQ(count("Game_Orders"), 3);
    EXPECT_EQ(count("Game_PlayerReady"), 2);

    // The forfeit and a booster are sent again too; a refusal whose match has ended is not.
    std::vector<std::string> rewards;
    rig.online->forfeitMatch([&](const JsonPtr& r) { rewards.push_back(r ? r->dump() : "null"); });
    rig.answerError(rig.lastEvent("Game_Forfeit"), {{"request", "TOO_FAST"}});
    std::vector<bool> boosters;
    rig.online->consumeBooster([&](bool ok) { boosters.push_back(ok); }, "BA");
    rig.answerError(rig.lastEvent("Game_UseBooster"), {{"server", "BUSY"}});
    // Each request has its own pause: 300 ms is enough for the forfeit and the booster, although
    // the orders had already reached 0.5 s.
    rig.step(300);
    EXPECT_EQ(count("Game_Forfeit"), 2);
    EXPECT_EQ(count("Game_UseBooster"), 2);
    EXPECT_TRUE(rewards.empty() && boosters.empty()) << "the callers wait for the answer that counts";
    rig.answerData(rig.lastEvent("Game_Forfeit"), {{"winnerId", "C7"}});
    EXPECT_EQ(rewards, std::vector<std::string>{R"({"winnerId":"C7"})"});
    // This is the fourth Game_Orders: round 4 went out three times, and round 5 goes out once. Its
    // retry is pending when the session is ended, so the count has to stay at 4.
    rig.online->sendOrders(5, "orders5");
    rig.answerError(rig.lastEvent("Game_Orders"), {{"request", "TOO_FAST"}});
    rig.online->forceDisconnect();
    rig.step(10000);
    EXPECT_EQ(count("Game_Orders"), 4) << "the match ended: nothing goes out again";
}

// A refused rewards request tells its caller (null), and a later answer with the rewards
// still reaches it once.
TEST(OnlineExchanges, RefusedRewardsAreToldAndALaterAnswerStillCounts) {
    MatchRig rig;
    rig.start();
    rig.found("C7");
    auto screen = std::make_shared<int>(0);
    std::vector<std::string> rewards;
    // Both requests below pass this same callback with the same owner, like one screen that asks
    // twice.
    auto onRewards = OnlineCallback<void(const JsonPtr&)>(
        rt::Owner(screen), [&](const JsonPtr& r) { rewards.push_back(r ? r->dump() : "null"); });
    rig.online->getRewards(onRewards);
    Json first = rig.lastEvent("Game_GetRewards");
    rig.online->getRewards(onRewards);
    // Only the first of two open requests is refused. The caller hears null at once, and the
    // second request stays open and can still deliver the rewards.
    rig.answerError(first, {{"request", "TOO_FAST"}});
    rig.step(2000);
    // The two requests are the two made by this test. Unlike orders or a forfeit, a refused
    // rewards request is not repeated after a pause, so asking again is left to the caller.
    EXPECT_EQ(rig.countEvents("Game_GetRewards"), 2) << "the rewards are not asked again by the session";
    rig.answerData(rig.lastEvent("Game_GetRewards"), {{"winnerId", "B5"}});
    EXPECT_EQ(rewards, (std::vector<std::string>{"null", R"({"winnerId":"B5"})"}));
}

TEST(OnlineExchanges, AnIncompleteTeamIsNeverSentAsAnEmptyDescription) {
    MatchRig rig;
    // Position 0 means not placed in the team, so clearing position 2 leaves a gap. sendReady then
    // returns false and sends nothing; the only sign for the screen is the trace line.
    rig.online->vUser->getCharAtPosition(2)->vPosition = 0;
    EXPECT_FALSE(rig.online->sendReady());
    EXPECT_EQ(rig.countEvents("Game_PlayerReady"), 0);
    EXPECT_EQ(rig.match.back(), R"(Trace|{"trace":"onSendReady Error=team incomplete"})");
}

TEST(OnlineExchanges, RewardsForfeitBoosterAndChat) {
    MatchRig rig;
    auto screen = std::make_shared<int>(0);
    std::vector<std::string> rewards;
    auto onRewards = OnlineCallback<void(const JsonPtr&)>(
        rt::Owner(screen), [&](const JsonPtr& r) { rewards.push_back(r ? r->dump() : "null"); });
    rig.online->forfeitMatch(onRewards);
    EXPECT_EQ(rig.countEvents("Game_Forfeit"), 0) << "no match was ever found";

    rig.online->sendChatMessage("12");
    Json chat = rig.lastEvent("Game_Chat");
    EXPECT_EQ(chat["opponentId"], "B5") << "without an opponent the chat goes to the player";
    EXPECT_EQ(chat["MatchId"], "");
    // The fallback is also stored: vOpponentId now holds the player's own id, until the match
    // found below replaces it with C7.
    EXPECT_EQ(rig.online->vOpponentId, "B5");

    rig.start();
    rig.found("C7");
    // Two requests are open for the same caller, and whichever brings the rewards first settles
    // both.
    rig.online->getRewards(onRewards);
    rig.online->forfeitMatch(onRewards);
    Json get = rig.lastEvent("Game_GetRewards");
    Json forfeit = rig.lastEvent("Game_Forfeit");
    // ALREADY_FINISHED carries no rewards, so it is traced and the caller is left waiting. The
    // answer to Game_GetRewards then serves it.
    rig.answerData(forfeit, {{"warning", "ALREADY_FINISHED"}});
    EXPECT_TRUE(rewards.empty());
    EXPECT_TRUE(rig.traced("Forfeit already done"));
    rig.answerData(get, {{"winnerId", "B5"}});
    rig.answerData(forfeit, {{"winnerId", "B5"}});  // a late second answer
    EXPECT_EQ(rewards, std::vector<std::string>{R"({"winnerId":"B5"})"}) << "one caller, one answer";

    std::vector<bool> boosters;
    rig.online->consumeBooster([&](bool ok) { boosters.push_back(ok); }, "BA");
    Json use = rig.lastEvent("Game_UseBooster");
    EXPECT_EQ(use["vgCode"], "BA");
    EXPECT_EQ(use["MatchId"], "M1");
    // The backend's new balance is written into the account's cards: BA drops to 0 but keeps its
    // entry, since at() below would throw for a missing one. The second use is refused, which
    // tells the caller false and leaves the count alone.
    rig.answerData(use, {{"RemainingVG", {{"Card", "BA"}, {"NewBalance", 0}}}});
    rig.online->consumeBooster([&](bool ok) { boosters.push_back(ok); }, "BA");
    rig.answerError(rig.lastEvent("Game_UseBooster"), {{"vgCode", "NOT_HELD"}});
    EXPECT_EQ(boosters, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.online->vUser->vCards->at("BA"), 0);
}

struct CallCase {
    const char* name;
    // Makes the call and adds its outcome as text, so that callbacks with different signatures can
    // be compared in one loop.
    std::function<void(Online&, std::vector<std::string>&)> call;
    const char* eventKey;
    // Only the keys named here are compared; the request may carry others.
    Json attributes;
    bool reloads;  // the account is reloaded before the caller hears
};

TEST(OnlineSquadCalls, EveryEventWithItsAnswerAndItsRefusal) {
    // Turns a null pointer into the text "null", so an answer without data can be told from one
    // that never came.
    auto text = [](const JsonPtr& p) { return p ? p->dump() : std::string("null"); };
    std::vector<CallCase> cases = {
        {"recruit",
         [](Online& o, auto& got) { o.recruitChar([&](bool ok) { got.push_back(ok ? "ok" : "no"); }, "PX"); },
         "Char_Recruit",
         {{"cCode", "PX"}},
         true},
        {"train",
         [](Online& o, auto& got) {
             o.startUpgrade([&](bool ok) { got.push_back(ok ? "ok" : "no"); }, "PA_001", "Force");
         },
         "Char_UpgradeAttribute",
         {{"cCode", "PA_001"}, {"cAttribute", "Force"}},
         true},
        {"buy shirt",
         [](Online& o, auto& got) { o.buyShirt([&](bool ok) { got.push_back(ok ? "ok" : "no"); }, "SB_2"); },
         "Shirt_Buy",
         {{"sCode", "SB_2"}},
         true},
        {"wear shirt",
         [](Online& o, auto& got) { o.selectShirt([&](bool ok) { got.push_back(ok ? "ok" : "no"); }, "SB_2"); },
         "Shirt_Use",
         {{"sCode", "SB_2"}},
         true},
        {"developer update",
         [](Online& o, auto& got) { o.tempUpdate([&](bool ok) { got.push_back(ok ? "ok" : "no"); }, "money", 50); },
         "Temp_Update",
         {{"todo", "money"}, {"value", 50}, {"cCode", ""}, {"cAttribute", ""}},
         true},
        {"speed up",
         [text](Online& o, auto& got) {
             o.doSpeedUp([&, text](bool ok, const JsonPtr& d) { got.push_back((ok ? "ok" : "no") + text(d)); },
                         *o.vUser->getChar("PA_003"));
         },
         "Char_SpeedUpJob",
         {{"cCode", "PA_003"}},
         false},
        {"finish",
         [text](Online& o, auto& got) {
             o.doFinishJob([&, text](const JsonPtr& d) { got.push_back(text(d)); }, *o.vUser->getChar("PA_003"));
         },
         "Char_FinishJob",
         {{"cCode", "PA_003"}},
         false},
        {"shirt list",
         [text](Online& o, auto& got) { o.getShirtList([&, text](const JsonPtr& d) { got.push_back(text(d)); }); },
         "Shirt_GetList", Json::object(), false},
        {"buy good",
         [text](Online& o, auto& got) {
             o.buyVirtualGood([&, text](bool ok, const JsonPtr& d) { got.push_back((ok ? "ok" : "no") + text(d)); },
                              "PK1");
         },
         "Shop_Buy",
         {{"vgCode", "PK1"}},
         false},
        {"profile",
         [text](Online& o, auto& got) { o.loadProfile([&, text](const JsonPtr& d) { got.push_back(text(d)); }, "U7"); },
         "User_GetInfos",
         {{"uid", "U7"}},
         false},
        {"free card",
         [text](Online& o, auto& got) {
             o.getRegCard([&, text](bool ok, const JsonPtr& d) { got.push_back((ok ? "ok" : "no") + text(d)); });
         },
         "Shop_GetRegCard", Json::object(), false},
    };
    // Each call runs once accepted and once refused, on a new rig each time, so no balance, status
    // or open request carries over to the next case.
    for (bool refused : {false, true}) {
        for (const CallCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (refused ? " refused" : ""));
            Rig rig;
            rig.connect();
            rig.signIn("U1");
            std::vector<std::string> got;
            c.call(*rig.online, got);
            // Looked up by event key; it is null when the call sent nothing, and the test stops
            // there instead of answering a request that does not exist.
            Json request = rig.lastEvent(c.eventKey);
            ASSERT_FALSE(request.is_null());
            for (auto it = c.attributes.begin(); it != c.attributes.end(); ++it)
                EXPECT_EQ(request[it.key()], it.value());
            if (refused) rig.answerError(request, {{"message", "refused"}});
            else rig.answerData(request, {{"d", 1}});
            // These calls load the account again after a refusal as well as after a success. The
            // caller hears the original outcome, but only once the new details are in.
            if (c.reloads) {
                EXPECT_TRUE(got.empty()) << "the caller hears after the reload";
                Json d = accountDetails("U1");
                // A balance chosen for this answer, to show that the reloaded details really
                // reached the user.
                d["currency1"] = 7;
                rig.answer(rig.last(), d);
                EXPECT_EQ(rig.online->vUser->vHardCurrency, 7);
                EXPECT_EQ(got, std::vector<std::string>{refused ? "no" : "ok"});
                continue;
            }
            ASSERT_EQ(got.size(), 1u);
            // A refusal carries no data: callbacks that take only JSON get null, and those with a
            // flag get "no" followed by null.
            if (refused) {
                EXPECT_TRUE(got[0] == "null" || got[0] == "nonull") << got[0];
            }
            // Accepted calls either pass the answer on, with or without a flag, or report success
            // with no data, which gives "oknull".
            if (!refused) {
                EXPECT_TRUE(got[0] == R"({"d":1})" || got[0] == R"(ok{"d":1})" || got[0] == "oknull") << got[0];
            }
        }
    }
}

TEST(OnlineSquadCalls, ListsAreBuiltAndSorted) {
    Rig rig;
    rig.connect();
    rig.signIn();
    Json shop;
    rig.online->getShopVirtualGoods([&](const Json& items) { shop = items; });
    rig.answerData(rig.lastEvent("Shop_GetVG"),
                   {{"Cards",
                     {{{"_id", "C50"}, {"Price", 50}, {"Time", 60}},
                      {{"_id", "C20"}, {"Price", 20}, {"Time", 60}},
                      {{"_id", "C5"}, {"Price", 5}, {"Time", 0}}}},
                    {"Packs", {{{"_id", "P9"}, {"Price", 9}, {"Nb", 3}}, {{"_id", "P1"}, {"Price", 1}, {"Nb", 5}}}}});
    std::vector<std::string> order;
    for (const auto& item : shop) order.push_back(item["code"]);
    // Cards with a time come first, by price: C20, then C50. Everything else follows in one run by
    // price, packs and untimed cards mixed: P1 at 1, C5 at 5, P9 at 9.
    EXPECT_EQ(order, (std::vector<std::string>{"C20", "C50", "P1", "C5", "P9"}));
    // A single card counts as 1 although the backend sends no number for it; a pack takes its
    // "Nb", here 5 for P1.
    EXPECT_EQ(shop[0]["nb"], 1);
    EXPECT_EQ(shop[2]["nb"], 5);
    EXPECT_EQ(shop[2]["type"], "Pack");

    std::vector<std::string> recruits;
    rig.online->getCharsAvailable([&](const JsonPtr& categ, const std::vector<Online_Good>& goods) {
        recruits.push_back(categ->dump());
        for (const auto& g : goods) recruits.push_back(g.vShortCode);
    });
    rig.answerData(rig.lastEvent("Char_GetList"), {{"categ", "A"},
                                                   {"chars",
                                                    {{{"Code", "Z"}, {"Categ", "B"}, {"Price", 1}, {"Name", "a"}},
                                                     {{"Code", "Y"}, {"Categ", "A"}, {"Price", 2}, {"Name", "a"}},
                                                     {{"Code", "X"}, {"Categ", "A"}, {"Price", 2}, {"Name", "Ab"}},
                                                     {{"Code", "W"}, {"Categ", "A"}, {"Price", 1}, {"Name", "z"}}}}});
    // The category comes first: Z costs only 1 but is last, being in B. Price is next, so W leads
    // despite its name "z". X and Y cost the same, and X goes first, as byte order puts the
    // capital in "Ab" before "a".
    EXPECT_EQ(recruits, (std::vector<std::string>{R"("A")", "W", "X", "Y", "Z"}));

    JsonPtr card;
    rig.online->getRegCard([&](bool, const JsonPtr& c) { card = c; });
    rig.answerData(rig.lastEvent("Shop_GetRegCard"), {{"GivenCard", "AF"}, {"NextRegCardTime", 1499}});
    EXPECT_EQ(card->get<std::string>(), "AF");
    // The time arrives as 1499 and is kept as 1: a thousandth of it, without the fraction.
    EXPECT_EQ(rig.online->vUser->vNextRegCardTime, 1);

    bool bought = false;
    rig.online->buyVirtualGood([&](bool ok, const JsonPtr&) { bought = ok; }, "PK");
    rig.answerData(rig.lastEvent("Shop_Buy"), {{"NewBalance", 3}, {"BoughtCards", {"AF"}}});
    EXPECT_TRUE(bought);
    // The balance in the answer replaces the user's hard currency directly; no reload of the
    // account is needed here.
    EXPECT_EQ(rig.online->vUser->vHardCurrency, 3);

    // A swap: the positions change once the backend has swapped them.
    auto a = rig.online->vUser->getChar("PA_001");
    auto b = rig.online->vUser->getChar("PA_004");
    std::vector<bool> swaps;
    rig.online->swapPosition([&](bool ok) { swaps.push_back(ok); }, *a, *b);
    EXPECT_EQ(a->vPosition, 1) << "nothing moves before the answer";
    EXPECT_EQ(b->vPosition, 0);
    Json swap = rig.lastEvent("Char_SwapPos");
    EXPECT_EQ(swap["cCode1"], "PA_001");
    EXPECT_EQ(swap["cCode2"], "PA_004");
    rig.answerData(swap, Json::object());
    EXPECT_EQ(swaps, std::vector<bool>{true});
    EXPECT_EQ(rig.online->vUser->getChar("PA_001")->vPosition, 0);
    EXPECT_EQ(rig.online->vUser->getChar("PA_004")->vPosition, 1);
    // Refused: the account is read back from the backend, and the caller hears it.
    rig.online->swapPosition([&](bool ok) { swaps.push_back(ok); }, *rig.online->vUser->getChar("PA_001"),
                             *rig.online->vUser->getChar("PA_002"));
    rig.answerError(rig.lastEvent("Char_SwapPos"), {{"cCode1", "UNKNOWN"}});
    EXPECT_EQ(swaps.size(), 1u) << "not before the account is loaded again";
    Json details = rig.last();
    ASSERT_EQ(details.value("@class", ""), ".AccountDetailsRequest");
    rig.answer(details, accountDetails("U1"));
    EXPECT_EQ(swaps, (std::vector<bool>{true, false}));
    // The first swap had left PA_001 at position 0 locally. The reloaded account puts it back at
    // 1, so the position was read from the answer and not just left as it was.
    EXPECT_EQ(rig.online->vUser->getChar("PA_001")->vPosition, 1) << "the backend's positions";
    EXPECT_EQ(rig.online->vUser->getChar("PA_002")->vPosition, 2);
}

TEST(OnlineLeaderboards, RequestsPerTab) {
    struct Case {
        const char* tab;
        const char* requestClass;
        const char* boardCode;
        const char* ownCode;
    };
    for (Case c :
         {Case{"general", ".LeaderboardDataRequest", "Trophies", "Trophies"},
          Case{"local", ".LeaderboardDataRequest", "TrophiesPerCountry.country.FR", "TrophiesPerCountry.country.FR"},
          Case{"friends", ".SocialLeaderboardDataRequest", "Trophies", "Trophies"}}) {
        SCOPED_TRACE(c.tab);
        Rig rig;
        rig.connect();
        rig.signIn();
        std::vector<std::string> got;
        auto cb = [&](const std::string& kind, const Online::LeaderBoardRows& rows, const JsonPtr& own) {
            got.push_back(kind + ":" + std::to_string(rows.size()) + ":" + (own ? own->dump() : "null"));
        };
        std::string tab = c.tab;
        // The friends tab is tried twice. Without a social sign-in the caller gets "NoFacebook" at
        // once with no rows, and the request count stays at the two from before the call. With the
        // token saved, the same call goes to the backend.
        if (tab == "friends") {
            rig.online->getLeaderBoardFriends(cb);
            EXPECT_EQ(got, std::vector<std::string>{"NoFacebook:0:null"});
            EXPECT_EQ(rig.requests().size(), 2u) << "nothing sent without a social sign-in";
            got.clear();
            Login::saveSOFacebook("tok");
            rig.online->getLeaderBoardFriends(cb);
        } else if (tab == "local") {
            rig.online->getLeaderBoardLocal(cb);
        } else {
            rig.online->getLeaderBoardGeneral(cb);
        }
        // A tab takes two requests in turn: the board, then the player's own entry, which is asked
        // for only after the board is settled. The caller hears once, when both are done.
        Json board = rig.last();
        EXPECT_EQ(board["@class"], c.requestClass);
        EXPECT_EQ(board["entryCount"], 50);
        EXPECT_EQ(board["leaderboardShortCode"], c.boardCode);
        rig.answer(board, {{"@class", ".LeaderboardDataResponse"},
                           {"data", {{{"rank", 1}, {"userName", "a"}}, {{"rank", 2}, {"userName", "b"}}}}});
        Json own = rig.last();
        EXPECT_EQ(own["@class"], ".LeaderboardsEntriesRequest");
        EXPECT_EQ(own["leaderboards"], Json::array({c.ownCode}));
        // The own entry comes as a list under the board's code, and its first element is what the
        // caller receives, here rank 9.
        rig.answer(own, {{"@class", ".LeaderboardsEntriesResponse"}, {c.ownCode, {{{"rank", 9}}}}});
        EXPECT_EQ(got, std::vector<std::string>{R"(Data:2:{"rank":9})"});
    }
    // A failed board still asks for the own entry; no own entry answers null.
    Rig rig;
    rig.connect();
    rig.signIn();
    std::vector<std::string> got;
    rig.online->getLeaderBoardGeneral(
        [&](const std::string& kind, const Online::LeaderBoardRows& rows, const JsonPtr& own) {
            got.push_back(kind + ":" + std::to_string(rows.size()) + ":" + (own ? own->dump() : "null"));
        });
    // The board request is left unanswered for 5.1 s, until the session gives up on it. The last
    // request is then the one for the own entry; its answer has nothing under the board's code, so
    // the caller gets "Data" with no rows and null.
    rig.step(5100);
    rig.answer(rig.last(), {{"@class", ".LeaderboardsEntriesResponse"}});
    EXPECT_EQ(got, std::vector<std::string>{"Data:0:null"});
}

// The match's HUD reaches the session only through the link bound at start-up: with a session
// its chat lines and card counts are the session's, without one it gets nothing and stays local.
TEST(OnlineExchanges, TheMatchReachesTheSessionThroughItsLink) {
    MatchRig rig;
    OnlineStartup::bind();
    // The link is already bound here, yet current() has to be null because there is no session
    // behind it. Setting the session again is enough to make it available, with no second bind.
    Global::vServer.reset();
    EXPECT_EQ(match::MatchOnline::current(), nullptr);
    Global::vServer = rig.online;
    match::MatchOnline* link = match::MatchOnline::current();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->userId(), "B5");
    link->sendChatMessage("7");
    EXPECT_EQ(rig.lastEvent("Game_Chat")["msgCode"], "7");
    // These are globals that outlive the rig, so they are cleared by hand; otherwise a later test
    // would start with this test's session, factory or link still in place.
    Global::vServer.reset();
    OnlineShell::bind(nullptr);
    Global::vServerFactory = nullptr;
    Global::vServerLink = nullptr;
    match::MatchOnline::vLink = nullptr;
}

}  // namespace
}  // namespace onlinetest
