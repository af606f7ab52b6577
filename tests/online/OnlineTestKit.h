/*
 * Test scaffolding for driving one session by hand. A test builds a Rig, calls connect() to open
 * the fake socket and play the server's side of the handshake, then signIn() if it needs an
 * account. After that it works in a loop: call the session, read the frame it sent with last() or
 * lastEvent(), reply with answer() or push(), and check the shell's calls, the traces or the
 * session itself. The JSON builders supply the bodies of those replies. The socket record and the
 * shell are shared between the rig and the session, so the test sees what the session did without
 * asking it.
 */
#pragma once
// A session on a headless host whose backend client talks to a fake socket: the test plays
// the backend (reads what the client sent, answers it, pushes messages, or lets the client's
// own 5-second time-out answer), and a fake shell records what the session asked of the
// application (navigation, message boxes, notifications).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "backend/BackendClient.h"
#include "backend/BackendTestKit.h"
#include "backend/HostBackendScheduler.h"
#include "online/MatchEvent.h"
#include "online/Online.h"
#include "online/OnlineShell.h"
#include "online/Online_User.h"
#include "runtime/TempDir.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/Trace.h"

namespace onlinetest {

using backend::Json;
using backend::JsonPtr;
using backendtest::FakeSocket;

class FakeShell : public OnlineShell {
public:
    // Compared by address only. While it is null no session counts as current, so a test can make
    // its session stale by pointing this elsewhere.
    const Online* current = nullptr;
    std::vector<std::string> calls;  // "openLogin", "message:<html>", "notify:<code>:<kind>", ...
    // Close callbacks are kept here and not run: the test calls one to play the user closing the
    // box. Both kinds of message append here in the order shown, so an index here is not an index
    // into calls.
    std::vector<std::function<void()>> messageCloses;
    std::string language = "fr";

    bool isCurrentSession(const Online& s) const override { return &s == current; }
    void openLogin() override { calls.push_back("openLogin"); }
    void goMainMenu() override { calls.push_back("goMainMenu"); }
    void onCantConnect() override { calls.push_back("onCantConnect"); }
    void reconnectServer() override { calls.push_back("reconnectServer"); }
    void reconnectServerPreview() override { calls.push_back("reconnectServerPreview"); }
    void stopServerTimeout() override { calls.push_back("stopServerTimeout"); }
    void restartApp(bool show) override { calls.push_back(std::string("restartApp:") + (show ? "true" : "false")); }
    void showMessage(const std::string& html, std::function<void()> onClose, bool onScreen) override {
        // The two kinds get different prefixes, so has("message:") does not match a box shown with
        // onScreen set.
        calls.push_back(std::string(onScreen ? "screenMessage:" : "message:") + html);
        messageCloses.push_back(std::move(onClose));
    }
    // Returns the key itself, so expected texts in tests are keys and do not depend on a
    // translation.
    std::string getText(const std::string& key) override { return key; }
    std::string currentLanguage() override { return language; }
    void notifyScreen(Online_Char& piece, const std::string& kind) override {
        calls.push_back("notify:" + piece.vCharId + ":" + kind);
    }
    void stopRunningMatch() override { calls.push_back("stopRunningMatch"); }
    void openUrl(const std::string& url) override { calls.push_back("openUrl:" + url); }

