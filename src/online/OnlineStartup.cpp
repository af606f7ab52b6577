#include "online/OnlineStartup.h"

#include "app/Global.h"
#include "online/Online.h"
#include "runtime/host/Host.h"

void OnlineStartup::initServer() {
    auto session = std::make_shared<Online>();
    Global::vServer = session;
    const Online* self = session.get();
    session->init(
        [](bool connected) {
            if (connected) Global::addLogTrace("onBackendConnect:true");
            else Global::myTrace("Can't connect to server");
        },
        [self] {
            Global::addLogTrace("onBackendDisconnect");
            // Without the shell there is no screen to clean up: a new session connects, from a
            // delayed call since this runs inside the old session's client.
            if (Global::vServer.get() == self) rt::callLater(1000, rt::Owner(), [] { initServer(); });
        });
}

void OnlineStartup::release() {
    if (Global::vServer) Global::vServer->forceDisconnect();
    Global::vServer.reset();
}
