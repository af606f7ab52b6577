#pragma once
// BackendMessageHandler: routes the backend's pushed messages by their "@class" to the
// handler registered for that kind, wrapped in the kind's message class. Kinds without a
// handler, and texts that name no known kind, are dropped.
#include <functional>
#include <map>
#include <string>

#include "backend/api/messages/BackendMessages.h"

namespace backend {

class BackendMessageHandler {
public:
    // A handler receives the typed message as its base; the typed registrations cast it back.
    using Handler = std::function<void(const BackendResponse&)>;

    BackendMessageHandler& setHandler(const std::string& messageClass, Handler handler);

    // Registration under a kind's text with a handler of that kind's message class; a
    // message of another class under that text is not passed to it.
    template <class Message>
    BackendMessageHandler& setHandler(const std::string& messageClass, std::function<void(const Message&)> h) {
        if (!h) return setHandler(messageClass, Handler());
        return setHandler(messageClass, [h = std::move(h)](const BackendResponse& m) {
            if (auto typed = dynamic_cast<const Message*>(&m)) h(*typed);
        });
    }

#define BACKEND_MESSAGE(Cls, ...)                                                 \
    BackendMessageHandler& set##Cls##Handler(std::function<void(const Cls&)> h) { \
        return setHandler<Cls>(Cls::MESSAGE_TYPE, std::move(h));                  \
    }
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE

    // Routes one pushed message; called by the client only.
    void handle(const JsonPtr& message);

    // Whether `messageClass` names one of the known kinds.
    static bool isKnownKind(const std::string& messageClass);

private:
    std::map<std::string, Handler> callbacks;
};

}  // namespace backend
