// The server's side of HTTP: the request before an upgrade, or a plain answer to it.
#include "wss/StreamImpl.h"

namespace wss {

void Stream::asyncReadRequest(std::size_t headerLimit, std::size_t bodyLimit,
                              std::function<void(const Error&, const HttpRequest&)> handler) {
    Impl& m = *vImpl;
    // A parser serves one message only, so each read starts with a new one.
    m.parser.emplace();
    m.parser->header_limit(static_cast<std::uint32_t>(headerLimit));
    m.parser->body_limit(bodyLimit);
    http::async_read(m.tls(), m.buffer, *m.parser, [&m, h = std::move(handler)](const Error& ec, std::size_t) {
        HttpRequest out;
        if (ec) return h(ec, out);
        // The request moves out of the parser before the parser is dropped. Impl keeps it, and the
        // handler gets copies of the method and target. After an error, the request held before
        // stays as it was.
        m.request = m.parser->release();
        m.parser.reset();
        out.method = std::string(m.request->method_string());
        out.target = std::string(m.request->target());
        out.upgrade = websocket::is_upgrade(*m.request);
        h(ec, out);
    });
}

void Stream::asyncRespond(int status, const std::string& contentType, const std::string& body, Handler handler) {
    Impl& m = *vImpl;
    // Answers in the version of the request, 10 for HTTP/1.0, or in HTTP/1.1 when none was read.
    unsigned version = m.request ? m.request->version() : 11;
    m.response.emplace(static_cast<http::status>(status), version);
    m.response->set(http::field::content_type, contentType);
    m.response->keep_alive(false);
    m.response->body() = body;
    // Derives Content-Length from the body, so it must follow the assignment: "ok" gives 2.
    m.response->prepare_payload();
    http::async_write(m.tls(), *m.response, [h = std::move(handler)](const Error& ec, std::size_t) { h(ec); });
}

}  // namespace wss
