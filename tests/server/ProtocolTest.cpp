// The connection protocol: challenge, request ids, bad input, sign-in kinds, restart.
#include "MatchSteps.h"

#include "server/Crypto.h"
#include "server/SocialProvider.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <fstream>

#include "support/LocalBackend.h"

namespace srvtest {
namespace {

TEST(BackendProtocol, HmacOfTheChallengeMatchesTheReferenceVector) {
    EXPECT_EQ(srv::Crypto::hmacBase64("TESTSECRET0123456789abcdefghijkl", "nonce-123"),
              "hDzRf2Z63INJJ855UFWYoihLYmZGrzx4TNyZgS4W+YI=");
}

TEST(BackendProtocol, RefusesBadInputAndKeepsServingTheOtherClients) {
    ServerHarness server;
    auto bystander = server.guest("UI_BYSTANDER0001");

    // A wrong HMAC: an error, then the connection is closed.
    {
        TestClient c(server.port(), server.caFile(), "/ws/" + server.apiKey());
        ASSERT_TRUE(c.connected());
        auto challenge = c.waitFor([](const Json& j) { return j.contains("nonce"); });
        ASSERT_TRUE(challenge);
        c.send({{"@class", ".AuthenticatedConnectRequest"},
                {"hmac", srv::Crypto::hmacBase64("wrong", (*challenge)["nonce"].get<std::string>())}});
        auto answer = c.next();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->contains("error"));
        EXPECT_TRUE(c.waitClosed());
    }
    // A wrong API key in the path: refused in the handshake object.
    {
        TestClient c(server.port(), server.caFile(), "/ws/000000WRONG0");
        ASSERT_TRUE(c.connected());
        auto answer = c.next();
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->contains("error"));
        EXPECT_TRUE(c.waitClosed());
    }
    // A connection that never answers the challenge is closed.
    {
        ServerHarness quick([](srv::ServerSettings& s) { s.handshakeTimeoutSec = 0.3; });
        TestClient c(quick.port(), quick.caFile(), "/ws/" + quick.apiKey());
        ASSERT_TRUE(c.connected());
        EXPECT_TRUE(c.waitClosed(3s));
    }
    // Requests before authentication get an error with their request id; then the
    // challenge can still be answered.
    {
        TestClient c(server.port(), server.caFile(), "/ws/" + server.apiKey());
        ASSERT_TRUE(c.connected());
        Json early = c.request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_EARLY0000001"}});
        EXPECT_TRUE(early.contains("error")) << early.dump();
        EXPECT_TRUE(c.authenticate(server.secret()));
    }
    auto c = server.connect();
    // Requests that need a signed-in player.
    Json anon = c->request({{"@class", ".AccountDetailsRequest"}});
    EXPECT_EQ(anon["error"]["authentication"], "NOTAUTHORIZED");
    // Malformed JSON, a non-object, deep nesting.
    for (const std::string& bad : {std::string("{not json"), std::string("[1,2,3]"), std::string(200, '[')}) {
        c->sendText(bad);
        auto answer = c->next();
        ASSERT_TRUE(answer) << bad;
        EXPECT_TRUE(answer->contains("error")) << bad;
    }
    // Unknown class, unknown event key; the request id comes back as the same JSON string.
    Json unknown = c->request({{"@class", ".TeleportRequest"}});
    EXPECT_TRUE(unknown.contains("error"));
    c->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", "UI_PROTO0000001"}});
    Json noKey = c->event("Game_Teleport", Json::object());
    EXPECT_TRUE(noKey.contains("error"));
    // Display names are checked: markup, length, blanks, and names that show as nothing
    // (fillers, blank and invisible characters, stacked accents).
    for (std::string name : {std::string("<b>x</b>"), std::string("ab"), std::string(40, 'x'), std::string(" lead"),
                             std::string("\u3164\u3164\u3164"), std::string("\u2800\u2800\u2800"),
                             std::string("\u3000\u3000\u3000"), std::string("\u00AD\u061C\u180E\uFFA0"),
                             std::string("\u115F\u1160\u115F"), std::string("Bob\u0301\u0302\u0303")}) {
        Json r = c->request({{"@class", ".ChangeUserDetailsRequest"}, {"displayName", name}});
        EXPECT_EQ(r["error"]["displayName"], "INVALID") << name;
    }
    Json renamed = c->request({{"@class", ".ChangeUserDetailsRequest"}, {"displayName", "Zoé 42"}});
    EXPECT_FALSE(renamed.contains("error")) << renamed.dump();
    EXPECT_EQ(c->request({{"@class", ".AccountDetailsRequest"}})["displayName"], "Zoé 42");
    EXPECT_FALSE(c->event("User_SetInfos", {{"languageCode", "fr"}}).contains("error"));
    EXPECT_EQ(c->event("Ping", {{"cKey", "123_4"}})["scriptData"]["cKey"], "123_4");
    // An oversized frame closes that connection only.
    c->sendText(std::string(70 * 1024, ' '));
    EXPECT_TRUE(c->waitClosed());
    EXPECT_FALSE(bystander->request({{"@class", ".AccountDetailsRequest"}}).contains("error"));
}

