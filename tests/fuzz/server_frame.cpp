// Any text as one frame from a client to the local backend's protocol core and its services
// (accounts, matches, squad jobs, shop, boards), driven in memory through its transport
// interface: on a connection that has not answered the challenge, on
// one that has but has not signed in, on a signed-in player's, and on both seats of a
// started match. In the text, $MATCH, $SEAT1 and $SEAT2 stand for the match id and the
// seats' user ids, which are random, so that seeds reach the match's handlers. The backend
// answers or refuses; nothing may crash, hang or leak. The clock then runs on so that the
// time-outs of searches, handshakes and leavers happen too.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "server/AccountService.h"
#include "server/Backend.h"
#include "server/BoardService.h"
#include "server/Crypto.h"
#include "server/GameConfig.h"
#include "server/MatchService.h"
#include "server/ShopService.h"
#include "server/SquadService.h"
#include "server/Storage.h"

namespace {

using srv::ConnId;
using srv::Json;

constexpr const char* API_KEY = "FUZZKEY";
constexpr const char* APP_SECRET = "FUZZSECRET0123456789abcdefghijkl";

// The network side: what the backend sends, and the connections it closes.
class Wire : public srv::Transport {
public:
    void send(ConnId conn, std::string text, bool) override { sent[conn].push_back(std::move(text)); }
    void close(ConnId conn) override { closing.insert(conn); }
    void abort(ConnId conn) override { closing.insert(conn); }

    // The first message sent to `conn` that has `key`.
    Json find(ConnId conn, const char* key) const {
        auto it = sent.find(conn);
        if (it == sent.end()) return Json();
        for (const auto& text : it->second) {
            Json j = Json::parse(text, nullptr, false);
            if (j.is_object() && j.contains(key)) return j;
        }
        return Json();
    }

    std::map<ConnId, std::vector<std::string>> sent;
    std::set<ConnId> closing;
};

// One backend with its services on an in-memory database.
struct World {
    int64_t clock = 1767268800000;
    Wire wire;
    srv::Storage storage{":memory:"};
    srv::Backend backend;
    srv::AccountService accounts{backend};
    srv::MatchService matches{backend};
    srv::SquadService squads{backend};
    srv::ShopService shop{backend};
    srv::BoardService boards{backend};
    std::set<ConnId> open;

    static srv::BackendOptions options() {
        srv::BackendOptions o;
        o.apiKey = API_KEY;
        o.appSecret = APP_SECRET;
        o.socialSecret = "FUZZSOCIAL";
        o.quiet = true;
        return o;
    }

    World() : backend(storage, srv::GameConfig::fromJson(Json::object()), options(), wire, [this] { return clock; }) {}

    ~World() {
        for (ConnId c : open) backend.onClosed(c);
    }

    // Delivers a text, then ends the connections that the backend closed, as the network does.
    void text(ConnId conn, const std::string& t) {
        if (!open.count(conn)) return;
        backend.onText(conn, t);
        for (ConnId c : wire.closing) {
            if (open.erase(c)) backend.onClosed(c);
        }
        wire.closing.clear();
    }

    void connect(ConnId conn) {
        open.insert(conn);
        backend.onOpen(conn, API_KEY);
    }

    void authenticate(ConnId conn) {
        connect(conn);
        Json challenge = wire.find(conn, "nonce");
        std::string nonce = challenge.is_object() ? challenge.value("nonce", "") : "";
        Json answer = {{"@class", ".AuthenticatedConnectRequest"},
                       {"hmac", srv::Crypto::hmacBase64(APP_SECRET, nonce)}};
        text(conn, answer.dump());
    }

    // Signs in as a guest; returns the user id.
    std::string signIn(ConnId conn, const std::string& device) {
        authenticate(conn);
        text(conn,
             Json({{"@class", ".DeviceAuthenticationRequest"}, {"deviceId", device}, {"requestId", "r0"}}).dump());
        Json r = wire.find(conn, "userId");
        return r.is_object() ? r.value("userId", "") : "";
    }

    void event(ConnId conn, Json attributes) {
        attributes["@class"] = ".LogEventRequest";
        text(conn, attributes.dump());
    }

    void runClock() {
        for (int i = 0; i < 10; ++i) {
            clock += 10000;
            backend.onTick();
        }
    }
};

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string frame(reinterpret_cast<const char*>(data), size);
    {
        World w;
        w.connect(1);
        w.text(1, frame);  // the challenge is unanswered
        w.authenticate(2);
        w.text(2, frame);  // no one signed in
        w.signIn(3, "fuzzdevice0");
        w.text(3, frame);
        w.runClock();
    }
    {
        // Two players matched, the match created and both ready.
        World w;
        std::string a = w.signIn(1, "fuzzdevice1");
        std::string b = w.signIn(2, "fuzzdevice2");
        Json search = {{"@class", ".MatchmakingRequest"}, {"matchShortCode", "Match_STD"}, {"matchGroup", "0v1"}};
        w.text(1, search.dump());
        w.text(2, search.dump());
        Json found = w.wire.find(1, "matchId");
        std::string match =
            found.is_object() && found["matchId"].is_string() ? found["matchId"].get<std::string>() : "";
        ConnId seat1 = a < b ? 1 : 2, seat2 = a < b ? 2 : 1;
        std::string user1 = a < b ? a : b, user2 = a < b ? b : a;
        w.event(seat1, {{"eventKey", "Game_Create"},
                        {"Player1", user1},
                        {"Player2", user2},
                        {"Terrain", "Foot2"},
                        {"MatchId", match}});
        for (ConnId c : {seat1, seat2}) {
            w.event(c, {{"eventKey", "Game_PlayerReady"},
                        {"SuddendeathVersion", 0},
                        {"Suddendeath", ""},
                        {"TeamDesc", Json::object()},
                        {"MatchId", match}});
        }
        replaceAll(frame, "$MATCH", match);
        replaceAll(frame, "$SEAT1", user1);
        replaceAll(frame, "$SEAT2", user2);
        w.text(seat1, frame);
        w.text(seat2, frame);
        w.runClock();
    }
    return 0;
}
