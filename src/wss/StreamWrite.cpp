// Writing messages, pings and the closing handshake.
#include "wss/StreamImpl.h"

namespace wss {

// The write refers to the caller's string without copying it, so text must stay alive and
// unchanged until the handler runs.
void Stream::asyncWrite(const std::string& text, Handler handler) {
    vImpl->ws.text(true);
    vImpl->ws.async_write(asio::buffer(text), [h = std::move(handler)](const Error& ec, std::size_t) { h(ec); });
}

void Stream::asyncPing(const std::string& payload, Handler handler) {
    vImpl->ws.async_ping(websocket::ping_data(payload.substr(0, 125).c_str()),
                         [h = std::move(handler)](const Error& ec) { h(ec); });
}

void Stream::asyncClose(int code, const std::string& reason, Handler handler) {
    // A close frame holds 125 bytes at most and the code takes two, which leaves 123 for the
    // reason.
    vImpl->ws.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason.substr(0, 123)),
                          [h = std::move(handler)](const Error& ec) { h(ec); });
}

int Stream::peerCloseCode() const { return vImpl->ws.reason().code; }

}  // namespace wss
