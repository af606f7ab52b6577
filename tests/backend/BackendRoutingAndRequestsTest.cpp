// The message router's registrations, the request builder and requests filled as the game
// fills them.
#include <gtest/gtest.h>

#include "backend/BackendRequestBuilder.h"
#include "backend/api/messages/BackendMessageHandler.h"

using namespace backend;

namespace {

// The JSON is copied into a new shared document, so the caller can keep the pointer and compare
// addresses with what a handler receives.
JsonPtr pushed(const Json& j) { return std::make_shared<Json>(j); }

TEST(BackendMessageHandler, RegistrationsReplaceSilenceAndMatchExactly) {
    BackendMessageHandler router;
    std::vector<std::string> calls;
    auto message = pushed({{"@class", ".ScriptMessage"}, {"data", {{"k", 1}}}});
    router.setHandler<ScriptMessage>(".ScriptMessage", [&](const ScriptMessage& m) {
        calls.push_back("a");
        EXPECT_EQ(m.data.get(), message.get());  // the pushed object itself
        // The nested data wrapper also points into the pushed message, so no part of it is copied
        // on the way to the handler.
        EXPECT_EQ(m.getData().get(), &(*message)["data"]);
    });
    router.handle(message);
    // The named setter registers under the same class name as the call above, so it replaces that
    // handler: the second delivery adds "b" and no further "a".
    router.setScriptMessageHandler([&](const ScriptMessage&) { calls.push_back("b"); });
    router.handle(message);
    // An empty handler clears the registration, and the third delivery passes silently instead of
    // calling an empty function.
    router.setHandler(".ScriptMessage", BackendMessageHandler::Handler());
    router.handle(message);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));

    // Neither of these two handlers runs, although the messages below carry exactly the names they
    // were registered under. Registering a name is not enough to have its messages delivered.
    router.setHandler(".scriptmessage", [&](const BackendResponse&) { calls.push_back("case"); });
    router.setHandler(".MadeUpMessage", [&](const BackendResponse&) { calls.push_back("unknown"); });
    router.handle(pushed({{"@class", ".scriptmessage"}}));
    router.handle(pushed({{"@class", ".MadeUpMessage"}}));
    // A null class, a missing class and a class with no handler are dropped without an exception.
    router.handle(pushed({{"@class", nullptr}}));
    router.handle(pushed({{"x", 1}}));
    router.handle(pushed({{"@class", ".MatchUpdatedMessage"}}));
    EXPECT_EQ(calls.size(), 2u);
    // A handler typed for another class is not handed a message it cannot read.
    router.setHandler<MatchFoundMessage>(".ScriptMessage", [&](const MatchFoundMessage&) { calls.push_back("x"); });
    router.handle(message);
    EXPECT_EQ(calls.size(), 2u);
}

TEST(BackendRequestBuilder, EachCallMakesAFreshRequest) {
    BackendRequestBuilder builder{BackendClientLink()};
    auto a = builder.createLogEventRequest();
    auto b = builder.createLogEventRequest();
    EXPECT_NE(a, b);
    // Filling one request must leave the other with just its class name, which shows that they do
    // not share a document.
    a->setEventKey("x");
    EXPECT_EQ(*b->getData(), (Json{{"@class", ".LogEventRequest"}}));
    // Called without an argument the setter uses 10, which differs from the 5 a new request starts
    // with. A negative value is kept as given.
    EXPECT_EQ(b->setTimeoutSeconds().getTimeoutSeconds(), 10);
    EXPECT_EQ(b->setTimeoutSeconds(-3).getTimeoutSeconds(), -3);
}

TEST(BackendRequests, FilledAsTheGameFillsThem) {
    BackendRequestBuilder builder{BackendClientLink()};
    auto orders = builder.createLogEventRequest();
    // Event attributes sit at the top level, next to the request's own fields, and not in a nested
    // object.
    orders->setEventKey("Game_Orders").setJSONEventAttribute("Round", 3);
    EXPECT_EQ(*orders->getData(), (Json{{"@class", ".LogEventRequest"}, {"eventKey", "Game_Orders"}, {"Round", 3}}));
    // Because they share that level, an attribute named like a field overwrites it: "eventKey"
    // changes from "Game_Orders" to "replaced".
    orders->setJSONEventAttribute("eventKey", "replaced").setStringEventAttribute("n", "2");
    EXPECT_EQ((*orders->getData())["eventKey"], "replaced");
    EXPECT_TRUE((*orders->getData())["n"].is_string());

    auto guest = builder.createDeviceAuthenticationRequest();
    guest->setDeviceId("D").setDeviceOS("linux");
    EXPECT_EQ(*guest->getData(),
              (Json{{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "D"}, {"deviceOS", "linux"}}));

    auto match = builder.createMatchmakingRequest();
    match->setMatchShortCode("Match_STD").setSkill(120).setMatchGroup("1v4");
    EXPECT_EQ(*match->getData(), (Json{{"@class", ".MatchmakingRequest"},
                                       {"matchShortCode", "Match_STD"},
                                       {"skill", 120},
                                       {"matchGroup", "1v4"}}));

    auto boards = builder.createLeaderboardsEntriesRequest();
    // A null list is stored as an empty array, so the key is still sent and does not become a JSON
    // null.
    boards->setLeaderboards(nullptr);
    EXPECT_EQ((*boards->getData())["leaderboards"], Json::array());
    auto challenge = builder.createCreateChallengeRequest();
    // The date is converted before anything is stored, so a refused NaN leaves no "startTime" key
    // behind.
    EXPECT_THROW(challenge->setStartTime(NAN), std::invalid_argument);
    EXPECT_FALSE(challenge->getData()->contains("startTime"));
}

}  // namespace
