// The WebSocket options and the client's upgrade request.
#include "wss/StreamImpl.h"

namespace wss {

// The option replaces the stream's time-outs as a whole, so all three fields are set here. Without
// an idle time-out, Beast has no occasion for keep-alive pings.
void Stream::setHandshakeTimeout(std::chrono::steady_clock::duration d) {
    websocket::stream_base::timeout t;
    t.handshake_timeout = d;
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    vImpl->ws.set_option(t);
}

void Stream::setReadLimit(std::size_t bytes) { vImpl->ws.read_message_max(bytes); }

void Stream::setRequestFields(std::vector<std::pair<std::string, std::string>> fields) {
    // Beast runs this while it builds the upgrade request, so the fields must be set before
    // asyncHandshake. As set replaces a field of the same name, the last of two "User-Agent"
    // entries wins.
    vImpl->ws.set_option(websocket::stream_base::decorator([fields = std::move(fields)](websocket::request_type& req) {
        for (const auto& [name, value] : fields) req.set(name, value);
    }));
}

void Stream::setPongHandler(std::function<void()> handler) {
    Impl& m = *vImpl;
    m.onPong = std::move(handler);
    // Beast calls this for pings and close frames too, hence the test of the kind.
    m.ws.control_callback([&m](websocket::frame_type kind, beast::string_view) {
        if (kind != websocket::frame_type::pong || !m.onPong) return;
        // From a copy: the handler may drop the stream that calls it.
        auto copy = m.onPong;
        copy();
    });
}

void Stream::asyncHandshake(const std::string& host, const std::string& target, Handler handler) {
    vImpl->ws.async_handshake(host, target, [h = std::move(handler)](const Error& ec) { h(ec); });
}

}  // namespace wss