TEST(BackendProtocol, DeveloperAndSocialSignInsNeedTheServersOwnCredentials) {
    std::filesystem::path dir = makeTempDir();
    {
        std::ofstream cfg(dir / "server-config.json");
        cfg << R"({"devAccounts": [{"userName": "tester", "password": "s3cret-pass", "displayName": "Tester"}]})";
    }
    {
        ServerHarness server({}, dir);
        auto c = server.connect();
        Json bad = c->request({{"@class", ".AuthenticationRequest"}, {"userName", "tester"}, {"password", "nope"}});
        EXPECT_TRUE(bad.contains("error"));
        Json good =
            c->request({{"@class", ".AuthenticationRequest"}, {"userName", "tester"}, {"password", "s3cret-pass"}});
        EXPECT_EQ(good["displayName"], "Tester") << good.dump();

        // Social sign-in: a forged token is refused; the provider's token works, and
        // linking attaches it to the signed-in guest.
        EXPECT_TRUE(c->request({{"@class", ".FacebookConnectRequest"}, {"accessToken", "abcd.ef"}}).contains("error"));
        auto [status, body] = httpsGet(server.port(), server.caFile(), "/social/token?user=fan42&name=Fan");
        ASSERT_EQ(status, 200) << body;
        std::optional<std::string> token = Json::parse(body)["accessToken"].get<std::string>();
        EXPECT_EQ(httpsGet(server.port(), server.caFile(), "/social/token?user=bad%20id").first, 400);
        EXPECT_EQ(httpsGet(server.port(), server.caFile(), "/elsewhere").first, 404);
        std::string secret = srv::Credentials::readFile(dir / "social-secret");
        secret.pop_back();
        srv::SocialProvider social(secret);
        auto guest = server.guest("UI_LINKME000001");
        Json linked = guest->request(
            {{"@class", ".FacebookConnectRequest"}, {"accessToken", *token}, {"doNotLinkToCurrentPlayer", false}});
        EXPECT_EQ(linked["userId"], guest->userId) << linked.dump();
        EXPECT_EQ(linked["newPlayer"], false);
        auto other = server.connect();
        Json viaSocial = other->request({{"@class", ".FacebookConnectRequest"}, {"accessToken", *token}});
        EXPECT_EQ(viaSocial["userId"], guest->userId);
        // A name linked to an account gets no new token: it would open that account.
        EXPECT_EQ(httpsGet(server.port(), server.caFile(), "/social/token?user=fan42&name=Fan").first, 409);
        auto fresh = social.issue("newfan", "New Fan", 4102444800000LL - 1000);
        Json created = other->request({{"@class", ".FacebookConnectRequest"}, {"accessToken", *fresh}});
        EXPECT_EQ(created["newPlayer"], true) << created.dump();
        EXPECT_EQ(created["displayName"], "New Fan");
        // Another player (the developer account) asks to link the same social account: told
        // whose it is, but still signed in as themself until a sign-in without linking (which
        // ends the other sessions of that account).
        std::string testerId = good["userId"];
        Json taken = c->request(
            {{"@class", ".FacebookConnectRequest"}, {"accessToken", *token}, {"doNotLinkToCurrentPlayer", false}});
        EXPECT_EQ(taken["userId"], guest->userId) << taken.dump();
        EXPECT_EQ(taken["newPlayer"], false);
        EXPECT_FALSE(taken.contains("authToken")) << "no sign-in to the other account";
        EXPECT_EQ(c->request({{"@class", ".AccountDetailsRequest"}})["userId"], testerId);
        Json moved = c->request({{"@class", ".FacebookConnectRequest"}, {"accessToken", *token}});
        EXPECT_EQ(moved["userId"], guest->userId);
        EXPECT_EQ(c->request({{"@class", ".AccountDetailsRequest"}})["userId"], guest->userId);
    }
    // Without --dev neither kind is accepted and the provider is closed.
    {
        ServerHarness server([](srv::ServerSettings& s) { s.dev = false; }, dir);
        EXPECT_EQ(httpsGet(server.port(), server.caFile(), "/social/token?user=fan42&name=Fan").first, 404);
        auto c = server.connect();
        EXPECT_TRUE(
            c->request({{"@class", ".AuthenticationRequest"}, {"userName", "tester"}, {"password", "s3cret-pass"}})
                .contains("error"));
    }
    std::filesystem::remove_all(dir);
}

