// The backend session on fake sockets and a virtual clock: handshake, reconnection,
// rejection, redirection, request dispatch, time-outs, routing and the auth token.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/BackendClient.h"
#include "backend/BackendTestKit.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"

using backend::Json;
using backendtest::ClientRig;

namespace {

// Plays the server by hand against a client whose sockets and clock belong to ClientRig. A test
// calls serverOpen, serverSend, serverClose or serverLost on rig.socket(), the newest connection,
// then reads what the client wrote from sent. Reconnection delays and time-outs pass only when
// rig.clock is advanced, so long waits cost no real time. Availability changes, log lines and
// saved settings gather in the rig, and each test builds its own. This constant is the expected
// answer to the challenge "nonce-123", so tests that compare it must send exactly that nonce.
const char* const HMAC_OF_NONCE = "hDzRf2Z63INJJ855UFWYoihLYmZGrzx4TNyZgS4W+YI=";

TEST(BackendClientHandshake, FirstConnectionAnswersTheChallenge) {
    ClientRig rig;
    rig.client->connect();
    ASSERT_EQ(rig.socketCount(), 1u);
    EXPECT_EQ(rig.socket().url, ClientRig::URL);
    EXPECT_TRUE(rig.client->initialising());
    rig.socket().serverOpen();
    EXPECT_TRUE(rig.socket().sent.empty());  // the backend speaks first
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce-123"}});
    ASSERT_EQ(rig.socket().sent.size(), 1u);
    // Without a stored token the key is still sent, as null, and there is no "sessionId" because
    // no session exists yet.
    Json expected = {{"@class", ".AuthenticatedConnectRequest"}, {"hmac", HMAC_OF_NONCE}, {"authToken", nullptr}};
    EXPECT_EQ(rig.socket().sent[0], expected);
    // Answering the challenge is not enough: the client reports itself available only once a
    // "sessionId" arrives.
    EXPECT_TRUE(rig.availability.empty());

    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", "S1"}});
    EXPECT_EQ(rig.availability, std::vector<bool>{true});
    EXPECT_TRUE(rig.client->initialised());
    EXPECT_FALSE(rig.client->initialising());
    EXPECT_EQ(rig.client->sessionId(), "S1");
}

TEST(BackendClientHandshake, ReconnectionCarriesSessionAndTokenAfterAGrowingDelay) {
    ClientRig rig;
    rig.connectAndAuthenticate("S1");
    // The token comes on a script message here, not on a handshake answer, and the next handshake
    // must still carry it.
    rig.socket().serverSend({{"@class", ".ScriptMessage"}, {"authToken", "TOKEN-1"}});
    rig.socket().serverClose();
    EXPECT_EQ(rig.availability, (std::vector<bool>{true, false}));
    EXPECT_EQ(rig.socketCount(), 1u);  // not at once
    // The first delay is at most this constant, so advancing by exactly that much must open the
    // second socket.
    rig.clock->advance(backend::BackendClient::RECONNECT_FIRST_MS);
    ASSERT_EQ(rig.socketCount(), 2u);
    rig.socket().serverOpen();
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce-123"}});
    Json expected = {{"@class", ".AuthenticatedConnectRequest"},
                     {"hmac", HMAC_OF_NONCE},
                     {"authToken", "TOKEN-1"},
                     {"sessionId", "S1"}};
    EXPECT_EQ(rig.socket().sent.back(), expected);

    // Losses without a completed handshake wait longer each time, up to a cap.
    std::vector<double> waits;
    // Each pass closes the newest socket and measures the wait for the next in steps of 100 ms, so
    // a delay of 450 ms would be noted as 500. The limit of 60000 ends the inner loop if no socket
    // ever comes.
    for (int i = 0; i < 8; ++i) {
        size_t before = rig.socketCount();
        rig.socket().serverClose();
        double waited = 0;
        while (rig.socketCount() == before && waited < 60000) {
            rig.clock->advance(100);
            waited += 100;
        }
        waits.push_back(waited);
        // The socket opens but gets neither nonce nor session, so the next close counts as one
        // more failed attempt and the delay is not reset.
        rig.socket().serverOpen();
    }
    // Equal neighbours are allowed because the waits stop growing at the cap; the check after it
    // demands that they grew at all.
    for (size_t i = 1; i < waits.size(); ++i) EXPECT_GE(waits[i], waits[i - 1]);
    EXPECT_GT(waits.back(), waits.front());
    EXPECT_LE(waits.back(), backend::BackendClient::RECONNECT_MAX_MS);
}

TEST(BackendClientHandshake, TokenZeroIsLeftOut) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    // A token of "0" counts as no token. The next answer then lacks the key altogether, unlike the
    // very first connection, which sends null.
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"authToken", "0"}});
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "n2"}});
    EXPECT_FALSE(rig.socket().sent.back().contains("authToken"));
}

