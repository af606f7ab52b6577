/*
 * Builds the backend from its settings and runs it on one event loop. start takes the data
 * directory, loads secrets and configuration, then creates storage, network, backend and services
 * in that order, and only then listens; run blocks in the loop until stop ends it. A timer that
 * re-arms itself drives the backend between requests. stop and stats post their work to the loop,
 * so the objects they touch need no locks of their own here. The helpers at the top prepare the
 * directory, cap the connections and read query strings.
 */
#include "server/ServerApp.h"

#include "server/AccountService.h"
#include "server/AddressKey.h"
#include "server/BoardService.h"
#include "server/GameConfig.h"
#include "server/MatchService.h"
#include "server/ShopService.h"
#include "server/SquadService.h"
#include "server/Storage.h"

#include <fcntl.h>
#include <openssl/ssl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <sstream>

namespace srv {
namespace {

namespace fs = std::filesystem;

// The game's clock when the constructor is given none.
int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Handed to the backend beside the game's clock: it does not jump when the system time is set, nor
// when a test moves the game's time.
int64_t steadyClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Turns %41 into A and + into a space. A % without two hex digits after it is kept as it stands,
// so stoi only sees valid digits and cannot throw.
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

// Returns the first value of that name, or an empty string when the name or the whole query is
// absent. The text is split before it is decoded, so a %26 inside a value becomes & without
// cutting the value short.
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

// The connections served at once: the setting, kept below the process's limit of open
// files less what the rest of the process holds open (the database and its journal twice
// over, the lock file, the listener, the event loop's own descriptors, the standard
// streams, files read and written now and then). Says so in the log.
std::size_t connectionCap(std::size_t wanted, bool quiet) {
    struct rlimit rl {};
    // With no readable or finite limit there is nothing to lower the setting to.
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return wanted;
    auto limit = static_cast<std::size_t>(rl.rlim_cur);
    // With a limit of 1024 and a reserve of 32, room is 992, so a wanted 4096 becomes 992. The
    // comparison comes first because the subtraction is unsigned and would wrap round for a limit
    // below the reserve; one connection is left then.
    std::size_t room = limit > ServerApp::RESERVED_DESCRIPTORS ? limit - ServerApp::RESERVED_DESCRIPTORS : 1;
    std::size_t cap = std::min(wanted, room);
    // A lowered cap is logged even in quiet mode, since the operator gets fewer connections than
    // asked for.
    if (cap < wanted) {
        std::cerr << "brobs-backend: the limit of open files is " << limit << ": at most " << cap
                  << " connections at once instead of " << wanted << " (raise it with ulimit -n)" << std::endl;
    } else if (!quiet) {
        std::cerr << "brobs-backend: the limit of open files is " << limit << ": at most " << cap
                  << " connections at once" << std::endl;
    }
    return cap;
}

// The data directory holds secrets: it is its owner's alone, whether made now or earlier.
void prepareDataDir(const fs::path& dir) {
    if (!fs::exists(dir)) fs::create_directories(dir);
    struct stat st {};
    // The mask 077 picks the group and other bits: a directory of mode 0755 is narrowed to 0700,
    // one of 0700 is left alone.
    if (::stat(dir.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
}

// Takes the data directory for this process: two backends on one directory would
// overwrite each other's accounts. The lock is held until the descriptor is closed (at the
// end of the process, whatever way it ends).
int lockDataDir(const fs::path& dir) {
    fs::path file = dir / "backend.lock";
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor, which
    // would hold the lock after the backend has ended.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the lock file " + file.string());
    // LOCK_NB makes a second backend fail at once instead of waiting for the first to end. The
    // holder's pid is then read from the file for the message.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        std::string pid = n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        throw std::runtime_error("the data directory " + dir.string() + " is in use by another brobs-backend" +
                                 (pid.empty() ? "" : " (process " + pid + ")") +
                                 "; stop that one or choose another --data-dir");
    }
    std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is held, so a refused process never wipes the holder's pid.
    // Cutting the file first removes the tail of a longer pid from an earlier run.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The pid only makes the refusal of a second backend more helpful.
    }
    return fd;
}

}  // namespace

