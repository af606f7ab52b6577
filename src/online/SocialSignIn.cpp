/*
 * Chooses a sign-in provider from the settings and, for the local one, fetches an access token
 * over HTTPS. The fetch is a chain of asynchronous steps on the runtime's loop: connect, TLS
 * handshake, GET, then reading the token from the JSON body. Every step ends in Fetch::finish on
 * failure, as the last one does on success, and that reports the result once. The provider keeps
 * the latest Fetch so that a new request or its own destruction can cut it off.
 */
#include "online/SocialSignIn.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "runtime/host/Host.h"
#include "runtime/net/NetLoop.h"
#include "runtime/settings/Settings.h"
#include "wss/Stream.h"

namespace asio = boost::asio;
namespace ssl = asio::ssl;

namespace {

std::string percentEncode(const std::string& s) {
    constexpr const char* HEX = "0123456789ABCDEF";
    std::string out;
    // The bytes are read as unsigned: a negative char would be invalid for isalnum and would index
    // outside HEX. A space, 0x20, becomes "%20", and a two-byte UTF-8 letter becomes two such
    // groups.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

// The host and port of a "wss://host:port/path" address.
bool hostPort(const std::string& url, std::string& host, std::string& port) {
    const std::string scheme = "wss://";
    // Tests for the prefix at position 0 only. On another scheme both outputs stay untouched, so
    // the caller keeps the values it already had.
    if (url.rfind(scheme, 0) != 0) return false;
    std::string rest = url.substr(scheme.size());
    // Without a slash, find gives npos and the whole rest is kept. "local:8443/a" is cut to
    // "local:8443", then split into host "local" and port "8443"; with no colon the port is 443.
    rest = rest.substr(0, rest.find('/'));
    size_t colon = rest.rfind(':');
    host = colon == std::string::npos ? rest : rest.substr(0, colon);
    port = colon == std::string::npos ? "443" : rest.substr(colon + 1);
    return !host.empty();
}

}  // namespace

std::unique_ptr<SocialSignIn> SocialSignIn::fromSettings() {
    const rt::Settings* s = rt::Settings::current();
    // The local provider is used only when the setting is exactly "local"; missing settings or
    // another value give the desktop one, which refuses each request.
    if (!s || s->get("social-app-id") != "local") return std::make_unique<DesktopSocialSignIn>();
    std::string host = s->get("backend-host"), port = s->get("backend-port");
    std::string url = s->get("backend-url");
    // A usable address takes priority over the separate host and port settings read above.
    if (!url.empty()) hostPort(url, host, port);
    const char* who = std::getenv("USER");
    std::string user = DevSocialSignIn::plainUser(who ? who : "player");
    return std::make_unique<DevSocialSignIn>(host, port, s->get("ca-file"), user, user);
}

// The refusal is reported at once, inside the call, so the caller must be ready for its callback
// before requestToken returns.
void DesktopSocialSignIn::requestToken(Done done) { done(false, "Facebook not supported"); }

// One HTTPS GET on the runtime's network loop; its handlers run inside the frame cycle. It
// holds the loop, so its socket never outlives the io_context it was made on.
struct DevSocialSignIn::Fetch : std::enable_shared_from_this<DevSocialSignIn::Fetch> {
    // Must stay declared before the stream: members are built in this order and destroyed in
    // reverse, so the loop's context exists before the stream and outlasts it.
    std::shared_ptr<rt::NetLoop> loop;
    ssl::context tls{ssl::context::tls_client};
    wss::Stream stream;
    Done done;
    bool finished = false;

    explicit Fetch(std::shared_ptr<rt::NetLoop> pLoop)
        : loop(std::move(pLoop)), stream(*static_cast<asio::io_context*>(loop->nativeContext()), tls) {}

    // The answer reaches nobody and the connection ends now.
    void drop() {
        // Cleared before the socket closes, so that handlers ended by the closing find no callback
        // when they reach finish.
        done = nullptr;
        stream.closeSocket();
    }

    void finish(bool ok, const std::string& text) {
        // The first result wins; a later call neither closes the socket again nor runs the
        // callback twice.
        if (finished) return;
        finished = true;
        stream.closeSocket();
        if (done) done(ok, text);
    }
    void fail(const char* step, const wss::Error& ec) { finish(false, std::string(step) + ": " + ec.message()); }
};

DevSocialSignIn::DevSocialSignIn(std::string host, std::string port, std::string caFile, std::string user,
                                 std::string name)
    : vHost(std::move(host)),
      vPort(std::move(port)),
      vCaFile(std::move(caFile)),
      vUser(std::move(user)),
      vName(std::move(name)) {}

DevSocialSignIn::~DevSocialSignIn() {
    // An answer after the provider is gone reaches nobody.
    if (vFetch) vFetch->drop();
}

std::string DevSocialSignIn::plainUser(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
        // Other characters are dropped, not replaced, and at most 32 are kept: "a b!" becomes
        // "ab". If nothing remains, the name is "player".
        if (ok && out.size() < 32) out += c;
    }
    return out.empty() ? "player" : out;
}

void DevSocialSignIn::requestToken(Done done) {
    // Only one request is live at a time; the callback of the one replaced here is not called.
    if (vFetch) vFetch->drop();
    rt::Host* host = rt::Host::current();
    if (!host || !host->netLoop()) return done(false, "no network loop");
    auto f = std::make_shared<Fetch>(host->netLoop());
    vFetch = f;
    f->done = std::move(done);
    wss::Error ec = wss::trustForClient(f->tls, vCaFile);
    if (ec) return f->fail("certificates", ec);
    // The expected host has to be set before the handshake, which is when the certificate is
    // checked.
    f->stream.verifyPeer(vHost);
    // Names are resolved here, on the main thread: Asio's asynchronous resolver would start
    // a thread of its own, and the runtime has only one.
    auto& io = *static_cast<asio::io_context*>(f->loop->nativeContext());
    auto found = asio::ip::tcp::resolver(io).resolve(vHost, vPort, ec);
    if (ec) return f->fail("resolve", ec);
    std::string target = "/social/token?user=" + percentEncode(vUser) + "&name=" + percentEncode(vName);
    // Set once for the chain and not renewed by the later steps. The name lookup above is already
    // over and is not covered by it.
    f->stream.expiresAfter(std::chrono::seconds(10));
    // The handlers hold the Fetch itself and copies of the strings, not the provider, so the chain
    // can finish after the provider is destroyed.
    f->stream.asyncConnect(found, [f, host = vHost, target](const wss::Error& e2) {
        if (e2) return f->fail("connect", e2);
        f->stream.asyncTlsHandshake(wss::Stream::Side::Client, [f, host, target](const wss::Error& e3) {
            if (e3) return f->fail("handshake", e3);
            f->stream.asyncGet(host, target, [f](const wss::Error& e4, const wss::HttpResponse& response) {
                if (e4) return f->fail("request", e4);
                // With exceptions turned off, a malformed body gives a discarded value that is not
                // an object, and the request ends as "no token" instead of throwing inside the
                // loop.
                auto body = nlohmann::json::parse(response.body, nullptr, false);
                auto token = body.is_object() ? body.find("accessToken") : body.end();
                // The order matters: the iterator may be read only after the body is known to be
                // an object and the key to be found. An empty token is refused like a missing one.
                if (response.status != 200 || !body.is_object() || token == body.end() || !token->is_string() ||
                    token->get<std::string>().empty()) {
                    return f->finish(false, "no token (HTTP " + std::to_string(response.status) + ")");
                }
                f->finish(true, token->get<std::string>());
            });
        });
    });
}
