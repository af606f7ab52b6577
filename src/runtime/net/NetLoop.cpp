#include "runtime/net/NetLoop.h"

#include <boost/asio/io_context.hpp>

namespace rt {

struct NetLoop::Impl {
    boost::asio::io_context context{1};
};

NetLoop::NetLoop() : vImpl(std::make_unique<Impl>()) {}

NetLoop::~NetLoop() {
    // Let aborted operations finish so that their handlers release what they hold while
    // the context still exists.
    for (int i = 0; i < 8 && poll() > 0; ++i) {
    }
}

std::size_t NetLoop::poll() {
    auto& ctx = vImpl->context;
    if (ctx.stopped()) ctx.restart();
    return ctx.poll();
}

void* NetLoop::nativeContext() { return &vImpl->context; }

}  // namespace rt