// The order of the members matters, as they are destroyed from the last to the first: the timer
// and the services go before the backend they refer to, the backend before the network and storage
// it was given by reference, and the event loop last.
struct ServerApp::Impl {
    ServerSettings settings;
    Clock clock;
    Credentials credentials;
    boost::asio::io_context ioc{1};
    boost::asio::ssl::context tls{boost::asio::ssl::context::tls_server};
    int lockFd = -1;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<WsServer> network;
    std::unique_ptr<Backend> backend;
    std::unique_ptr<AccountService> accounts;
    std::unique_ptr<MatchService> matches;
    std::unique_ptr<SquadService> squads;
    std::unique_ptr<ShopService> shop;
    std::unique_ptr<BoardService> boards;
    std::unique_ptr<boost::asio::steady_timer> ticker;
    unsigned short port = 0;
    // Highest session count since the last trim, and the count at the previous tick;
    // trimAfterStorm compares the two with the present count.
    std::size_t peakSessions = 0;
    std::size_t lastSessions = 0;

    ~Impl() {
        if (lockFd >= 0) ::close(lockFd);
    }

    // Each run arms the timer once and its handler calls tick again, so the next 200 ms start
    // after the work of this tick is done and ticks never overlap. Cancelling the timer passes an
    // error to the handler, which ends the chain.
    void tick() {
        ticker->expires_after(std::chrono::milliseconds(200));
        ticker->async_wait([this](const boost::system::error_code& ec) {
            if (ec) return;
            backend->onTick();
            trimAfterStorm();
            tick();
        });
    }

    // The memory of many closed connections goes back to the system once they are gone
    // (the count has fallen well below its peak and stopped falling), instead of staying
    // with the allocator.
    void trimAfterStorm() {
        std::size_t live = network->stats().sessions;
        bool settled = live == lastSessions;
        lastSessions = live;
        if (live >= peakSessions) {
            peakSessions = live;
            return;
        }
        // Say the peak is 1000 and the count falls to 600: the first tick that sees 600 only notes
        // it, the second finds it unchanged and 400 below the peak, trims, and makes 600 the new
        // peak. A fall of less than 256 is not worth a trim.
        if (!settled || peakSessions - live < 256) return;
#if defined(__GLIBC__)
        ::malloc_trim(0);
#endif
        peakSessions = live;
    }

    // Answers GET /social/token in developer mode. The default answer returned for another path,
    // or outside developer mode, carries nothing from this handler.
    HttpAnswer socialToken(const std::string& target, const std::string& address) {
        if (!settings.dev || target.rfind("/social/token", 0) != 0) return {};
        // Only a program on this machine may have tokens minted, and only for a name that
        // is not yet an account's: a token for a linked name would open that account.
        if (!isLoopback(address)) return {403, R"({"error":"local requests only"})"};
        std::string user = queryValue(target, "user");
        if (!SocialProvider::validUser(user)) return {400, R"({"error":"bad user"})"};
        // Accounts are looked up under the provider's prefix, so the user id ann is searched for
        // as local:ann.
        if (storage->userBySocial("local:" + user)) return {409, R"({"error":"already linked"})"};
        auto token = accounts->social().issue(user, queryValue(target, "name"), clock());
        if (!token) return {400, R"({"error":"bad user"})"};
        Json body = {{"accessToken", *token}};
        return {200, body.dump()};
    }
};

// Only stores the settings and the clock; files, locks and sockets wait for start, which can
// throw.
ServerApp::ServerApp(ServerSettings settings, Clock clock) : vImpl(std::make_unique<Impl>()) {
    vImpl->settings = std::move(settings);
    vImpl->clock = clock ? std::move(clock) : Clock(wallClockMs);
}

// The network outlives the backend while the members are destroyed, so its pointer to the backend
// is cleared first.
ServerApp::~ServerApp() {
    if (vImpl->network) vImpl->network->setBackend(nullptr);
}

