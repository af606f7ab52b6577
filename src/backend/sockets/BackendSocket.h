#pragma once
// BackendSocket: the connection of the backend client: open one connection to a URL with
// four callbacks, send a text, ask whether it is open, close it.
#include <functional>
#include <memory>
#include <string>

namespace backend {

class BackendSocket {
public:
    using Logger = std::function<void(const std::string&)>;

    virtual ~BackendSocket() = default;
    // Opens the connection; every outcome comes through the callbacks, and a connection
    // reports its end once: through onClose, or through onError when it was lost.
    virtual void Connect(const std::string& url, std::function<void()> onOpen, std::function<void()> onClose,
                         std::function<void(const std::string&)> onMessage,
                         std::function<void(const std::string&)> onError) = 0;
    // Sends one text frame; false when it could not be sent.
    virtual bool Send(const std::string& message) = 0;
    virtual bool Connected() const = 0;
    // Closes the connection normally (status 1000).
    virtual void Disconnect() = 0;
};

// Makes the socket of each new connection; `logger` receives the socket's own log lines.
using BackendSocketFactory = std::function<std::unique_ptr<BackendSocket>(BackendSocket::Logger logger)>;

}  // namespace backend
