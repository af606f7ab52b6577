/*
 * Runs two timer loops that share one key: nextPing sends a new key every vPingDelay seconds, and
 * checkPing compares it each second with the last echo received. Both loops reschedule themselves
 * and end once vPingStarted is false.
 */
#include "online/Online_Ping.h"

#include "app/Global.h"
#include "backend/BackendClient.h"
#include "runtime/host/Host.h"
#include "runtime/value/Numbers.h"

Online_Ping::Online_Ping(backend::BackendClient& client, std::function<void()> restartApp)
    : vClient(client), vRestartApp(std::move(restartApp)) {
    rt::Host* host = rt::Host::current();
    // A whole number from 0 to 99999 that sets this object's keys apart from another's. Without a
    // host, 0.5 gives 49999.5, rounded to 50000, and the first key sent is "50000_1".
    vPrivateKey = rt::toInt(rt::roundHalfUp((host ? host->random() : 0.5) * 99999));
}

std::string Online_Ping::pingKey() const { return std::to_string(vPrivateKey) + "_" + std::to_string(vPingKey); }

void Online_Ping::nextPing() {
    if (!vPingStarted) return;
    vPingKey += 1;
    vPingLastTimer = rt::getTimer();
    auto request = vClient.getRequestBuilder().createLogEventRequest();
    request->setEventKey("Ping").setStringEventAttribute("cKey", pingKey());
    // The answer may arrive after this object is gone; the token lets the handler find out before
    // it touches any member.
    std::weak_ptr<void> alive = lifetimeToken();
    request->send([this, alive](const backend::LogEventResponse& r) {
        if (!alive.expired()) onPingReceived(r);
    });
    rt::callLater(vPingDelay * 1000.0, rt::Owner(this), [this] { nextPing(); });
}

void Online_Ping::onPingReceived(const backend::LogEventResponse& response) {
    backend::JsonPtr data = response.getScriptData();
    if (!data || !data->is_object()) return;
    auto it = data->find("cKey");
    if (it == data->end()) return;
    vPingKeyReceived = backend::BackendData::textOf(*it);
}

void Online_Ping::checkPing() {
    if (!vPingStarted) return;
    if (vPingKeyReceived == pingKey()) {
        vPingNbError = 0;
    } else if (rt::getTimer() > vPingLastTimer + vPingTolerance * 1000) {
        vPingNbError += 1;
        Global::addLogTrace("Ping Error vPingNbError=" + std::to_string(vPingNbError));
        if (vPingNbError == 3) {
            Global::addLogTrace("Ping Fatal Error : restartApp");
            if (vRestartApp) vRestartApp();
            stopPing();
        }
    }
    rt::callLater(1000, rt::Owner(this), [this] { checkPing(); });
}
