// Any text as one frame from the backend to the client, at three points of a session: while
// the connection waits for the backend's challenge, once the client has answered it, and
// after a completed handshake with requests waiting for their answers and a handler for every
// kind of pushed message. The client logs and drops what it cannot use; nothing may crash,
// hang or leak, and the clock then runs on so that time-outs and reconnections happen too.
#include <cstdint>
#include <memory>
#include <string>

#include "backend/BackendClient.h"
#include "backend/BackendTestKit.h"
#include "backend/api/requests/BackendRequests.h"
#include "fuzz/BackendGetterVisit.h"

namespace {

using backendtest::ClientRig;

template <class Request>
void sendVisited(const std::shared_ptr<Request>& request) {
    request->send([](const typename Request::ResponseType& answer) { fuzzvisit::visit(answer, 0); });
}

void readEveryMessage(backend::BackendMessageHandler& router) {
#define BACKEND_MESSAGE(Cls, ...) router.set##Cls##Handler([](const backend::Cls& m) { fuzzvisit::visit(m, 0); });
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
}

// Lets the client's timers run: answers that never came, the delayed close after a refusal,
// reconnections.
void runClock(ClientRig& rig) { rig.clock->advance(40000); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string frame(reinterpret_cast<const char*>(data), size);
    {
        // The connection is open; the backend has not spoken yet.
        ClientRig rig;
        rig.client->connect();
        rig.socket().serverOpen();
        rig.socket().serverSendText(frame);
        runClock(rig);
    }
    {
        // The client has answered the challenge and waits for its session.
        ClientRig rig;
        rig.client->connect();
        rig.socket().serverOpen();
        rig.socket().serverSend({{"@class", ".AuthenticatedConnectResponse"}, {"nonce", "nonce-123"}});
        rig.socket().serverSendText(frame);
        runClock(rig);
    }
    {
        // A session with three requests out (request ids 17672688000001000, ...2000 and
        // ...3000) and every kind of pushed message handled.
        ClientRig rig;
        rig.connectAndAuthenticate();
        readEveryMessage(rig.client->getMessageHandler());
        rig.clock->randoms = {0.1, 0.2, 0.3};
        auto& build = rig.client->getRequestBuilder();
        auto event = build.createLogEventRequest();
        event->setEventKey("Game_Orders");
        sendVisited(event);
        sendVisited(build.createAccountDetailsRequest());
        sendVisited(build.createMatchmakingRequest());
        rig.socket().serverSendText(frame);
        rig.socket().serverSendText(frame);  // an answer comes once; a repeat is dropped
        runClock(rig);
    }
    return 0;
}
