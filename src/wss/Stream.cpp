// The stream itself, its TCP socket and its TLS layer.
#include "wss/StreamImpl.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace wss {

bool isClosed(const Error& ec) { return ec == websocket::error::closed; }

// Closing the socket under a pending operation makes Asio finish it with this code, so a handler
// can tell its own side's close from a failure of the network.
bool isAborted(const Error& ec) { return ec == asio::error::operation_aborted; }

// The returned error covers only the loading of the authorities. The protocol options and the
// verify mode are set before it, so they hold even when the CA file can't be read.
Error trustForClient(ssl::context& tls, const std::string& caFile) {
    tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                    ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    tls.set_verify_mode(ssl::verify_peer);
    Error ec;
    if (caFile.empty()) {
        tls.set_default_verify_paths(ec);
    } else {
        tls.load_verify_file(caFile, ec);
    }
    return ec;
}

namespace {

bool isIpLiteral(const std::string& host) {
    Error ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

}  // namespace

Stream::Stream(asio::io_context& ioc, ssl::context& tls) : vImpl(std::make_unique<Impl>(ioc, tls)) {}

Stream::Stream(tcp::socket socket, ssl::context& tls) : vImpl(std::make_unique<Impl>(std::move(socket), tls)) {}

// Defined here because the unique_ptr can destroy an Impl only where that type is complete, which
// the public header doesn't offer.
Stream::~Stream() = default;

tcp::socket& Stream::socket() { return vImpl->lowest().socket(); }

void Stream::setNoDelay() {
    Error ignored;
    socket().set_option(tcp::no_delay(true), ignored);
}

void Stream::expiresAfter(std::chrono::steady_clock::duration d) { vImpl->lowest().expires_after(d); }

void Stream::expiresNever() { vImpl->lowest().expires_never(); }

void Stream::asyncConnect(const tcp::endpoint& endpoint, Handler handler) {
    vImpl->lowest().async_connect(endpoint, [h = std::move(handler)](const Error& ec) { h(ec); });
}

// Asio closes the socket before each endpoint it tries, so options set beforehand are lost;
// setNoDelay belongs after the handler has reported success.
void Stream::asyncConnect(const tcp::resolver::results_type& endpoints, Handler handler) {
    vImpl->lowest().async_connect(endpoints,
                                  [h = std::move(handler)](const Error& ec, const tcp::endpoint&) { h(ec); });
}

void Stream::closeSocket() {
    Error ignored;
    socket().close(ignored);
}

void Stream::shutdownSocket() {
    Error ignored;
    // A shutdown error, such as that of a socket never connected, is dropped so that the close
    // still follows.
    socket().shutdown(tcp::socket::shutdown_both, ignored);
    socket().close(ignored);
}

void Stream::verifyPeer(const std::string& host) {
    auto& tls = vImpl->tls();
    tls.set_verify_mode(ssl::verify_peer);
    if (host.empty()) return;
    // The callback runs during the handshake, so verifyPeer has to come before asyncTlsHandshake.
    // It matches addresses as well as names, whereas SNI allows no address literals.
    tls.set_verify_callback(ssl::host_name_verification(host));
    // SSL_set_tlsext_host_name is a macro with a C cast; this is its call, written out.
    if (!isIpLiteral(host))
        SSL_ctrl(tls.native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char*>(host.c_str()));
}

void Stream::asyncTlsHandshake(Side side, Handler handler) {
    vImpl->tls().async_handshake(side == Side::Client ? ssl::stream_base::client : ssl::stream_base::server,
                                 [h = std::move(handler)](const Error& ec) { h(ec); });
}

std::string Stream::verifyError() const {
    // OpenSSL also gives X509_V_OK when the peer presented no certificate, so an empty result
    // doesn't prove that one was checked.
    long verify = SSL_get_verify_result(vImpl->tls().native_handle());
    if (verify == X509_V_OK) return {};
    return X509_verify_cert_error_string(verify);
}

void Stream::asyncTlsShutdown(Handler handler) {
    vImpl->tls().async_shutdown([h = std::move(handler)](const Error& ec) { h(ec); });
}

}  // namespace wss
