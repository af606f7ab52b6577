#pragma once
// BackendSocketWsLogger: hands the WebSocket's own log lines to the client's log, prefixed
// "log:" or "error:".
#include <functional>
#include <string>

namespace backend {

class BackendSocketWsLogger {
public:
    explicit BackendSocketWsLogger(std::function<void(const std::string&)> l) : logger(std::move(l)) {}
    void log(const std::string& text) const {
        if (logger) logger("log:" + text);
    }
    void error(const std::string& text) const {
        if (logger) logger("error:" + text);
    }

    std::function<void(const std::string&)> logger;
};

}  // namespace backend