    // Counts whole entries: count("notify:PA_001") is 0 when the entry recorded is
    // "notify:PA_001:" followed by a kind. Use has() to match by prefix.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    bool has(const std::string& prefix) const {
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

// The server configuration of a sign-in answer.
inline Json serverConfig(const std::string& version = "0.1", int reviewing = 0) {
    return {{"suddendeath", {{"SD_Round", 12}, {"SD_Seconds", 1800}, {"SD_WidthInc", 51}, {"SD_RoundTimer", 15}}},
            {"xpLevels", {0, 10, 25, 45}},
            {"upgrade", {{"upgradePrices", {1, 1, 2, 2, 3}}, {"upgradeTimes", {300, 600}}}},
            {"speedup", {{"timeSlots", {0, 10, 30, 60}}, {"timePrices", {1, 2, 3, 4}}}},
            {"game_misc", {{"timeout_leaver_client", 10}}},
            {"misc", {{"version_server", version}, {"apple_reviewing", reviewing}}},
            {"cards_availability", {{"cards", {"BA"}}}}};
}

inline Json piece(const std::string& name, int position, const std::string& status = "active", int force = 1,
                  int speed = 2, int vitality = 3) {
    return {{"Name", name},         {"Attributes", {{"Force", force}, {"Speed", speed}, {"Vitality", vitality}}},
            {"Position", position}, {"NbUpgrades", 0},
            {"Categ", "C"},         {"Status", status}};
}

// A match message as the session hands it to a match screen: decoded from its wire form.
inline MatchEvent matchMessage(const std::string& info, const Json* args = nullptr) {
    // The arguments are copied into a shared object, so the caller's Json may go away afterwards.
    // Without arguments a null pointer is passed, which is not the same as an empty object.
    return MatchEvent::decode(info, args ? std::make_shared<Json>(*args) : nullptr);
}

// An account-details answer of a full squad.
inline Json accountDetails(const std::string& userId, const std::string& name = "Player") {
    // The four characters cover different cases: positions 1 to 3 are filled, the third by one in
    // training, and the fourth has position 0. The goods include a count of zero and the currency
    // has a fraction.
    return {{"@class", ".AccountDetailsResponse"},
            {"userId", userId},
            {"displayName", name},
            {"currency1", 42.7},
            {"location", {{"country", "FR"}}},
            {"virtualGoods", {{"BA", 2}, {"G10", 3}, {"AF", 0}, {"AS", 1}}},
            {"scriptData",
             {{"Now", 1767268800000.0},
              {"trophies", 7},
              {"XP", {{"points", 12}, {"level", 2}}},
              {"NextRegCardTime", 1500},
              {"Shirts", {{"SA_001", true}}},
              {"ActiveShirt", "SA_001"},
              {"Characters",
               {{"PA_001", piece("Paulo", 1)},
                {"PA_002", piece("Hugo", 2)},
                {"PA_003", piece("Enzo", 3, "training")},
                {"PA_004", piece("Nico", 0)}}}}}};
}

// Sets process-wide state (data directory, trace sink, Global flags) and resets part of it at the
// end, so two rigs must not be alive at once.
struct Rig {
    TempDir dir;
    rt::HeadlessHost host;
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::shared_ptr<FakeSocket::Shared> sockets = std::make_shared<FakeSocket::Shared>();
    std::shared_ptr<Online> online;
    std::vector<std::string> traces;
    rt::TraceSink previousSink;
    std::vector<bool> connects;
    int disconnects = 0;

    Rig() {
        rt::setDataDirectory(dir.str());
        // The text arrives as a view, so it is copied into traces. The sink captures this rig,
        // which is why the destructor must put the previous one back.
        previousSink = rt::setTraceSink([this](std::string_view t) { traces.emplace_back(t); });
        Global::vTraceOutput = true;
        Global::vVersion = "nc";
        Global::vServerPreview = false;
        Global::vServerPreviewFlag = true;
        online = make();
        shell->current = online.get();
    }
    ~Rig() {
        // The session goes first, while the sink, the data directory and the members it may still
        // use are in place. Left to member order, traces would be destroyed before it.
        online.reset();
        Global::vTraceOutput = false;
        rt::setTraceSink(previousSink);
        rt::setDataDirectory("");
    }

    std::shared_ptr<Online> make() {
        // The factory holds its own reference to the record and not the rig. Each client it makes
        // uses the same record, so frames from before and after a reconnection can be read
        // together.
        auto shared = sockets;
        auto s = std::make_shared<Online>(shell, [shared] {
            auto client = std::make_unique<backend::BackendClient>(
                std::make_shared<backend::HostBackendScheduler>(),
                [shared](backend::BackendSocket::Logger) { return std::make_unique<FakeSocket>(shared); });
            return client;
        });
        s->vServiceUrlLive = "wss://127.0.0.1:8443/ws/TESTKEY";
        s->vServiceUrlPreview = "wss://127.0.0.1:8444/ws/TESTKEY";
        s->vApiSecret = "secret";
        return s;
    }