// The order of the steps counts: the directory must exist before its lock file, and the lock must
// be held before secrets, configuration or database are touched, or two processes could write them
// at once. A failing step throws, and what was built so far is released with the object.
unsigned short ServerApp::start() {
    Impl& m = *vImpl;
    const ServerSettings& s = m.settings;
    prepareDataDir(s.dataDir);
    m.lockFd = lockDataDir(s.dataDir);
    m.credentials = Credentials::ensure(s.dataDir);
    // A file left by an earlier run would name its port: it is written again once this
    // run listens.
    std::error_code stale;
    // The overload with an error code does not throw, so a first start without the file goes on.
    fs::remove(s.dataDir / "client-settings.json", stale);
    GameConfig config = GameConfig::load(s.effectiveConfigFile());

    // What remains allowed is TLS 1.2 and later.
    m.tls.set_options(boost::asio::ssl::context::default_workarounds | boost::asio::ssl::context::no_sslv2 |
                      boost::asio::ssl::context::no_sslv3 | boost::asio::ssl::context::no_tlsv1 |
                      boost::asio::ssl::context::no_tlsv1_1);
    m.tls.use_certificate_chain_file(m.credentials.certChainFile.string());
    m.tls.use_private_key_file(m.credentials.keyFile.string(), boost::asio::ssl::context::pem);
    // Clients do not resume TLS sessions: keeping one per connection would only hold
    // memory after the connection has gone.
    SSL_CTX_set_session_cache_mode(m.tls.native_handle(), SSL_SESS_CACHE_OFF);
    SSL_CTX_set_num_tickets(m.tls.native_handle(), 0);

    m.storage = std::make_unique<Storage>(s.dataDir / "backend.db");
    // The cast comes before the shift so that megabytes become bytes in 64 bits: 64 gives
    // 67108864.
    m.storage->startCheckpointer(std::chrono::milliseconds(500), static_cast<int64_t>(s.journalLimitMb) << 20);
    // Runs before the network listens, so no match of this run can be among those ended. The count
    // is logged further down, once there is a backend to log with.
    int aborted = m.storage->abortOpenMatches(m.clock());

    WsServer::Limits limits;
    limits.maxFrameBytes = s.maxFrameBytes;
    limits.maxUnsignedFrameBytes = s.unsignedFrameBytes;
    limits.maxPendingRequests = s.maxPendingRequests;
    limits.maxConnections = connectionCap(s.maxConnections, s.quiet);
    limits.connectionsPerAddress = s.connectionsPerAddress;
    limits.unsignedPerAddress = s.unsignedPerAddress;
    limits.exemptLoopback = s.exemptLoopback;
    limits.maxQueuedBytes = s.maxQueuedBytes;
    // Settings hold seconds with fractions and are cut to whole milliseconds here: 2.5 becomes
    // 2500.
    limits.handshakeTimeout = std::chrono::milliseconds(static_cast<int64_t>(s.handshakeTimeoutSec * 1000));
    limits.writeTimeout = std::chrono::milliseconds(static_cast<int64_t>(s.writeTimeoutSec * 1000));
    limits.socketSendBuffer = s.socketSendBuffer;
    m.network = std::make_unique<WsServer>(m.ioc, m.tls, limits);

    BackendOptions o;
    o.apiKey = m.credentials.apiKey;
    o.appSecret = m.credentials.appSecret;
    o.socialSecret = m.credentials.socialSecret;
    o.dev = s.dev;
    o.quiet = s.quiet;
    o.handshakeTimeoutMs = static_cast<int64_t>(s.handshakeTimeoutSec * 1000);
    o.signInTimeoutMs = static_cast<int64_t>(s.signInTimeoutSec * 1000);
    o.matchmakingTimeoutMs = static_cast<int64_t>(s.matchmakingTimeoutSec * 1000);
    o.leaverTimeoutMs = static_cast<int64_t>(s.leaverTimeoutSec * 1000);
    o.createTimeoutMs = static_cast<int64_t>(s.createTimeoutSec * 1000);
    o.dropGraceMs = static_cast<int64_t>(s.dropGraceSec * 1000);
    o.accountsPerConnection = s.accountsPerConnection;
    o.accountsPerAddressPerHour = s.accountsPerAddress;
    o.chatPerSecond = s.chatPerSecond;
    o.requestsPerSecond = s.requestsPerSecond;
    o.requestBurst = s.requestBurst;
    o.writeCost = s.writeCost;
    o.unsignedRequestsPerSecond = s.unsignedRequestsPerSecond;
    o.unsignedRequestBurst = s.unsignedRequestBurst;
    o.addressKbPerSecond = s.addressKbPerSecond;
    // The burst is four seconds' worth: 128 KB per second gives 512. A rate may be as high as 1e9,
    // and four times that would not fit an int, hence the cap.
    o.addressKbBurst = static_cast<int>(std::min(1e9, 4 * s.addressKbPerSecond));
    o.exemptLoopback = s.exemptLoopback;
    // The configuration is moved in, so the local config must not be read after this line.
    m.backend = std::make_unique<Backend>(*m.storage, std::move(config), o, *m.network, m.clock, steadyClockMs);
    m.accounts = std::make_unique<AccountService>(*m.backend);
    m.matches = std::make_unique<MatchService>(*m.backend);
    m.squads = std::make_unique<SquadService>(*m.backend);
    m.shop = std::make_unique<ShopService>(*m.backend);
    m.boards = std::make_unique<BoardService>(*m.backend);
    // Network and backend need each other: the backend takes the network by reference, so the
    // network is made first and learns of the backend here, after the services exist and before
    // the first connection can come.
    m.network->setBackend(m.backend.get());
    m.network->setHttpHandler(
        [this](const std::string& target, const std::string& address) { return vImpl->socialToken(target, address); });
    // For port 0 the system picks one, so the address written and printed below uses the returned
    // port and not the setting.
    m.port = m.network->listen(s.host, static_cast<unsigned short>(s.port));
    if (aborted > 0)
        m.backend->log(std::to_string(aborted) + " match(es) left open by the last run ended without a result");
    if (s.dev) {
        std::cerr << "brobs-backend: WARNING: developer mode is on: developer accounts, their test gifts and local "
                     "social sign-in tokens are enabled. Do not run it like this where others can reach the port.\n";
    }
    // The same facts for scripts that start the server and the game together (no secret
    // in it: the app secret stays in its own file).
    std::string host = s.host == "0.0.0.0" ? "127.0.0.1" : s.host;
    Json client = {{"url", "wss://" + host + ":" + std::to_string(m.port) + "/ws/" + m.credentials.apiKey},
                   {"host", host},
                   {"port", m.port},
                   {"apiKey", m.credentials.apiKey},
                   {"appSecretFile", m.credentials.appSecretFile.string()},
                   {"caFile", m.credentials.caFile.string()}};
    // Written only now because the real port is known after listening. It may be readable by
    // others since it names the file of the app secret, not the secret itself.
    Credentials::writeFileAtomic(s.dataDir / "client-settings.json", client.dump(2) + "\n", 0644);
    // Started last, as a tick uses both the backend and the network.
    m.ticker = std::make_unique<boost::asio::steady_timer>(m.ioc);
    m.tick();
    return m.port;
}

