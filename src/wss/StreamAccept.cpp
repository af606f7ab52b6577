// The server's side of the upgrade.
#include "wss/StreamImpl.h"

namespace wss {

void Stream::asyncAccept(Handler handler) {
    if (!vImpl->request) {
        // The request first, then the upgrade: one way through Beast's code for both.
        asyncReadRequest(8 * 1024, 4 * 1024, [this, h = std::move(handler)](const Error& ec, const HttpRequest&) {
            if (ec) return h(ec);
            asyncAccept(h);
        });
        return;
    }
    vImpl->ws.async_accept(*vImpl->request, [h = std::move(handler)](const Error& ec) { h(ec); });
}

}  // namespace wss
