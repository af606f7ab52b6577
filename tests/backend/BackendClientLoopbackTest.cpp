// The client as the game makes it (host clock, runtime WebSocket, settings, secrets store)
// against a TLS server on 127.0.0.1 that speaks the handshake.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/BackendClient.h"
#include "backend/BackendCrypto.h"
#include "backend/BackendSettings.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/settings/Settings.h"
#include "runtime/store/AtomicFile.h"
#include "runtime_net/LoopbackTlsServer.h"
#include "runtime_net/TestCertificates.h"
#include "support/TestFolders.h"

using backend::Json;
using testnet::LoopbackTlsServer;
using testnet::TestCertificates;

namespace {

// Runs the client twice against a loopback TLS server, once with a writable secrets file and once
// with its writes made to fail. backendAnswer plays the far end: it checks the HMAC over the
// greeting's nonce, grants a session with a token, and echoes requests. The test drives both sides
// in turn, moving the host's clock and then polling the server. The current settings, the data
// directory and the fault hook are global, so each pass sets them before the client is made and
// resets them at its end.
const char* const SECRET = "TESTSECRET0123456789abcdefghijkl";

// The far end: a challenge on open, a session once the HMAC is right, answers by id.
std::optional<std::string> backendAnswer(const std::string& text) {
    // With exceptions switched off, text that is not JSON comes back as a discarded value and gets
    // no answer.
    Json in = Json::parse(text, nullptr, false);
    if (in.is_discarded()) return std::nullopt;
    if (in.value("@class", "") == ".AuthenticatedConnectRequest") {
        // The nonce has to be the one the test sets in the server's greeting, or a correct client
        // would be turned away here.
        if (in.value("hmac", "") != backend::BackendCrypto::hmacSha256Base64(SECRET, "nonce-123")) {
            return Json{{"@class", ".AuthenticatedConnectResponse"}, {"error", {{"hmac", "INVALID"}}}}.dump();
        }
        return Json{{"@class", ".AuthenticatedConnectResponse"}, {"sessionId", "S1"}, {"authToken", "TOKEN-LOOP"}}
            .dump();
    }
    // Returns the id unchanged so that the client can match the answer, and the whole request
    // under "echo" so that the test can see what arrived.
    if (in.contains("requestId")) {
        return Json{{"requestId", in["requestId"]}, {"@class", ".LogEventResponse"}, {"scriptData", {{"echo", in}}}}
            .dump();
    }
    return std::nullopt;
}

// A file that cannot be opened reads as an empty string, so a missing secrets file fails the
// comparisons below instead of throwing.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The token goes to the secrets file; when that file cannot be written (a full disk), the
// client says so in its log and goes on, and the old file stays whole.
TEST(BackendClientLoopback, HandshakeRequestAndTokenInTheSecretsStore) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "the secrets file cannot be written" : "room on the disk");
        testsupport::TempFolder folder("brobs-backend-test");
        const std::filesystem::path& dir = folder.path();
        auto secrets = dir / "secrets.json";
        const std::string old = R"({"authToken":"OLD-TOKEN","other":"kept"})";
        if (full) {
            // The stream is a temporary that closes at the end of the statement, so the old
            // content is on disk before the client starts.
            std::ofstream(secrets) << old;
            // The hook answers true for the secrets file alone, so atomic writes to other paths
            // are left as they are.
            rt::AtomicFile::setFaultHookForTests(
                [secrets](std::string_view, const std::string& path) { return path == secrets.string(); });
        }
        auto authority = TestCertificates::makeAuthority("brobs test authority");
        std::string caFile = (dir / "ca.pem").string();
        std::ofstream(caFile) << authority.certPem;
        LoopbackTlsServer server(TestCertificates::makeServer(authority, "127.0.0.1"));
        server.setGreeting(Json{{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce-123"}}.dump());
        server.setResponder(backendAnswer);

        rt::HeadlessHost host;
        rt::Settings settings;
        backend::defineSettings(settings);
        settings.set("ca-file", caFile);
        settings.set("backend-host", "127.0.0.1");
        settings.set("backend-port", std::to_string(server.port()));
        rt::Settings::setCurrent(&settings);
        rt::setDataDirectory(dir.string());

        std::vector<bool> availability;
        std::vector<std::string> logs;
        std::optional<Json> answer;
        {
            backend::BackendClient client;
            client.setAvailabilityCallback([&](bool a) { availability.push_back(a); })
                .setLogger([&](const std::string& l) { logs.push_back(l); })
                .setApiKey("123456ABCDEF")
                .setApiSecret(SECRET);
            EXPECT_EQ(client.getUrl(), "wss://127.0.0.1:" + std::to_string(server.port()) + "/ws/123456ABCDEF");
            client.connect();
            // Sent straight after connect(), before the handshake can have finished, so the
            // request has to wait in the client for the session.
            client.getRequestBuilder()
                .createLogEventRequest()
                ->setEventKey("Game_Orders")
                .send([&](const backend::LogEventResponse& r) {
                    if (auto data = r.getScriptData()) answer = *data;
                });

            // The host's clock follows the real one, so that the request's time-out counts the
            // seconds the loopback server really takes on a busy machine.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            auto last = std::chrono::steady_clock::now();
            // Ends with the answer or after five real seconds, so a broken handshake fails the
            // test instead of hanging it.
            while (!answer && std::chrono::steady_clock::now() < deadline) {
                auto now = std::chrono::steady_clock::now();
                host.advance(std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
                server.poll();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ((*answer)["echo"]["eventKey"], "Game_Orders");
            EXPECT_EQ(availability, std::vector<bool>{true});
            EXPECT_EQ(client.sessionId(), "S1");

            client.disconnect();
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The loss of availability may arrive some turns after disconnect(), so both sides are
            // kept running until it is reported or the time is up.
            while (availability.size() < 2 && std::chrono::steady_clock::now() < deadline) {
                host.step();
                server.poll();
            }
            EXPECT_EQ(availability, (std::vector<bool>{true, false}));
        }
        // The client is destroyed by now; these turns let the closing exchange reach the server,
        // where 1000 is the WebSocket code for a normal closure.
        for (int i = 0; i < 20; ++i) host.step(), server.poll();
        EXPECT_EQ(server.lastClientCloseCode(), 1000);
        rt::AtomicFile::setFaultHookForTests({});

        bool unsaved = std::any_of(logs.begin(), logs.end(),
                                   [](const std::string& l) { return l.find("UNABLE TO SAVE SETTINGS") != l.npos; });
        // Equality covers both passes: a failed save must be logged, and a good one must not log a
        // failure.
        EXPECT_EQ(unsaved, full);
        if (full) {
            EXPECT_EQ(fileText(secrets), old) << "the old file stays whole";
        } else {
            Json stored = Json::parse(fileText(secrets), nullptr, false);
            EXPECT_EQ(stored.value("authToken", ""), "TOKEN-LOOP");
        }
        struct stat st {};
        ASSERT_EQ(::stat(secrets.c_str(), &st), 0);
        // Only the written file is checked for owner-only access, because in the other pass the
        // test itself made the file with default permissions.
        if (!full) {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        // Neither a finished nor a failed save may leave a temporary file beside the secrets.
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
        for (const auto& l : logs) EXPECT_EQ(l.find("TOKEN-LOOP"), std::string::npos) << l;

        // The settings object is local to this pass, so the global pointer to it has to go before
        // the object does.
        rt::Settings::setCurrent(nullptr);
        rt::setDataDirectory("");
    }
}

}  // namespace
