#include "server/ServerApp.h"

#include "server/AccountService.h"
#include "server/Backend.h"
#include "server/GameConfig.h"
#include "server/MatchService.h"
#include "server/Storage.h"
#include "server/WsServer.h"

#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <sstream>

namespace srv {
namespace {

int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i] == '+' ? ' ' : s[i];
        }
    }
    return out;
}

std::string queryValue(const std::string& target, const std::string& name) {
    auto q = target.find('?');
    if (q == std::string::npos) return "";
    std::istringstream in(target.substr(q + 1));
    std::string pair;
    while (std::getline(in, pair, '&')) {
        auto eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name) return percentDecode(pair.substr(eq + 1));
    }
    return "";
}

}  // namespace

struct ServerApp::Impl {
    ServerSettings settings;
    Credentials credentials;
    boost::asio::io_context ioc{1};
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
    std::unique_ptr<Storage> storage;
    std::unique_ptr<WsServer> network;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<MatchService> matches;
    std::unique_ptr<boost::asio::steady_timer> ticker;
    unsigned short port = 0;

    void tick() {
        ticker->expires_after(std::chrono::milliseconds(200));
        ticker->async_wait([this](const boost::system::error_code& ec) {
            if (ec) return;
            backend->onTick();
            tick();
        });
    }
};

ServerApp::ServerApp(ServerSettings settings) : vImpl(std::make_unique<Impl>()) {
    vImpl->settings = std::move(settings);
}

ServerApp::~ServerApp() {
    if (vImpl->network) vImpl->network->setBackend(nullptr);
}

unsigned short ServerApp::start() {
    Impl& m = *vImpl;
    const ServerSettings& s = m.settings;
    m.credentials = Credentials::ensure(s.dataDir);
    // A file left by an earlier run would name its port: it is written again once this
    // run listens.
    std::error_code stale;
    std::filesystem::remove(s.dataDir / "client-settings.json", stale);
    GameConfig config = GameConfig::load(s.effectiveConfigFile());

    m.tls.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                      boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
                      boost::asio::ssl::context::no_tlsv1_1);
    m.tls.use_certificate_chain_file(m.credentials.certChainFile.string());
    m.tls.use_private_key_file(m.credentials.keyFile.string(), boost::asio::ssl::context::pem);

    m.storage = std::make_unique<Storage>(s.dataDir / "backend.db");
    int aborted = m.storage->abortOpenMatches(wallClockMs());

    WsServer::Limits limits;
    limits.maxFrameBytes = s.maxFrameBytes;
    limits.maxPendingRequests = s.maxPendingRequests;
    m.network = std::make_unique<WsServer>(m.ioc, m.tls, limits);

    BackendOptions o;
    o.apiKey = m.credentials.apiKey;
    o.appSecret = m.credentials.appSecret;
    o.socialSecret = m.credentials.socialSecret;
    o.dev = s.dev;
    o.quiet = s.quiet;
    o.handshakeTimeoutMs = static_cast<int64_t>(s.handshakeTimeoutSec * 1000);
    o.matchmakingTimeoutMs = static_cast<int64_t>(s.matchmakingTimeoutSec * 1000);
    o.leaverTimeoutMs = static_cast<int64_t>(s.leaverTimeoutSec * 1000);
    o.createTimeoutMs = static_cast<int64_t>(s.createTimeoutSec * 1000);
    m.backend = std::make_unique<Backend>(*m.storage, std::move(config), o, *m.network, wallClockMs);
    m.accounts = std::make_unique<AccountService>(*m.backend);
    m.matches = std::make_unique<MatchService>(*m.backend);
    m.network->setBackend(m.backend.get());
    m.network->setHttpHandler([this](const std::string& target) -> HttpAnswer {
        Impl& im = *vImpl;
        if (!im.settings.dev || target.rfind("/social/token", 0) != 0) return {};
        auto token = im.accounts->social().issue(queryValue(target, "user"), queryValue(target, "name"), wallClockMs());
        if (!token) return {400, R"({"error":"bad user"})"};
        Json body = {{"accessToken", *token}};
        return {200, body.dump()};
    });
    m.port = m.network->listen(s.host, static_cast<unsigned short>(s.port));
    if (aborted > 0)
        m.backend->log(std::to_string(aborted) + " match(es) left open by the last run ended without a result");
    // The same facts for scripts that start the server and the game together (no secret
    // in it: the app secret stays in its own file).
    std::string host = s.host == "0.0.0.0" ? "127.0.0.1" : s.host;
    Json client = {{"url", "wss://" + host + ":" + std::to_string(m.port) + "/ws/" + m.credentials.apiKey},
                   {"host", host},
                   {"port", m.port},
                   {"apiKey", m.credentials.apiKey},
                   {"appSecretFile", m.credentials.appSecretFile.string()},
                   {"caFile", m.credentials.caFile.string()}};
    Credentials::writeFileAtomic(s.dataDir / "client-settings.json", client.dump(2) + "\n", 0644);
    m.ticker = std::make_unique<boost::asio::steady_timer>(m.ioc);
    m.tick();
    return m.port;
}

void ServerApp::run(bool handleSignals) {
    std::unique_ptr<boost::asio::signal_set> signals;
    if (handleSignals) {
        signals = std::make_unique<boost::asio::signal_set>(vImpl->ioc, SIGINT, SIGTERM);
        signals->async_wait([this](const boost::system::error_code& ec, int) {
            if (!ec) stop();
        });
    }
    vImpl->ioc.run();
}

void ServerApp::stop() {
    boost::asio::post(vImpl->ioc, [this] {
        vImpl->network->stop();
        if (vImpl->ticker) vImpl->ticker->cancel();
        vImpl->ioc.stop();
    });
}

const Credentials& ServerApp::credentials() const { return vImpl->credentials; }
unsigned short ServerApp::port() const { return vImpl->port; }

std::string ServerApp::clientInstructions() const {
    const Credentials& c = vImpl->credentials;
    std::ostringstream out;
    std::string host = vImpl->settings.host == "0.0.0.0" ? "127.0.0.1" : vImpl->settings.host;
    out << "brobs-backend: listening on wss://" << host << ":" << vImpl->port << "/ws/" << c.apiKey << "\n"
        << "  Point the game's settings at:\n"
        << "    backend URL : wss://" << host << ":" << vImpl->port << "/ws/" << c.apiKey << "\n"
        << "    API key     : " << c.apiKey << " (also in " << c.apiKeyFile.string() << ")\n"
        << "    app secret  : in " << c.appSecretFile.string() << " (readable by its owner only)\n"
        << "    CA file     : " << c.caFile.string() << "\n"
        << "  (the same in " << (vImpl->settings.dataDir / "client-settings.json").string() << ")\n";
    if (vImpl->settings.dev) {
        out << "  Developer mode: local social tokens at https://" << host << ":" << vImpl->port
            << "/social/token?user=ID&name=NAME\n";
    }
    return out.str();
}

}  // namespace srv