TEST(BackendClientHandshake, RejectionStopsWithoutReconnecting) {
    ClientRig rig;
    rig.client->connect();
    rig.socket().serverOpen();
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"hmac", "INVALID"}}}});
    EXPECT_TRUE(rig.logged("INCORRECT APIKEY / APISECRET"));
    EXPECT_TRUE(rig.client->isStopped());
    // The client closes the connection itself, exactly once, without waiting for the server to do
    // it.
    EXPECT_EQ(rig.socket().disconnects, 1);
    // The close that follows a rejection is reported as unavailable, but the two minutes after it
    // must bring no new socket.
    rig.socket().serverClose();
    EXPECT_EQ(rig.availability, std::vector<bool>{false});
    rig.clock->advance(120000);
    EXPECT_EQ(rig.socketCount(), 1u);
}

TEST(BackendClientHandshake, RedirectionIsFollowedOnlyToWss) {
    ClientRig rig;
    rig.client->connect();
    rig.socket().serverOpen();
    // A refused address leaves the connection open, so the second redirection can still be given
    // on the same socket.
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"connectUrl", "ws://evil.example/ws"}});
    EXPECT_TRUE(rig.logged("connectUrl refused"));
    rig.socket().serverSend(
        {{"@class", ".AuthenticatedConnectResponse"}, {"connectUrl", "wss://127.0.0.2:9443/ws/KEY"}});
    // A redirection is neither a session nor a challenge: nothing is reported or sent, and the new
    // address is used only after this socket closes.
    EXPECT_TRUE(rig.availability.empty());
    EXPECT_TRUE(rig.socket().sent.empty());
    rig.socket().serverClose();
    rig.clock->advance(60000);
    ASSERT_EQ(rig.socketCount(), 2u);
    EXPECT_EQ(rig.socket().url, "wss://127.0.0.2:9443/ws/KEY");

    // A connection error sends the next connection back to the configured address.
    rig.socket().serverLost();
    // A minute is more than the delay after these few losses, so the test need not know its exact
    // length.
    rig.clock->advance(60000);
    ASSERT_EQ(rig.socketCount(), 3u);
    EXPECT_EQ(rig.socket().url, ClientRig::URL);
}

TEST(BackendClientHandshake, OneLossStartsOneReconnectionAndOldSocketsAreIgnored) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    auto* first = &rig.socket();
    first->serverLost();
    // Both events tell of the same loss, so together they may give one false in the availability
    // list and one new socket, not two of each.
    first->onClose();  // a late close of the same connection
    rig.clock->advance(60000);
    EXPECT_EQ(rig.availability, (std::vector<bool>{true, false}));
    ASSERT_EQ(rig.socketCount(), 2u);
    rig.authenticate("S2");
    // Events of the replaced connection change nothing.
    if (rig.sockets->sockets[0]) {
        // These are the handlers of the replaced socket. Its close must not mark the new
        // connection lost, and its "sessionId" must not overwrite "S2".
        rig.sockets->sockets[0]->onClose();
        rig.sockets->sockets[0]->onMessage(R"({"@class":".AuthenticatedConnectResponse","sessionId":"OLD"})");
    }
    EXPECT_EQ(rig.availability, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(rig.client->sessionId(), "S2");
    // Another minute would bring a third socket if the stale close had started a reconnection.
    rig.clock->advance(60000);
    EXPECT_EQ(rig.socketCount(), 2u);
}