// Blocks the calling thread until the loop is stopped. The signal set is local and so lasts as
// long as the loop runs; its handler ignores a cancelled wait.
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

// Runs on the loop, so no other handler is at work meanwhile. Pending writes are flushed before
// the loop is stopped, because handlers still queued after that do not run. The timer is missing
// when start did not get that far.
void ServerApp::stop() {
    boost::asio::post(vImpl->ioc, [this] {
        vImpl->network->stop();
        if (vImpl->ticker) vImpl->ticker->cancel();
        vImpl->backend->flushPendingWrites();
        vImpl->ioc.stop();
    });
}

// The caller waits for the loop to fill in the promise, which is why the lambda may hold a
// reference to a local. Called from the loop's own thread, it would wait for itself for ever.
ServerStats ServerApp::stats() {
    std::promise<ServerStats> result;
    boost::asio::post(vImpl->ioc, [this, &result] {
        ServerStats s;
        s.network = vImpl->network->stats();
        s.backend = vImpl->backend->stats();
        s.liveMatches = vImpl->matches->liveMatches();
        s.searches = vImpl->matches->searches();
        s.rateLimited = vImpl->matches->chatSenders();
        result.set_value(s);
    });
    return result.get_future().get();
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
            << "/social/token?user=ID&name=NAME (from this machine only)\n";
    }
    return out.str();
}

}  // namespace srv
