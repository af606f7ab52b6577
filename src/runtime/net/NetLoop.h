#pragma once
// A network loop: one Asio context that its host's frame cycle polls once per frame
// (never run on a thread of its own), so every socket event arrives on the main thread
// inside the frame cycle. Asio and Beast stay out of this header.
#include <cstddef>
#include <memory>

namespace rt {

class NetLoop {
public:
    NetLoop();
    ~NetLoop();
    NetLoop(const NetLoop&) = delete;
    NetLoop& operator=(const NetLoop&) = delete;

    // Runs every handler that is ready now and returns how many ran; never blocks.
    std::size_t poll();

    // The boost::asio::io_context behind the loop, for the network code of the runtime.
    void* nativeContext();

private:
    struct Impl;
    std::unique_ptr<Impl> vImpl;
};

}  // namespace rt