TEST(BackendClientHandshake, AvailabilityCallbackMayDisconnect) {
    ClientRig rig;
    // This takes the place of the callback the rig had set, so it has to fill rig.availability
    // itself.
    rig.client->setAvailabilityCallback([&](bool a) {
        rig.availability.push_back(a);
        // Called while the client is still dealing with the lost socket; the disconnect must win
        // over the reconnection that would otherwise follow.
        if (!a) rig.client->disconnect();
    });
    rig.connectAndAuthenticate();
    rig.socket().serverClose();
    rig.clock->advance(120000);
    EXPECT_EQ(rig.socketCount(), 1u);
    EXPECT_EQ(rig.availability, (std::vector<bool>{true, false}));
}

TEST(BackendClientHandshake, UrlFromApiKeyFollowsTheStage) {
    ClientRig rig;
    rig.client->setServiceHosts("live.example:443", "preview.example:443");
    rig.client->setApiKey("123456ABCDEF");
    EXPECT_EQ(rig.client->getUrl(), "wss://preview.example:443/ws/123456ABCDEF");
    rig.client->setUseLiveServices(true);
    EXPECT_EQ(rig.client->getUrl(), "wss://live.example:443/ws/123456ABCDEF");

    ClientRig bare;
    // An address given by setUrl is used as it stands, and the choice of stage does not alter it.
    bare.client->setUrl("wss://a.example/ws/K");
    bare.client->setUseLiveServices(true);
    EXPECT_EQ(bare.client->getUrl(), "wss://a.example/ws/K");

    // With neither an address nor a key there is nothing to build from, so getUrl throws instead
    // of returning an unusable address.
    backend::BackendClient none(std::make_shared<backendtest::VirtualScheduler>(), nullptr);
    EXPECT_THROW(none.getUrl(), std::logic_error);
}

TEST(BackendClientHandshake, ReportsThePreviewStageFromItsConnection) {
    ClientRig rig;
    EXPECT_FALSE(rig.client->previewMode());
    rig.client->setUseLiveServices(false);
    rig.client->connect();
    // The mode is taken over by connect(), not by the setter, so it describes the connection that
    // was made rather than the one chosen for next time.
    EXPECT_TRUE(rig.client->previewMode());
    rig.client->setUseLiveServices(true);
    EXPECT_TRUE(rig.client->previewMode());  // until the next connection
    rig.client->connect();
    EXPECT_FALSE(rig.client->previewMode());
}

TEST(BackendClientHandshake, AConnectionToThePreviewStageLaysItsNoticeOverTheStage) {
    rt::HeadlessHost host;
    auto stage = rt::make<rt::Stage>(640, 960);
    auto game = rt::make<rt::Sprite>();
    // The game is added first, so finding the layer at index 1 proves that it is drawn above.
    stage->addChild(game);
    ClientRig rig;
    rig.client->setUseLiveServices(false);
    rig.client->connect();
    EXPECT_EQ(rig.client->previewNotice(), nullptr) << "no stage, no notice";

    // Giving the stage adds the empty layer at once; the notice itself appears with the next
    // connect().
    rig.client->setStage(stage);
    ASSERT_EQ(stage->numChildren(), 2);
    auto layer = std::dynamic_pointer_cast<rt::Sprite>(stage->getChildAt(1));
    ASSERT_NE(layer, nullptr) << "the notice's layer lies over the game";
    rig.client->connect();
    auto notice = rig.client->previewNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Backend Preview mode");
    rt::TextFormat format = notice->getTextFormat(0, 5);
    EXPECT_EQ(format.color.value_or(0), 0xDDDDDDu);
    EXPECT_EQ(format.size.value_or(0), 18);
    EXPECT_EQ(notice->x(), 0);
    EXPECT_EQ(notice->width(), 640);
    // The text sits 5 pixels above the lower edge: with a text height of 20 it would start at 960
    // - 20 - 5 = 935.
    EXPECT_DOUBLE_EQ(notice->y(), 960 - notice->textHeight() - 5);
    EXPECT_GT(notice->textHeight(), 10);
    EXPECT_FALSE(layer->mouseEnabled());
    EXPECT_FALSE(layer->mouseChildren()) << "the notice never takes a touch";

    stage->setStageSize(800, 1200);  // the notice follows the stage's size
    EXPECT_EQ(notice->width(), 800);
    EXPECT_DOUBLE_EQ(notice->y(), 1200 - notice->textHeight() - 5);

    rig.client->connect();  // a second connection shows one notice, not two
    EXPECT_EQ(layer->numChildren(), 1);
    rig.client->setUseLiveServices(true);
    rig.client->connect();
    EXPECT_EQ(rig.client->previewNotice(), nullptr) << "the live stage shows none";
    // Destroying the client must take its layer off the stage, which leaves the game as the only
    // child.
    rig.client.reset();
    EXPECT_EQ(stage->numChildren(), 1) << "the layer goes with its client";
}