    // The newest socket. One must exist already, so call init() before this or anything that sends
    // through it.
    FakeSocket& socket() { return *sockets->sockets.back(); }

    void init() {
        online->init([this](bool ok) { connects.push_back(ok); }, [this] { ++disconnects; });
    }
    // Two messages of the same class: the first carries the nonce, the second the session id that
    // completes the connection. The client's own connect requests are left out by requests().
    void handshake() {
        socket().serverOpen();
        socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce"}});
        socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", "S1"}});
    }
    void connect() {
        init();
        handshake();
    }
    // Moves the host's clock, not real time: 250 default steps make 5,000 ms.
    void step(double ms = 20) { host.advance(ms); }

    // The frames the client sent after the handshake.
    std::vector<Json> requests() {
        // Rebuilt as a copy on each call, socket by socket and in sending order within each. A
        // frame sent late on an older socket therefore comes before those of a newer one, and
        // last() follows that order.
        std::vector<Json> out;
        for (auto* s : sockets->sockets) {
            // A slot in the record can be null, so it is skipped.
            if (!s) continue;
            for (const auto& f : s->sent)
                if (f.value("@class", "") != ".AuthenticatedConnectRequest") out.push_back(f);
        }
        return out;
    }
    Json last() {
        auto r = requests();
        return r.empty() ? Json() : r.back();
    }
    // The last logged event of that key, or null.
    Json lastEvent(const std::string& key) {
        auto r = requests();
        for (auto it = r.rbegin(); it != r.rend(); ++it)
            if (it->value("eventKey", "") == key) return *it;
        return Json();
    }
    int countEvents(const std::string& key) {
        int n = 0;
        for (const auto& f : requests()) n += f.value("eventKey", "") == key;
        return n;
    }
    // Answers a request with the given members (the request id is added).
    void answer(const Json& request, Json members) {
        // The id ties the reply to its request, so the request must be a real frame with a
        // requestId, not the null that last() gives when nothing was sent. It replaces an id
        // already in the members.
        members["requestId"] = request["requestId"];
        // Only a default: signIn() passes its own classes and they are kept.
        if (!members.contains("@class")) members["@class"] = ".LogEventResponse";
        socket().serverSend(members);
    }
    void answerData(const Json& request, const Json& scriptData) { answer(request, {{"scriptData", scriptData}}); }
    void answerError(const Json& request, const Json& error) { answer(request, {{"error", error}}); }
    // Carries no request id, so it reaches the client as a message of the server's own and not as
    // a reply.
    void push(const Json& message) { socket().serverSend(message); }
    void pushScript(const Json& data) { push({{"@class", ".ScriptMessage"}, {"data", data}}); }

    // Signs in as a guest and loads a full account.
    void signIn(const std::string& userId = "U1") {
        // Needs connect() first. No step() comes between the calls: the login request must be out
        // when loginGuestAccount() returns, and the details request as soon as the sign-in answer
        // is delivered.
        online->loginGuestAccount([](const std::string&, bool) {}, "IOS", "UI_ABCDEFGHIJKL");
        Json auth = last();
        answer(auth, {{"@class", ".AuthenticationResponse"},
                      {"userId", userId},
                      {"displayName", "Player"},
                      {"newPlayer", false},
                      {"authToken", "TOKEN-SECRET"},
                      {"scriptData", serverConfig()}});
        Json details = last();
        EXPECT_EQ(details.value("@class", ""), ".AccountDetailsRequest");
        Json a = accountDetails(userId);
        answer(details, a);
    }

    bool traced(const std::string& needle) const {
        for (const auto& t : traces)
            if (t.find(needle) != std::string::npos) return true;
        return false;
    }
};

}  // namespace onlinetest
