// The session gateway, sign-in, the version gate and account loading, on a fake backend.
#include "OnlineTestKit.h"

#include <set>

#include "online/Login.h"
#include "online/Online_Ping.h"

namespace onlinetest {
namespace {

// Fails the current connection attempt before its handshake.
void failAttempt(Rig& rig) { rig.socket().serverClose(); }

// init makes the first attempt, and each failure up to the fourth leads to another. With four
// failures the fifth socket gets its handshake and the session connects. With five nothing is left
// to try, and the shell is told.
TEST(OnlineConnection, RetriesFourTimesHalfASecondApartThenAsksThePlayer) {
    struct Case {
        int failures;
        bool connected;
        int cantConnect;
    };
    for (Case c : {Case{4, true, 0}, Case{5, false, 1}}) {
        Rig rig;
        rig.init();
        for (int i = 0; i < c.failures; ++i) {
            // Counted before the failure, so that a retry made at once, without the delay, would
            // show up in the check after 480 ms.
            size_t before = rig.sockets->sockets.size();
            failAttempt(rig);
            if (i < 4) {
                // 480 ms and then 40 ms more put the two checks on either side of the 500 ms
                // delay.
                rig.step(480);
                EXPECT_EQ(rig.sockets->sockets.size(), before) << "a retry waits half a second";
                rig.step(40);
                EXPECT_EQ(rig.sockets->sockets.size(), before + 1) << "retry " << i + 1;
            }
        }
        if (c.connected) rig.handshake();
        // Long enough for several more retries, had the limit not been kept.
        rig.step(2000);
        EXPECT_EQ(rig.sockets->sockets.size(), 5u) << "one attempt and four retries at most";
        // A failure to connect is not passed on as a false answer: the connect callback stays
        // silent and only the shell hears of it.
        EXPECT_EQ(rig.connects, c.connected ? std::vector<bool>{true} : std::vector<bool>{});
        EXPECT_EQ(rig.shell->count("onCantConnect"), c.cantConnect);
        // A successful connection sets the failure count back to 0, so a later loss starts with
        // all its retries.
        EXPECT_EQ(rig.online->vAvailabilityFailed, c.connected ? 0 : 5);
        EXPECT_EQ(rig.online->isConnected, c.connected);
    }
}

TEST(OnlineConnection, SessionEndsOnceOnLossAndOnTermination) {
    Rig rig;
    rig.connect();
    rig.handshake();  // available again while connected: only traced
    EXPECT_EQ(rig.connects, std::vector<bool>{true});
    // Two endings follow each other here, and each is reported exactly once: the server's message
    // brings the count to 1, the closed socket brings it to 2.
    rig.push({{"@class", ".SessionTerminatedMessage"}});
    EXPECT_EQ(rig.disconnects, 1);
    EXPECT_TRUE(rig.traced("onSessionTerminated error:false"));
    rig.socket().serverClose();
    EXPECT_EQ(rig.disconnects, 2);
    EXPECT_FALSE(rig.online->isConnected);
}

TEST(OnlineConnection, AReplacedSessionIgnoresItsClient) {
    Rig rig;
    rig.init();
    // A session acts on its client's events only while it is the shell's current one. From here on
    // the handshake, the termination message and the close must all pass without effect.
    rig.shell->current = nullptr;  // the shell made a new session
    rig.handshake();
    rig.push({{"@class", ".SessionTerminatedMessage"}});
    rig.socket().serverClose();
    // Gives a retry after the close time to happen: a replaced session must neither count the
    // failure nor reconnect.
    rig.step(2000);
    EXPECT_TRUE(rig.connects.empty());
    EXPECT_EQ(rig.disconnects, 0);
    EXPECT_EQ(rig.shell->count("onCantConnect"), 0);
    EXPECT_EQ(rig.online->vAvailabilityFailed, 0);
}

TEST(OnlineConnection, ForceDisconnectEndsTheMatchAndThePing) {
    Rig rig;
    rig.connect();
    rig.signIn();
    // Set by hand in place of a real match, so that clearing it can be seen.
    rig.online->vMatchId = "M1";
    rig.online->forceDisconnect();
    EXPECT_EQ(rig.online->vMatchId, "");
    EXPECT_TRUE(rig.shell->has("stopRunningMatch"));
    EXPECT_FALSE(rig.online->vPing->vPingStarted);
    EXPECT_TRUE(rig.online->isLogged()) << "the account stays";
    // A match message pushed with no match screen registered is only logged.
    rig.pushScript({{"ServerInfo", "onOrders"}});
    EXPECT_TRUE(rig.traced("[noMatchCallbackSet] onOrders"));
}

// newPlayer has no effect when error is set, because the refusal comes before any account data.
struct SignInCase {
    const char* name;
    bool newPlayer;
    bool error;
};

// A guest signs in with two round trips: the authentication, then the account details. The
// callback runs after the second. A new player also sends User_SetInfos in between.
TEST(OnlineSignIn, GuestAnswers) {
    for (SignInCase c : {SignInCase{"new guest", true, false}, SignInCase{"known guest", false, false},
                         SignInCase{"refused", false, true}}) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.connect();
        std::vector<std::string> answers;
        rig.online->loginGuestAccount(
            [&](const std::string& name, bool isNew) { answers.push_back(name + (isNew ? ":new" : ":known")); }, "IOS",
            "UI_0123456789AB");
        Json auth = rig.last();
        EXPECT_EQ(auth["@class"], ".DeviceAuthenticationRequest");
        EXPECT_EQ(auth["deviceId"], "UI_0123456789AB");
        EXPECT_EQ(rig.online->vLoginType, "Guest");
        if (c.error) {
            // After a refusal the callback is not called at all. The shell opens the login screen
            // instead, so a caller must not wait for a false answer.
            rig.answerError(auth, {{"deviceId", "INVALID"}});
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(rig.shell->count("openLogin"), 1);
            EXPECT_FALSE(rig.online->isLogged());
            continue;
        }
        rig.answer(auth, {{"@class", ".AuthenticationResponse"},
                          {"userId", "U1"},
                          {"displayName", "Bob"},
                          {"newPlayer", c.newPlayer},
                          {"scriptData", serverConfig()}});
        EXPECT_EQ(rig.countEvents("User_SetInfos"), c.newPlayer ? 1 : 0);
        if (c.newPlayer) {
            EXPECT_EQ(rig.lastEvent("User_SetInfos")["languageCode"], "fr");
        }
        EXPECT_TRUE(answers.empty()) << "the caller hears once the account is loaded";
        // The account request is the latest one even for a new player, which means it goes out
        // after User_SetInfos.
        rig.answer(rig.last(), accountDetails("U1", "Bob"));
        EXPECT_EQ(answers, std::vector<std::string>{std::string("Bob") + (c.newPlayer ? ":new" : ":known")});
        EXPECT_TRUE(rig.online->isLogged());
    }
}

TEST(OnlineSignIn, SocialSignInAndLinking) {
    Rig rig;
    rig.connect();
    std::vector<bool> logins;
    // Unlike the guest sign-in, a refused social sign-in does answer its caller, with false, and
    // the same session can then try again.
    rig.online->loginFacebook([&](bool ok) { logins.push_back(ok); }, "tok");
    rig.answerError(rig.last(), {{"accessToken", "NOTAUTHORIZED"}});
    EXPECT_EQ(logins, std::vector<bool>{false});
    rig.online->loginFacebook([&](bool ok) { logins.push_back(ok); }, "tok");
    rig.answer(rig.last(), {{"@class", ".AuthenticationResponse"},
                            {"userId", "U1"},
                            {"displayName", "Bob"},
                            {"newPlayer", true},
                            {"scriptData", serverConfig()}});
    // The flag is already set by the authentication answer, before the account has been loaded and
    // the caller told.
    EXPECT_TRUE(rig.online->vFacebookNewPlayer);
    rig.answer(rig.last(), accountDetails("U1"));
    EXPECT_EQ(logins, (std::vector<bool>{false, true}));

    struct Link {
        const char* userId;
        bool newPlayer;
        const char* trace;
    };
    // The outcome follows from the returned id and newPlayer. U1 is the signed-in player, so the
    // accounts were merged. U9 is another id that is not new, so an existing account was found. U8
    // is another id and new, so an account was created.
    for (Link l : {Link{"U1", false, "Guest account merged with facebook account."},
                   Link{"U9", false, "Another account linked to facebook found. Id=U9"},
                   Link{"U8", true, "New account created. Id=U8"}}) {
        std::string got;
        rig.online->linkFacebook(
            [&](bool ok, bool isNew, const std::string& id, const std::string& name) {
                // The two flags become 1 or 0, so the U9 case gives "10U9N": success, not new, id,
                // name.
                got = std::to_string(ok) + std::to_string(isNew) + id + name;
            },
            "tok");
        Json link = rig.last();
        // False lets the backend link the social account to the player who is signed in now.
        EXPECT_EQ(link["doNotLinkToCurrentPlayer"], false);
        rig.answer(link, {{"@class", ".AuthenticationResponse"},
                          {"userId", l.userId},
                          {"displayName", "N"},
                          {"newPlayer", l.newPlayer}});
        EXPECT_EQ(got, std::to_string(true) + std::to_string(l.newPlayer) + l.userId + "N");
        EXPECT_TRUE(rig.traced(l.trace)) << l.trace;
    }
    // Even when another id came back, the loaded account stays U1. The callback is how the caller
    // learns of the other one, and switching is up to it.
    EXPECT_EQ(rig.online->vUser->vUserId, "U1") << "linking changes no account";
}

TEST(OnlineSignIn, UserNameSignInWhileNotConnectedAnswersFalseAtOnce) {
    Rig rig;
    // The client exists but no handshake has been made, so the session is not connected.
    rig.init();
    std::vector<bool> answers;
    rig.online->login([&](bool ok) { answers.push_back(ok); }, "dev", "pw");
    EXPECT_EQ(answers, std::vector<bool>{false});
    // The login type is set even though the sign-in fails and no request is sent, so it doesn't
    // prove that a sign-in took place.
    EXPECT_EQ(rig.online->vLoginType, "Registered");
    EXPECT_TRUE(rig.requests().empty());
}

TEST(OnlineSignIn, NameChangeAndRegistrationReportRefusals) {
    Rig rig;
    rig.connect();
    rig.signIn();
    std::vector<bool> renames;
    rig.online->setNewPseudo([&](bool ok) { renames.push_back(ok); }, "Neo");
    Json rename = rig.last();
    EXPECT_EQ(rename["@class"], ".ChangeUserDetailsRequest");
    EXPECT_EQ(rename["displayName"], "Neo");
    // An answer without an error field is success, and the new name is then taken over. The
    // refused second rename must leave that name in place.
    rig.answer(rename, {{"@class", ".ChangeUserDetailsResponse"}});
    rig.online->setNewPseudo([&](bool ok) { renames.push_back(ok); }, "<taken>");
    rig.answer(rig.last(), {{"@class", ".ChangeUserDetailsResponse"}, {"error", {{"displayName", "INVALID"}}}});
    EXPECT_EQ(renames, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.online->getDisplayName(), "Neo");

    std::vector<bool> registered;
    // The callback is kept in vRegisterCallback until the answer arrives, and is cleared even
    // after a refusal, so that a further answer can't call it again.
    rig.online->registerUser("u", "p", "U", [&](bool ok) { registered.push_back(ok); });
    rig.answer(rig.last(), {{"@class", ".RegistrationResponse"}, {"error", {{"USERNAME", "TAKEN"}}}});
    EXPECT_TRUE(rig.traced("Username taken"));
    EXPECT_EQ(registered, std::vector<bool>{false});
    EXPECT_FALSE(rig.online->vRegisterCallback) << "cleared after use";
}

TEST(OnlineSignIn, GuestIdsAreFifteenCharactersFromTheSecureSource) {
    std::set<std::string> seen;
    // 36 possible characters in 12 places make a repeat among 200 ids practically impossible, so
    // the count below doesn't fail by chance.
    for (int i = 0; i < 200; ++i) {
        std::string id = Online::getUniqueId();
        // 15 characters are the three of the prefix and 12 random ones. ASSERT stops here on a
        // wrong length, because substr would throw on an empty id.
        ASSERT_EQ(id.size(), 15u);
        EXPECT_EQ(id.substr(0, 3), "UI_");
        for (char ch : id.substr(3)) EXPECT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z')) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(OnlineSignIn, CredentialsNeverReachTheTraces) {
    Rig rig;
    rig.connect();
    rig.signIn();
    rig.online->loginFacebook([](bool) {}, "SOCIAL-TOKEN-XYZ");
    // Covers every trace since the rig was made, so the guest sign-in and its answer are checked
    // along with the social request.
    for (const auto& t : rig.traces) {
        EXPECT_EQ(t.find("UI_ABCDEFGHIJKL"), std::string::npos) << t;
        EXPECT_EQ(t.find("TOKEN-SECRET"), std::string::npos) << t;
        EXPECT_EQ(t.find("SOCIAL-TOKEN-XYZ"), std::string::npos) << t;
    }
    // The trace carries the length of the id in place of the id itself.
    EXPECT_TRUE(rig.traced("createDeviceAuthenticationRequest id=<15 characters, not shown> os=IOS"));
}

TEST(OnlineVersionGate, CompareVersion) {
    struct Case {
        const char *a, *b;
        int rc;
    };
    for (Case c : {Case{"1.3", "1.2.7", 1}, Case{"1.2", "1.10", -1}, Case{"2", "1.0", 0}, Case{"1.2.0", "1.2.9", 0},
                   Case{"1.x", "1.2", 0}, Case{"0.1", "nc", 0}, Case{"2.0", "10.0", -1}})
        EXPECT_EQ(Online::compareVersion(c.a, c.b), c.rc) << c.a << " vs " << c.b;
}

TEST(OnlineVersionGate, EqualUpdateMaintenancePreviewAndBrokenConfiguration) {
    // waitMs is the delay before shellCall must appear, and an empty shellCall expects none.
    // before changes the session or the globals ahead of the connection.
    struct Case {
        const char* name;
        Json config;
        bool signedIn;
        double waitMs;
        std::string shellCall;
        std::function<void(Rig&)> before = nullptr;
    };
    Json broken = serverConfig("1.2");
    broken.erase("speedup");
    // The app is set to 1.2.4 below, so a configuration of 1.2 is equal, 1.3 asks for an update,
    // and 1.1 means that the app is ahead of the server. In that last case the player is sent to
    // the preview stage if the flag is on and the move can help, and otherwise sees the
    // maintenance message.
    std::vector<Case> cases = {
        {"equal", serverConfig("1.2"), true, 0, ""},
        {"update needed", serverConfig("1.3"), false, 3000, "message:txtUpdateNeeded"},
        {"maintenance", serverConfig("1.1"), false, 1500, "message:txtMaintenance"},
        {"preview", serverConfig("1.1", 1), false, 0, "reconnectServerPreview"},
        // A move to the preview stage that would meet the same answer again is not made.
        {"preview at the live address", serverConfig("1.1", 1), false, 1500, "message:txtMaintenance",
         [](Rig& r) { r.online->vServiceUrlPreview = r.online->vServiceUrlLive; }},
        {"preview without an address", serverConfig("1.1", 1), false, 1500, "message:txtMaintenance",
         [](Rig& r) { r.online->vServiceUrlPreview.clear(); }},
        {"preview while on the preview stage", serverConfig("1.1", 1), false, 1500, "message:txtMaintenance",
         [](Rig&) { Global::vServerPreview = true; }},
        {"no speedup table", broken, false, 0, "message:txtErrorOccured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Global::vVersion = "1.2.4";
        rig.online->vStoreUrl = "https://store.example/brobs";
        if (c.before) c.before(rig);
        rig.connect();
        bool called = false;
        rig.online->loginFacebook([&](bool) { called = true; }, "tok");
        rig.answer(rig.last(), {{"@class", ".AuthenticationResponse"},
                                {"userId", "U1"},
                                {"displayName", "Bob"},
                                {"scriptData", c.config}});
        // Passing the gate is enough for isLogged, although the account details have not been
        // answered yet.
        EXPECT_EQ(rig.online->isLogged(), c.signedIn);
        if (c.waitMs > 0) {
            // For a delay of 3000 ms the first check comes at 2900 ms and the second at 3100 ms.
            rig.step(c.waitMs - 100);
            EXPECT_FALSE(rig.shell->has(c.shellCall)) << "not before its delay";
        }
        rig.step(200);
        if (!c.shellCall.empty()) {
            EXPECT_EQ(rig.shell->count(c.shellCall), 1);
        }
        // In the equal case the account answer is still awaited. In the others the sign-in has
        // stopped at the gate, and the shell takes over instead of the callback.
        EXPECT_FALSE(called);
        if (std::string(c.name) == "update needed") {
            // Runs what the box does when it is closed. The count of 2 shows that closing it
            // doesn't let the player past the update.
            rig.shell->messageCloses.back()();  // the store page opens and the box comes back
            EXPECT_TRUE(rig.shell->has("openUrl:https://store.example/brobs"));
            EXPECT_EQ(rig.shell->count("message:txtUpdateNeeded"), 2);
        }
        if (std::string(c.name) == "preview") {
            EXPECT_TRUE(Global::vServerPreview);
            EXPECT_FALSE(Global::vServerPreviewFlag);
            EXPECT_FALSE(rig.shell->has("message:"));
            // The old session let go before its connection closed: that close reconnects
            // nothing, only the move to the preview stage does.
            EXPECT_TRUE(rig.online->vClient->isStopped());
            rig.socket().serverClose();
            rig.step(2000);
            EXPECT_EQ(rig.disconnects, 0);
            EXPECT_EQ(rig.shell->count("reconnectServerPreview"), 1);
            EXPECT_EQ(rig.sockets->sockets.size(), 1u) << "no new connection of the old session";
        }
        // The space in the prefix leaves out the plain "preview" case, so this covers the cases
        // where the move must not be made.
        if (std::string(c.name).rfind("preview ", 0) == 0) {
            EXPECT_FALSE(rig.shell->has("reconnectServerPreview"));
            EXPECT_EQ(rig.disconnects, 0);
        }
        if (std::string(c.name) == "maintenance") {
            // Closing the maintenance box is what makes the app try the server again.
            rig.shell->messageCloses.back()();
            EXPECT_EQ(rig.shell->count("reconnectServer"), 1);
        }
        // Both globals outlive the rig, and a preview flag left on would change the outcome of the
        // next pass.
        Global::vVersion = "nc";
        Global::vServerPreview = false;
    }
}

TEST(OnlineAccount, LoadsAFullAccountAndTheServerTables) {
    Rig rig;
    rig.connect();
    rig.signIn("U1");
    Online& o = *rig.online;
    ASSERT_TRUE(o.vUser);
    const Online_User& u = *o.vUser;
    EXPECT_EQ(u.vCountry, "FR");
    EXPECT_EQ(u.vHardCurrency, 42);
    EXPECT_EQ(u.vTrophy, 7);
    EXPECT_EQ(u.vXP, 12);
    EXPECT_EQ(u.vLevel, 2);
    EXPECT_EQ(u.vNextRegCardTime, 2);
    EXPECT_EQ(u.vCurShirt, "SA_001");
    EXPECT_EQ(u.vChars.size(), 4u);
    // Complete but not ready, because completeness ignores what the pieces are doing.
    EXPECT_TRUE(u.isTeamComplete());
    EXPECT_FALSE(u.isTeamReady()) << "one of the team is training";
    // The counts from the answer follow the same rules as addCards: G10 is not kept as a card, and
    // a count of 0 creates no entry.
    EXPECT_EQ(u.getCards("BA"), 2);
    EXPECT_EQ(u.getCards("G10"), 0);
    EXPECT_EQ(u.getCards("AF"), 0);
    EXPECT_EQ(u.vCards->count("AF"), 0u);
    EXPECT_EQ(o.getXPForLevel(0), 0);
    EXPECT_EQ(o.getXPForLevel(2), 10);
    // A level beyond the table gives 45 instead of failing.
    EXPECT_EQ(o.getXPForLevel(99), 45);
    // getTimeTo takes a moment in seconds and never goes below 0, so a moment 5 seconds ago gives
    // 0.
    EXPECT_EQ(o.getTimeTo(1767268800.0 - 5), 0);
    EXPECT_EQ(o.getTimeTo(1767268800.0 + 10), 10);
    rig.step(4000);
    // getTimeLeft takes a start in milliseconds and a duration in seconds, and doesn't stop at 0:
    // 3 seconds minus the 4 just stepped is -1. Callers can tell a job that is over from one
    // ending now.
    EXPECT_EQ(o.getTimeLeft(1767268800000.0, 3), -1) << "a finished job has a negative time left";
    EXPECT_EQ(o.vRules.vTimeoutLeaver, 10);
    EXPECT_EQ(o.vRules.vSuddenDeathRound, 12);
}

TEST(OnlineAccount, ADamagedOrMissingAnswerLeavesTheRecordAndTellsTheCaller) {
    // damage spoils an otherwise good answer. A null one means that no answer is sent at all.
    struct Case {
        const char* name;
        std::function<void(Json&)> damage;
    };
    std::vector<Case> cases = {
        {"piece entry not an object", [](Json& d) { d["scriptData"]["Characters"]["PA_002"] = 5; }},
        {"piece without attributes", [](Json& d) { d["scriptData"]["Characters"]["PA_002"].erase("Attributes"); }},
        {"no script data", [](Json& d) { d.erase("scriptData"); }},
        {"error answer",
         [](Json& d) {
             d = {{"@class", ".AccountDetailsResponse"}, {"error", {{"x", "y"}}}};
         }},
        {"time-out", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.connect();
        rig.signIn("U1");
        // Kept to check identity: after a failed load the account must be the same object, so that
        // pointers to it, such as those held by its pieces, stay valid.
        Online_User* user = rig.online->vUser.get();
        std::vector<bool> answers;
        rig.online->loadUserDetails([&](bool ok) { answers.push_back(ok); });
        if (c.damage) {
            Json d = accountDetails("U1");
            // A good value that differs from the loaded 42. If the record were filled in before
            // the whole answer had been checked, 999 would show up in it. It is set before the
            // damage, because the error case replaces the whole answer.
            d["currency1"] = 999;
            c.damage(d);
            rig.answer(rig.last(), d);
        } else {
            // The request times out after 5 seconds: nothing is heard at 4900 ms, and false at
            // 5100 ms.
            rig.step(4900);
            EXPECT_TRUE(answers.empty());
            rig.step(200);
        }
        EXPECT_EQ(answers, std::vector<bool>{false});
        EXPECT_EQ(rig.online->vUser.get(), user);
        EXPECT_EQ(user->vHardCurrency, 42) << "the record is not half replaced";
        EXPECT_EQ(user->vChars.size(), 4u);
    }
}

TEST(OnlineAccount, AnIncompleteTeamIsRepairedOnceAndAFailedRepairKeepsTheStoredLogin) {
    Rig rig;
    rig.connect();
    Login::saveSOGuest("UI_0123456789AB", "IOS");
    Json incomplete = accountDetails("U1");
    // Without PA_003 one of the three team positions is empty, which is what starts the repair.
    incomplete["scriptData"]["Characters"].erase("PA_003");
    std::vector<bool> answers;
    rig.online->loginGuestAccount([&](const std::string&, bool) { answers.push_back(true); }, "IOS", "UI_0123456789AB");
    rig.answer(rig.last(), {{"@class", ".AuthenticationResponse"}, {"userId", "U1"}, {"scriptData", serverConfig()}});
    rig.answer(rig.last(), incomplete);
    EXPECT_EQ(rig.countEvents("Char_ResetPos"), 1);
    // The answer to the repair carries no pieces itself. It makes the session ask for the account
    // again, and the next line answers that request.
    rig.answer(rig.last(), {{"scriptData", Json::object()}});  // the repair's answer
    rig.answer(rig.last(), incomplete);                        // still incomplete
    // The second incomplete account must not start another repair, or the two requests would
    // follow each other without end.
    EXPECT_EQ(rig.countEvents("Char_ResetPos"), 1) << "exactly one repair";
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(rig.shell->count("message:txtErrorOccured"), 1);
    rig.shell->messageCloses.back()();
    EXPECT_GE(rig.shell->count("openLogin"), 1);
    // The failure lies in the account data and not in the login, so the same guest can sign in
    // again later without losing the account.
    EXPECT_EQ(Login::getSOType(), "guest") << "the stored login is kept";
    EXPECT_EQ(Login::getSOGuestId(), "UI_0123456789AB");
}

TEST(OnlineAccount, AnswersOfAGoneScreenReachNobody) {
    Rig rig;
    rig.connect();
    rig.signIn();
    auto screen = std::make_shared<int>(0);
    int calls = 0;
    // The Owner ties the callback to the screen without keeping it alive: once the test lets go of
    // the screen, the answer that arrives later is dropped.
    rig.online->getShirtList({rt::Owner(screen), [&](const JsonPtr&) { ++calls; }});
    screen.reset();
    rig.answerData(rig.last(), {{"shirts", Json::array()}});
    EXPECT_EQ(calls, 0);
    // Two callers of one family each get their own answer.
    std::vector<std::string> got;
    rig.online->getShirtList([&](const JsonPtr& d) { got.push_back("A" + d->dump()); });
    Json first = rig.last();
    rig.online->getShirtList([&](const JsonPtr& d) { got.push_back("B" + d->dump()); });
    Json second = rig.last();
    // Answered in reverse order, so the result can only be right if each answer is matched to its
    // own request and not to the latest or oldest caller.
    rig.answerData(second, 2);
    rig.answerData(first, 1);
    EXPECT_EQ(got, (std::vector<std::string>{"B2", "A1"}));
}

TEST(OnlineAccount, AnAnswerAfterTheSessionIsGoneDoesNothing) {
    Rig rig;
    rig.connect();
    int calls = 0;
    rig.online->getShirtList([&](const JsonPtr&) { ++calls; });
    // The shell and the rig each refer to the session, so both must let go for it to be gone while
    // its request is still open.
    rig.shell->current = nullptr;
    rig.online.reset();
    // Goes past the five seconds after which an account request times out, so a timer left behind
    // by the session would run here and must neither call the callback nor touch the session.
    rig.step(6000);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace onlinetest