// An address of this machine other than the loopback one, or "" when it has none.
std::string outsideAddress() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "";
    std::string found;
    for (ifaddrs* i = list; i && found.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

TEST(BackendProtocol, SocialTokensAreMintedForThisMachineOnly) {
    std::string outside = outsideAddress();
    if (outside.empty()) GTEST_SKIP() << "this machine has no address besides the loopback one";
    ServerHarness server([](srv::ServerSettings& s) { s.host = "0.0.0.0"; });
    const std::string target = "/social/token?user=visitor&name=Visitor";
    EXPECT_EQ(httpsGet(server.port(), server.caFile(), target, outside).first, 403);
    EXPECT_EQ(httpsGet(server.port(), server.caFile(), target).first, 200);
}

TEST(BackendProtocol, ARestartKeepsAccountsAndEndsOpenMatchesWithoutAResult) {
    std::filesystem::path dir = makeTempDir();
    std::string userId, device, started, found;
    {
        ServerHarness server({}, dir);
        Pair p = matchUp(server, "UI_RESTART00001", "UI_RESTART00002");
        ASSERT_TRUE(startMatch(p).is_object());
        userId = p.seat1->userId;
        device = p.seat1->deviceId;
        started = p.matchId;
        // A match found and not yet started: nothing of it is stored.
        Pair q = matchUp(server, "UI_RESTART00003", "UI_RESTART00004");
        found = q.matchId;
        server.stop();
    }
    {
        ServerHarness server({}, dir);
        auto c = server.connect();
        Json again = c->request({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", device}});
        EXPECT_EQ(again["userId"], userId);
        EXPECT_EQ(again["newPlayer"], false);
        Json r = c->event("Game_GetRewards", {{"MatchId", started}});
        EXPECT_EQ(r["error"]["match"], "NO_RESULT") << r.dump();
        auto d = server.guest("UI_RESTART00003");
        EXPECT_EQ(d->event("Game_GetRewards", {{"MatchId", found}})["error"]["match"], "UNKNOWN");
    }
    std::filesystem::remove_all(dir);
}

TEST(BackendProtocol, TheExecutableDocumentsEveryFlag) {
    auto help = testsupport::LocalBackend::run({"--help"});
    EXPECT_EQ(help.status, 0);
    const std::string& out = help.output;
    for (const char* flag : {"--data-dir",
                             "--host",
                             "--port",
                             "--dev",
                             "--config",
                             "--matchmaking-timeout",
                             "--leaver-timeout",
                             "--max-frame",
                             "--max-pending",
                             "--request-rate",
                             "--request-burst",
                             "--write-cost",
                             "--journal-limit",
                             "--connections-per-address",
                             "--unsigned-per-address",
                             "--exempt-loopback",
                             "--send-queue",
                             "--unsigned-frame",
                             "--unsigned-rate",
                             "--unsigned-burst",
                             "--address-kb-rate"}) {
        EXPECT_NE(out.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
}  // namespace srvtest