// ---- requests --------------------------------------------------------------------------

TEST(BackendClientRequests, QueuedRequestsWaitForTheHandshakeAndAllGoOut) {
    ClientRig rig;
    rig.client->connect();
    std::vector<std::string> answers;
    // All three are sent before the socket has even opened, so they can only be queued.
    for (int i = 0; i < 3; ++i) {
        rig.client->getRequestBuilder()
            .createLogEventRequest()
            ->setEventKey("E" + std::to_string(i))
            .send([&answers, i](const backend::LogEventResponse& r) {
                // The index is captured by value because the answers arrive after the loop has
                // ended.
                answers.push_back("E" + std::to_string(i) + (r.HasErrors() ? ":error" : ":ok"));
            });
    }
    rig.socket().serverOpen();
    rig.clock->advance(1500);  // retries while the handshake is pending write nothing
    EXPECT_TRUE(rig.socket().sent.empty());
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "n"}});
    EXPECT_EQ(rig.socket().sent.size(), 1u);  // the handshake answer only
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", "S"}});
    // One handshake answer and three requests, so request i stands at index 1 + i, in the order in
    // which they were made.
    ASSERT_EQ(rig.socket().sent.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        const Json& req = rig.socket().sent[1 + i];
        EXPECT_EQ(req["@class"], ".LogEventRequest");
        EXPECT_EQ(req["eventKey"], "E" + std::to_string(i));
        // The answer has no "@class": the id alone leads it to the right callback.
        rig.socket().serverSend({{"requestId", req["requestId"]}, {"scriptData", {{"n", i}}}});
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"E0:ok", "E1:ok", "E2:ok"}));
    EXPECT_EQ(rig.client->pendingCount(), 0u);
}

TEST(BackendClientRequests, QueueSurvivesAReconnection) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    rig.socket().serverClose();
    int answered = 0;
    // Sent while no socket is open, so the request must be kept until the next session and not
    // dropped with the old one.
    rig.client->getRequestBuilder().createAccountDetailsRequest()->send([&](const backend::AccountDetailsResponse& r) {
        answered++;
        EXPECT_EQ(r.getUserId(), "U1");
    });
    rig.clock->advance(600);
    ASSERT_EQ(rig.socketCount(), 2u);
    rig.authenticate("S2");
    // The new socket has carried the handshake answer and then the request that was waiting.
    ASSERT_EQ(rig.socket().sent.size(), 2u);
    const Json& req = rig.socket().sent[1];
    EXPECT_EQ(req["@class"], ".AccountDetailsRequest");
    rig.socket().serverSend({{"requestId", req["requestId"]}, {"userId", "U1"}});
    EXPECT_EQ(answered, 1);
}

