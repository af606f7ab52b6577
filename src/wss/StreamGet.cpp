// A plain HTTPS GET, client side.
#include "wss/StreamImpl.h"

namespace wss {

void Stream::asyncGet(const std::string& host, const std::string& target,
                      std::function<void(const Error&, const HttpResponse&)> handler) {
    Impl& m = *vImpl;
    // The request lives in Impl because the write refers to it until it completes; 11 means
    // HTTP/1.1.
    m.getRequest.emplace(http::verb::get, target, 11);
    m.getRequest->set(http::field::host, host);
    http::async_write(m.tls(), *m.getRequest, [&m, h = std::move(handler)](const Error& ec, std::size_t) {
        if (ec) return h(ec, HttpResponse{});
        // A new response each time, so that nothing of an earlier answer remains.
        m.getResponse.emplace();
        http::async_read(m.tls(), m.buffer, *m.getResponse, [&m, h](const Error& e, std::size_t) {
            // When the read fails, the handler gets status 0 and an empty body.
            HttpResponse out;
            if (!e) {
                out.status = static_cast<int>(m.getResponse->result_int());
                out.body = m.getResponse->body();
            }
            h(e, out);
        });
    });
}

}  // namespace wss
