// Reading messages.
#include "wss/StreamImpl.h"

namespace wss {

void Stream::asyncRead(ReadHandler handler) {
    Impl& m = *vImpl;
    // async_read appends to what the buffer already holds, so each message is copied out and
    // consumed before the handler runs; otherwise the next text would start with this one.
    m.ws.async_read(m.buffer, [&m, h = std::move(handler)](const Error& ec, std::size_t) {
        if (ec) return h(ec, std::string());
        std::string text = beast::buffers_to_string(m.buffer.data());
        m.buffer.consume(m.buffer.size());
        h(ec, std::move(text));
    });
}

std::size_t Stream::readBufferCapacity() const { return vImpl->buffer.capacity(); }

void Stream::shrinkReadBuffer() { vImpl->buffer.shrink_to_fit(); }

}  // namespace wss