TEST(BackendClientRequests, AnswersMatchByIdOnceAndTimeOutsAnswerTheRest) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    // With the clock standing still, ids differ only by their random part. The value 0.0042 gives
    // the digits 42, and its repetition would make the same id again, so the client has to find
    // another.
    rig.clock->randoms = {0.0042, 0.0042, 0.0042, 0.9999};
    std::vector<Json> got;
    auto make = [&](int timeout) {
        auto r = rig.client->getRequestBuilder().createLogEventRequest();
        // A negative argument sets nothing and leaves the default time-out in force, while 0 is
        // passed on as a real value.
        if (timeout >= 0) r->setTimeoutSeconds(timeout);
        r->send([&got](const backend::LogEventResponse& resp) { got.push_back(*resp.data); });
    };
    make(-1);
    make(-1);
    ASSERT_EQ(rig.socket().sent.size(), 3u);
    std::string id1 = rig.socket().sent[1]["requestId"];
    std::string id2 = rig.socket().sent[2]["requestId"];
    // Time digits then random digits; the same millisecond and random number give a new id.
    EXPECT_EQ(id1, rt::numberToText(rig.clock->nowMs()) + "42");
    EXPECT_NE(id1, id2);

    rig.socket().serverSend({{"requestId", id1}, {"n", 1}});
    rig.socket().serverSend({{"requestId", id1}, {"n", 2}});  // a second answer is dropped
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["n"], 1);

    // The default time-out is 5000 ms: after 4999 the second request is still open, and one more
    // millisecond ends it. The first was answered, so it must not time out as well.
    rig.clock->advance(4999);
    EXPECT_EQ(got.size(), 1u);
    rig.clock->advance(1);
    ASSERT_EQ(got.size(), 2u);
    // The client makes this answer itself, in the shape of a server error, so callbacks handle
    // both in the same way.
    EXPECT_EQ(got[1], (Json{{"error", {{"error", "timeout"}}}}));
    rig.socket().serverSend({{"requestId", id2}, {"n", 3}});  // too late
    rig.clock->advance(10000);                                // the first one's time-out: nothing
    EXPECT_EQ(got.size(), 2u);

    make(0);  // written, then answered by its time-out at the next turn of the timers
    rig.clock->advance(0);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2]["error"]["error"], "timeout");
}

TEST(BackendClientRequests, TimeOutWhileQueuedAndTypedTimeOutResponse) {
    ClientRig rig;
    rig.client->connect();
    std::optional<backend::AccountDetailsResponse> got;
    rig.client->getRequestBuilder().createAccountDetailsRequest()->send(
        [&](const backend::AccountDetailsResponse& r) { got = r; });
    EXPECT_EQ(rig.client->queuedCount(), 1u);
    // The time-out runs from send(), not from the moment of writing, so it fires although the
    // handshake never began. The request must also leave the queue, or it would go out later with
    // nobody waiting.
    rig.clock->advance(5000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(rig.client->queuedCount(), 0u);
    EXPECT_TRUE(got->HasErrors());
    EXPECT_EQ(*got->getErrors(), (Json{{"error", "timeout"}}));
    // Every getter has to cope with an answer that holds nothing but an error: a missing number
    // reads as NaN, a missing text or object as an empty optional, a list as empty and script data
    // as null.
    EXPECT_TRUE(std::isnan(got->getCurrency1()));
    EXPECT_FALSE(got->getUserId().has_value());
    EXPECT_FALSE(got->getLocation().has_value());
    EXPECT_TRUE(got->getAchievements().empty());
    EXPECT_EQ(got->getScriptData(), nullptr);
}

TEST(BackendClientRequests, NullCallbackAndRequestWithoutClient) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    rig.client->getRequestBuilder().createListLeaderboardsRequest()->send(nullptr);
    ASSERT_EQ(rig.socket().sent.size(), 2u);
    EXPECT_EQ(rig.socket().sent[1].size(), 2u);  // "@class" and "requestId"
    // An answer to a request without a callback must be taken quietly, and the ten seconds after
    // it let a leftover time-out show itself.
    rig.socket().serverSend({{"requestId", rig.socket().sent[1]["requestId"]}});
    rig.clock->advance(10000);

    // The request outlives its client here, so send() has to notice the loss and throw instead of
    // reaching for the destroyed object.
    auto orphan = rig.client->getRequestBuilder().createLogEventRequest();
    rig.client.reset();
    EXPECT_THROW(orphan->send(nullptr), std::logic_error);
}

// ---- routing and the token ---------------------------------------------------------------

