/*
 * Turns a pushed JSON object into its typed message and passes it to the registered handler. The
 * "@class" text is the key of two lookups: first the handlers, then the table of makers.
 */
#include "backend/api/messages/BackendMessageHandler.h"

#include <memory>

namespace backend {

namespace {

using Maker = std::unique_ptr<BackendResponse> (*)(const JsonPtr&);

// Built from the message table on the first call; a row named Foo would have the key ".Foo".
const std::map<std::string, Maker>& kinds() {
    static const std::map<std::string, Maker> table = {
#define BACKEND_MESSAGE(Cls, ...) \
    {Cls::MESSAGE_TYPE, [](const JsonPtr& m) -> std::unique_ptr<BackendResponse> { return std::make_unique<Cls>(m); }},
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
    };
    return table;
}

}  // namespace

BackendMessageHandler& BackendMessageHandler::setHandler(const std::string& messageClass, Handler handler) {
    callbacks[messageClass] = std::move(handler);
    return *this;
}

bool BackendMessageHandler::isKnownKind(const std::string& messageClass) { return kinds().count(messageClass) > 0; }

void BackendMessageHandler::handle(const JsonPtr& message) {
    if (!message || !message->is_object()) return;
    auto cls = message->find("@class");
    if (cls == message->end() || !cls->is_string()) return;
    const std::string& name = cls->get_ref<const std::string&>();
    auto cb = callbacks.find(name);
    // Registering an empty handler switches its kind off.
    if (cb == callbacks.end() || !cb->second) return;
    auto kind = kinds().find(name);
    // Registration accepts any text, but a handler under an unknown kind is never called.
    if (kind == kinds().end()) return;
    // The handler may replace itself while it runs; call a copy.
    Handler handler = cb->second;
    // The typed message lives only for this call, so a handler must not keep the reference.
    auto typed = kind->second(message);
    handler(*typed);
}

}  // namespace backend
