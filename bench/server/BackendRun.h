#pragma once
// What the backend's load runs share: the backend process they drive (the one the tests start,
// testsupport::LocalBackend) with what they read of it, and their clients' way in (the TLS
// trust, the connection, the answer to the challenge).
#include "server/Crypto.h"
#include "server/Json.h"
#include "support/LocalBackend.h"
#include "wss/Stream.h"

#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace benchserver {

// The backend of a run: this build's executable (or the one BROBS_BACKEND_EXE names) on a
// free port of 127.0.0.1 with a throw-away data folder, quiet, outside developer mode, with
// gold enough for every purchase of a run and `flags`; stopped with the object.
class ServerProcess {
public:
    explicit ServerProcess(const std::vector<std::string>& flags = {}) : vProcess(options(flags)) {
        if (!vProcess.ready()) throw std::runtime_error("the backend did not start:\n" + vProcess.output());
        port = static_cast<unsigned short>(std::stoi(vProcess.port));
        dir = vProcess.dataDir;
        caFile = vProcess.caFile;
        secret = vProcess.secret;
        std::ifstream in(dir / "api-key");
        std::getline(in, apiKey);
    }

    unsigned short port = 0;
    std::filesystem::path dir;  // its data folder
    std::string apiKey, secret, caFile;

    // A field of its /proc status in KB ("VmRSS:", "VmHWM:"); -1 when it cannot be read.
    long memoryKb(const char* field) const {
        std::ifstream in("/proc/" + std::to_string(vProcess.pid()) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
        }
        return -1;
    }
    // Processor time it has used, in seconds.
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(vProcess.pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto close = text.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14 || i == 15) ticks += std::stod(f);
        }
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    // MB of a file of its data folder (0 when it is not there).
    double fileMb(const char* name) const {
        std::error_code ec;
        auto size = std::filesystem::file_size(dir / name, ec);
        return ec ? 0.0 : static_cast<double>(size) / (1024.0 * 1024.0);
    }
    // Stops it; its data folder stays until the object ends.
    void stop() { vProcess.stop(); }

private:
    static testsupport::LocalBackend::Options options(const std::vector<std::string>& flags) {
        testsupport::LocalBackend::Options o;
        o.config = R"({"starter": {"gold": 1000000000}})";
        o.dev = false;
        o.flags = flags;
        return o;
    }

    testsupport::LocalBackend vProcess;
};

// A client context that trusts only the backend's certificate authority, for 127.0.0.1.
inline void trustBackend(boost::asio::ssl::context& tls, const ServerProcess& server) {
    tls.load_verify_file(server.caFile);
    tls.set_verify_mode(boost::asio::ssl::verify_peer);
    tls.set_verify_callback(boost::asio::ssl::host_name_verification("127.0.0.1"));
}

// Connects `ws` to the backend's WebSocket (TCP without Nagle's delay, TLS, the upgrade with
// its API key), from `source` when one is given (another loopback address such as 127.0.0.2);
// `done(error)` once it is open or has failed.
inline void connectTo(wss::Stream& ws, const ServerProcess& server, const wss::Handler& done,
                      const std::string& source = "") {
    namespace asio = boost::asio;
    using tcp = asio::ip::tcp;
    if (!source.empty()) {
        wss::Error ec;
        ws.socket().open(tcp::v4(), ec);
        if (!ec) ws.socket().bind(tcp::endpoint(asio::ip::make_address(source), 0), ec);
        if (ec) return done(ec);
    }
    auto target = "/ws/" + server.apiKey;
    ws.asyncConnect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), server.port),
                    [&ws, target, done](const wss::Error& e) {
                        if (e) return done(e);
                        ws.setNoDelay();
                        ws.asyncTlsHandshake(wss::Stream::Side::Client, [&ws, target, done](const wss::Error& e1) {
                            if (e1) return done(e1);
                            ws.asyncHandshake("127.0.0.1", target, done);
                        });
                    });
}

// The answer to the backend's challenge (a message with a nonce): its HMAC with the app
// secret. Null for any other message.
inline srv::Json challengeAnswer(const srv::Json& j, const std::string& secret) {
    if (!j.is_object() || !j.contains("nonce")) return nullptr;
    return {{"@class", ".AuthenticatedConnectRequest"},
            {"hmac", srv::Crypto::hmacBase64(secret, j["nonce"].get<std::string>())}};
}

// Whether the message tells that the challenge was answered: the client may sign in.
inline bool isConnected(const srv::Json& j) {
    return j.is_object() && j.contains("data") && j["data"].is_object() && j["data"].contains("OnConnected");
}

// The value below which a share `p` of the samples lie (-1 without samples).
inline double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace benchserver