TEST(BackendClientRouting, MessagesAnswersAndBadFrames) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    std::vector<std::string> seen;
    rig.client->getMessageHandler().setScriptMessageHandler(
        [&](const backend::ScriptMessage& m) { seen.push_back("script:" + m.getExtCode().value_or("")); });
    // Handlers of this kind are chosen by the exact "@class" text and get the plain response, from
    // which fields are read by name.
    rig.client->getMessageHandler().setHandler(".MatchFoundMessage", [&](const backend::BackendResponse& m) {
        seen.push_back("found:" + m.getAttribute("matchId")->get<std::string>());
    });
    rig.socket().serverSend({{"@class", ".ScriptMessage"}, {"extCode", "X"}, {"data", {{"onOrders", 1}}}});
    rig.socket().serverSend({{"@class", ".MatchFoundMessage"}, {"matchId", "M1"}});
    // requestId 0 or "0" is no answer: the frame goes on to the class tests.
    rig.socket().serverSend({{"@class", ".ScriptMessage"}, {"requestId", 0}, {"extCode", "Y"}});
    rig.socket().serverSend({{"@class", ".ScriptMessage"}, {"requestId", "0"}, {"extCode", "Z"}});
    // Broken JSON, an array, an unknown class and an id nobody waits for: each is dropped without
    // reaching a handler or closing the socket.
    rig.socket().serverSendText("{not json");
    rig.socket().serverSendText("[1,2]");
    rig.socket().serverSend({{"@class", ".UnknownThing"}});
    rig.socket().serverSend({{"requestId", "999"}, {"orphan", true}});
    EXPECT_EQ(seen, (std::vector<std::string>{"script:X", "found:M1", "script:Y", "script:Z"}));
    EXPECT_TRUE(rig.socket().Connected());

    // A handler that throws ends the handling of its frame only.
    rig.client->getMessageHandler().setScriptMessageHandler(
        [](const backend::ScriptMessage&) { throw std::runtime_error("boom"); });
    // The exception must not pass out of the client into the socket's code; it ends in the log and
    // the connection stays up.
    rig.socket().serverSend({{"@class", ".ScriptMessage"}});
    EXPECT_TRUE(rig.logged("boom"));
    EXPECT_TRUE(rig.socket().Connected());
}

TEST(BackendClientToken, PersistedAndNeverLogged) {
    ClientRig rig;
    rig.connectAndAuthenticate();
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"authToken", "SECRET-TOKEN-42"}});
    EXPECT_EQ(rig.savedSettings["authToken"], "SECRET-TOKEN-42");
    EXPECT_EQ(rig.client->authToken(), "SECRET-TOKEN-42");
    // An answer may carry a new one, even nested deeper in other frames.
    auto r = rig.client->getRequestBuilder().createDeviceAuthenticationRequest();
    r->setDeviceId("dev").setDeviceOS("linux").send(nullptr);
    // Two tokens in one frame: the one at the top level, 43, is the one that stays, not the one
    // inside "scriptData".
    rig.socket().serverSend({{"requestId", rig.socket().sent.back()["requestId"]},
                             {"authToken", "SECRET-TOKEN-43"},
                             {"scriptData", {{"authToken", "SECRET-TOKEN-44"}}}});
    EXPECT_EQ(rig.savedSettings["authToken"], "SECRET-TOKEN-43");
    // This frame cannot be parsed, so a token in it can only be hidden by working on the raw text;
    // the loop below would find it in a log line that quoted the frame.
    rig.socket().serverSendText("{\"authToken\":\"SECRET-TOKEN-45\" broken");
    // A new challenge makes the client send its current token, which puts that outgoing frame,
    // too, to the test of the log.
    rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "again"}});
    EXPECT_TRUE(rig.logged("Got authtoken"));
    EXPECT_TRUE(rig.logged("sending:"));
    for (const auto& line : rig.logs) EXPECT_EQ(line.find("SECRET-TOKEN"), std::string::npos) << line;

    rig.settingsFail = true;
    // With saving made to fail, the new token must still be used in memory, so the running session
    // goes on with it. The frame also shows that a token is taken without any "@class".
    rig.socket().serverSend({{"authToken", "SECRET-TOKEN-46"}});
    EXPECT_TRUE(rig.logged("UNABLE TO SAVE SETTINGS"));
    EXPECT_EQ(rig.client->authToken(), "SECRET-TOKEN-46");
}

}  // namespace
