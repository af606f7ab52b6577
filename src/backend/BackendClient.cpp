/*
 * Runs one backend session across successive sockets. connect numbers each new connection and
 * binds that number into the socket's callbacks, so late events of a replaced socket are dropped.
 * An incoming text goes through handleWebSocketMessage to handleFrame, which picks one route: the
 * waiting request, the message handler or the handshake. Requests wait in vItemsToSend until the
 * handshake is done, move to vPendingRequests when sent, and leave by an answer or a time-out.
 * Timers and socket callbacks check vLink first, so they do nothing once the client is gone.
 */
#include "backend/BackendClient.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "backend/BackendCrypto.h"
#include "backend/HostBackendScheduler.h"
#include "backend/sockets/BackendSocketWs.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/events/Event.h"
#include "runtime/net/WebSocket.h"
#include "runtime/settings/Settings.h"
#include "runtime/store/SecretStore.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"

namespace backend {

namespace {

// The leading dot belongs to the "@class" value: handleFrame compares the whole text with it.
const char* const HANDSHAKE_RESPONSE = ".AuthenticatedConnectResponse";
const char* const HANDSHAKE_REQUEST = ".AuthenticatedConnectRequest";

// The size test must come first: the subtraction is unsigned and would wrap when s is shorter than
// the suffix.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A member holding JSON null counts as absent. Callers index the const object only after this
// test, because a const Json may not be indexed with a key it lacks.
bool present(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && !it->is_null();
}

// The request id of an answer: present, not empty and not 0.
std::optional<std::string> answerId(const Json& obj) {
    auto it = obj.find("requestId");
    if (it == obj.end() || it->is_null()) return std::nullopt;
    std::string id;
    if (it->is_string()) {
        id = it->get<std::string>();
    } else if (it->is_number()) {
        // Ids are sent as text and key vPendingRequests as text, so a numeric id is converted
        // before the lookup.
        id = rt::numberToText(it->get<double>());
    } else {
        return std::nullopt;
    }
    if (id.empty() || id == "0") return std::nullopt;
    return id;
}

// Descends through objects and arrays to any depth and overwrites tokens in place. It must
// therefore be given a copy parsed for the log, as maskForLog does, and not the frame being
// handled.
void maskTokens(Json& value) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "authToken" && it->is_string() && !it->get_ref<const std::string&>().empty()) {
                *it = BackendClient::AUTH_TOKEN_MASK;
            } else {
                maskTokens(*it);
            }
        }
    } else if (value.is_array()) {
        for (auto& e : value) maskTokens(e);
    }
}

// Writes one compact line. The replace handler substitutes invalid UTF-8, on which the default
// handler would throw.
std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// Members are initialised in declaration order, so vLink already points to this client when
// vRequestBuilder is made from it.
BackendClient::BackendClient(std::shared_ptr<BackendScheduler> pScheduler, BackendSocketFactory pSocketFactory)
    : vScheduler(std::move(pScheduler)),
      vSocketFactory(std::move(pSocketFactory)),
      vLink(std::make_shared<BackendClient*>(this)),
      vRequestBuilder(BackendClientLink(vLink)) {
    if (!vScheduler) throw std::invalid_argument("BackendClient needs a clock");
}

// Delegates with no socket factory, because the real one needs the clock that the other
// constructor has just stored.
BackendClient::BackendClient() : BackendClient(std::make_shared<HostBackendScheduler>(), nullptr) {
    // The factory captures the shared clock and not the client, so the clock lives at least as
    // long as the factory.
    auto scheduler = vScheduler;
    vSocketFactory = [scheduler](BackendSocket::Logger logger) {
        // Settings are read each time a socket is made, so a changed "ca-file" counts from the
        // next connection.
        const rt::Settings* settings = rt::Settings::current();
        std::string caFile = settings ? settings->get("ca-file") : "";
        return std::make_unique<BackendSocketWs>(std::move(logger), *scheduler, caFile,
                                                 [] { return std::make_unique<rt::WebSocket>(); });
    };
    if (const rt::Settings* settings = rt::Settings::current()) {
        std::string host = settings->get("backend-host") + ":" + settings->get("backend-port");
        // Both stages get the same address; without settings the default hosts of the fields stay.
        setServiceHosts(host, host);
    }
    // The token is a credential: it goes to the user's private secrets file.
    vSettingsWriter = [](const std::string& key, const std::string& value) {
        rt::SecretStore store;
        return store.set(key, value);
    };
}

// The link is nulled before anything else, so a callback that fires while the sockets are torn
// down finds no client and does nothing.
BackendClient::~BackendClient() {
    *vLink = nullptr;
    if (vOverlay && vOverlay->parent()) vOverlay->parent()->removeChild(vOverlay.get());
    // The listener holds a plain this and does not check vLink, so it has to be removed here.
    if (auto stage = vStage.lock()) stage->removeEventListener(rt::Event::RESIZE, rt::Owner(this));
    // The sockets use the clock: they go first.
    vSocket.reset();
    vRetired.clear();
    if (vQueueTimer) vScheduler->cancel(vQueueTimer);
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
}

// The function runs only if the client still exists, so it may capture this plainly. The returned
// id is for cancel; the timer fields use 0 for no timer.
BackendScheduler::TimerId BackendClient::later(double pMs, std::function<void()> pFn) {
    std::weak_ptr<BackendClient*> link = vLink;
    return vScheduler->callLater(pMs, [link, fn = std::move(pFn)] {
        if (auto l = link.lock(); l && *l) fn();
    });
}

// ---- configuration --------------------------------------------------------------------

BackendClient& BackendClient::setAvailabilityCallback(AvailabilityCallback pCallback) {
    vAvailabilityCallback = std::move(pCallback);
    return *this;
}

BackendClient& BackendClient::setApiSecret(const std::string& pSecret) {
    vApiSecret = pSecret;
    return *this;
}

// Writes both URL fields, so it replaces a URL given to setUrl and one received as connectUrl. Of
// setApiKey and setUrl, the later call wins.
BackendClient& BackendClient::setApiKey(const std::string& pKey) {
    vApiKey = pKey;
    vUrl = "wss://" + (vLiveServers ? vLiveHost : vPreviewHost) + "/ws/" + pKey;
    vLbUrl = vUrl;
    return *this;
}

// With an API key known, the URL is rebuilt for the chosen stage; an open connection is left alone
// until the next connect.
BackendClient& BackendClient::setUseLiveServices(bool pLive) {
    vLiveServers = pLive;
    if (vApiKey) setApiKey(*vApiKey);
    return *this;
}

// vLbUrl gets the same value, so an error after a redirect brings the client back to this address.
BackendClient& BackendClient::setUrl(const std::string& pUrl) {
    vUrl = pUrl;
    vLbUrl = pUrl;
    return *this;
}

BackendClient& BackendClient::setLogger(Logger pLogger) {
    vLogger = std::move(pLogger);
    return *this;
}

BackendClient& BackendClient::setServiceHosts(const std::string& pLiveHost, const std::string& pPreviewHost) {
    vLiveHost = pLiveHost;
    vPreviewHost = pPreviewHost;
    if (vApiKey) setApiKey(*vApiKey);
    return *this;
}

BackendClient& BackendClient::setSettingsWriter(SettingsWriter pWriter) {
    vSettingsWriter = std::move(pWriter);
    return *this;
}

// The previous stage is undone first, so a second call moves the one overlay instead of adding
// another. A null stage only detaches it.
BackendClient& BackendClient::setStage(const std::shared_ptr<rt::Stage>& pStage) {
    if (vOverlay && vOverlay->parent()) vOverlay->parent()->removeChild(vOverlay.get());
    if (auto old = vStage.lock()) old->removeEventListener(rt::Event::RESIZE, rt::Owner(this));
    vStage = pStage;
    if (!pStage) return *this;
    // Overlay and notice are created together and kept, which lets showPreviewNotice use vOverlay
    // after testing only vNotice.
    if (!vOverlay) {
        vOverlay = rt::make<rt::Sprite>();
        vOverlay->setName("mcBackendOverlay");
        // The notice is shown over the game and never takes a touch from it.
        vOverlay->setMouseEnabled(false);
        vOverlay->setMouseChildren(false);
        vNotice = rt::make<rt::TextField>();
        vNotice->setName("txtBackendPreview");
        vNotice->setSelectable(false);
    }
    pStage->addChild(vOverlay);
    pStage->addEventListener(rt::Event::RESIZE, rt::Owner(this), [this](rt::Event& e) { resizeListener(e); });
    return *this;
}

std::shared_ptr<rt::TextField> BackendClient::previewNotice() const {
    return vNotice && vNotice->parent() && vNotice->stage() ? vNotice : nullptr;
}

void BackendClient::showPreviewNotice() {
    auto stage = vStage.lock();
    if (!stage || !vNotice) return;
    // Removing the notice before the live test does two jobs: a switch to the live stage hides it,
    // and a reconnection adds it afresh.
    if (vNotice->parent()) vNotice->parent()->removeChild(vNotice.get());
    if (vLiveServers) return;
    rt::TextFormat format;
    format.color = PREVIEW_NOTICE_COLOR;
    format.size = PREVIEW_NOTICE_SIZE;
    vNotice->setText(PREVIEW_NOTICE);
    vNotice->setTextFormat(format);
    // Placement measures the text height, so text and format have to be set before it.
    placeNotice();
    vOverlay->addChild(vNotice);
}

void BackendClient::placeNotice() {
    auto stage = vStage.lock();
    if (!stage || !vNotice) return;
    vNotice->setX(0);
    vNotice->setWidth(stage->stageWidth());
    // Leaves 5 units below the text: a stage 600 high and a text 20 high give y = 575.
    vNotice->setY(stage->stageHeight() - vNotice->textHeight() - 5);
}

void BackendClient::resizeListener(rt::Event&) { placeNotice(); }

std::string BackendClient::getUrl() {
    if (!vUrl && vApiKey) setApiKey(*vApiKey);
    if (!vUrl) throw std::logic_error("Backend missing either Url or apiKey");
    return *vUrl;
}

void BackendClient::log(const std::string& pText) {
    if (vLogger) vLogger(pText);
}

void BackendClient::setAvailable(bool pAvailable) {
    if (vAvailabilityCallback) vAvailabilityCallback(pAvailable);
}

std::string BackendClient::getHmac(const std::string& pNonce) const {
    return BackendCrypto::hmacSha256Base64(vApiSecret.value_or(""), pNonce);
}

// A missing writer, a false result and an exception all end as a log line. The token stays in
// memory, and handling of the frame that brought it goes on.
void BackendClient::saveSettings() {
    bool saved = false;
    try {
        saved = vSettingsWriter && vSettingsWriter("authToken", vAuthToken.value_or(""));
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) log("UNABLE TO SAVE SETTINGS");
}

std::string BackendClient::maskForLog(const std::string& pText) {
    // Parsing without exceptions yields a discarded value for bad text. This is a separate copy,
    // so masking leaves the token in the real frame intact: {"authToken":"abc"} is logged as
    // {"authToken":"********"}.
    Json parsed = Json::parse(pText, nullptr, false);
    if (parsed.is_discarded()) return "<" + std::to_string(pText.size()) + " bytes, not JSON>";
    maskTokens(parsed);
    return dumpJson(parsed);
}

// ---- connection ------------------------------------------------------------------------

void BackendClient::retire() {
    if (!vSocket) return;
    // The old connection is closed and its events are ignored; the object itself goes a
    // little later, since this may run inside one of its own callbacks.
    if (vSocket->Connected()) vSocket->Disconnect();
    vRetired.push_back(std::move(vSocket));
    later(0, [this] { vRetired.clear(); });
}

void BackendClient::connect() {
    // Comes first because it may throw, and then the present connection and timers are still
    // untouched.
    std::string url = getUrl();
    showPreviewNotice();
    vPreviewMode = !vLiveServers;
    // Drops a pending reconnection, which would otherwise replace the connection made here.
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = 0;
    // Lets handleWebSocketClosed schedule another try even if this first connection never
    // completes its handshake.
    vInitialising = true;
    vStopped = false;
    retire();
    // Captured by value in the callbacks below, so each one keeps the number of its own connection
    // while vConnection moves on.
    uint64_t connection = ++vConnection;
    vHandshakeDone = false;
    vCloseHandled = false;
    vSocket = vSocketFactory([this](const std::string& line) { log(line); });
    std::weak_ptr<BackendClient*> link = vLink;
    // Wraps a callback so that it runs only while the client exists. The generic parameters let
    // one wrapper serve callbacks with and without a text.
    auto guard = [link](auto fn) {
        return [link, fn](auto&&... args) {
            if (auto l = link.lock(); l && *l) fn(args...);
        };
    };
    vSocket->Connect(url, guard([this, connection] { handleWebSocketOpen(connection); }),
                     guard([this, connection] { handleWebSocketClosed(connection); }),
                     guard([this, connection](const std::string& t) { handleWebSocketMessage(connection, t); }),
                     guard([this, connection](const std::string& t) { handleWebSocketError(connection, t); }));
}

// vStopped is set before the socket is closed, so a close event reported during the call starts no
// reconnection. It holds until the next connect. Queued requests stay and end by their time-outs
// unless a new connection takes them.
void BackendClient::disconnect() {
    vStopped = true;
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = 0;
    if (vSocket && !vCloseHandled) vSocket->Disconnect();
}

// Opening changes no state: the client waits for the backend's nonce, and availability is reported
// only after the handshake.
void BackendClient::handleWebSocketOpen(uint64_t pConnection) {
    if (!isCurrent(pConnection)) return;
    log("Websocket Connected");
}

void BackendClient::handleWebSocketError(uint64_t pConnection, const std::string& pMessage) {
    if (!isCurrent(pConnection) || vCloseHandled) return;
    log("Websocket Error " + pMessage);
    // Gives up an address received as connectUrl, so the reconnection starts from the owner's
    // address again.
    vUrl = vLbUrl;
    // Makes sure the loss is handled even if no close event follows. If one comes within the
    // delay, vCloseHandled makes this call do nothing.
    later(ERROR_CLOSE_DELAY_MS, [this, pConnection] { handleWebSocketClosed(pConnection); });
}

// Runs once per connection, whether the close event or the delayed call after an error arrives
// first. Requests already sent stay pending and are not sent again; without an answer they end by
// their time-out.
void BackendClient::handleWebSocketClosed(uint64_t pConnection) {
    if (!isCurrent(pConnection) || vCloseHandled) return;
    vCloseHandled = true;
    vHandshakeDone = false;
    log(std::string("Websocket closed. initialised=") + (vInitialised ? "true" : "false") +
        " initialising=" + (vInitialising ? "true" : "false"));
    setAvailable(false);
    // The callback may have called connect or disconnect; only then is this decided.
    if (!isCurrent(pConnection)) return;
    if ((vInitialised || vInitialising) && !vStopped) scheduleReconnect();
}

// The delay doubles with each attempt: 500, 1000, 2000, 4000, 8000, 16000 ms, and then 30000
// because 32000 exceeds the cap. A completed handshake sets the count back to 0.
void BackendClient::scheduleReconnect() {
    double delay = std::min(RECONNECT_MAX_MS, RECONNECT_FIRST_MS * std::pow(2.0, vReconnectAttempts));
    vReconnectAttempts++;
    log("reconnecting in " + rt::numberToText(delay) + " ms");
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = later(delay, [this] {
        vReconnectTimer = 0;
        if (!vStopped) connect();
    });
}

void BackendClient::handleWebSocketMessage(uint64_t pConnection, const std::string& pText) {
    if (!isCurrent(pConnection)) return;
    log("handleWebSocketMessage" + maskForLog(pText));
    // Held by a shared pointer because handlers receive the frame itself and BackendData hands out
    // nodes that share its ownership.
    auto frame = std::make_shared<Json>(Json::parse(pText, nullptr, false));
    if (frame->is_discarded() || !frame->is_object()) {
        log("handleWebSocketMessage: not a JSON object, dropped");
        return;
    }
    try {
        handleFrame(frame);
    } catch (const std::exception& e) {
        // A failing handler ends the handling of this frame; the connection stays up.
        log(std::string("handleWebSocketMessage error: ") + e.what());
    }
}

// Token and connectUrl are taken from whatever frame carries them, before routing. Then the first
// match wins: request id, class ending in "Message", handshake class. A frame matching none is
// dropped.
void BackendClient::handleFrame(const JsonPtr& pFrame) {
    const Json& obj = *pFrame;
    auto token = obj.find("authToken");
    if (token != obj.end() && token->is_string() && !token->get_ref<const std::string&>().empty()) {
        // Stored first, since saveSettings writes the field and not an argument.
        vAuthToken = token->get<std::string>();
        saveSettings();
        log("Got authtoken ");
    }
    if (present(obj, "connectUrl")) {
        const Json& next = obj["connectUrl"];
        // rfind limited to position 0 tests only the start of the text. The new address serves the
        // next connection; this one stays open, and vLbUrl keeps the owner's address.
        if (next.is_string() && next.get_ref<const std::string&>().rfind("wss://", 0) == 0) {
            vUrl = next.get<std::string>();
        } else {
            log("connectUrl refused: not a wss:// address");
        }
    }
    // An id decides alone: if its request has already ended, answer drops the frame and the class
    // is not looked at.
    if (auto id = answerId(obj)) return answer(*id, pFrame);
    std::string cls = obj.contains("@class") ? BackendData::textOf(obj["@class"]).value_or("") : "";
    if (endsWith(cls, "Message")) return vMessageHandler.handle(pFrame);
    if (cls == HANDSHAKE_RESPONSE) return handleHandshake(pFrame);
}

// Serves both steps of the handshake. A frame with a nonce is answered with its HMAC; one with
// neither nonce nor connectUrl completes the handshake.
void BackendClient::handleHandshake(const JsonPtr& pFrame) {
    const Json& obj = *pFrame;
    if (obj.contains("error") && BackendData::truthOf(obj["error"])) {
        log("INCORRECT APIKEY / APISECRET");
        // Sets vStopped, so refused credentials are not tried again until the owner calls connect.
        disconnect();
        return;
    }
    if (present(obj, "sessionId")) vSessionId = BackendData::textOf(obj["sessionId"]);
    if (!present(obj, "nonce")) {
        // With a connectUrl the handshake stays open: handleFrame has dealt with the address, and
        // the reconnection after this connection closes will use the URL then in force.
        if (!present(obj, "connectUrl")) {
            vInitialised = true;
            vInitialising = false;
            vHandshakeDone = true;
            vReconnectAttempts = 0;
            // The state above is set before the callback, so a request sent from inside it goes
            // out at once. processQueues tests the connection again in case the callback closed
            // it.
            setAvailable(true);
            processQueues();
        }
        return;
    }
    Json reply = {{"@class", HANDSHAKE_REQUEST}, {"hmac", getHmac(BackendData::textOf(obj["nonce"]).value_or(""))}};
    // Three cases: the token "0" leaves the member out, no token sends an explicit null, and
    // another token is sent as text.
    if (vAuthToken != std::optional<std::string>("0")) reply["authToken"] = vAuthToken ? Json(*vAuthToken) : Json();
    if (vSessionId) reply["sessionId"] = *vSessionId;
    std::string text = dumpJson(reply);
    log("sending:" + maskForLog(text));
    if (vSocket && vSocket->Connected()) vSocket->Send(text);
}

// ---- request dispatch ------------------------------------------------------------------

std::string BackendClient::makeRequestId() const {
    std::string time = rt::numberToText(std::floor(vScheduler->nowMs()));
    for (int attempt = 0;; ++attempt) {
        // For a random value from 0 to below 1 this is 0 to 9999. At 1000 ms with 0.5 the id is
        // "1000" + "5000" = "10005000".
        auto random = static_cast<long>(std::floor(vScheduler->random() * 10000));
        std::string id = time + std::to_string(random);
        // From the 17th try the pending count is appended, so that a clock with a fixed time and a
        // fixed random value does not keep giving the same id.
        if (attempt >= 16) id += "-" + std::to_string(vPendingRequests.size());
        // An id stays unique among the pending requests.
        if (!vPendingRequests.count(id)) return id;
    }
}

// The time-out starts at queueing, so waiting for a connection counts towards it. The timer is not
// cancelled by an answer; timeoutRequest then finds the request in neither container and returns.
void BackendClient::send(const std::shared_ptr<BackendRequest>& pRequest) {
    vItemsToSend.push_back(pRequest);
    later(pRequest->getTimeoutSeconds() * 1000.0, [this, pRequest] { timeoutRequest(pRequest); });
    processQueues();
}

void BackendClient::processQueues() {
    // At most one retry timer is kept: each call replaces the last, so many sends do not pile up
    // retries.
    if (vQueueTimer) vScheduler->cancel(vQueueTimer);
    vQueueTimer = 0;
    // Requests go out only on a connection whose handshake has completed.
    if (!vSocket || !vHandshakeDone || !vSocket->Connected()) {
        vQueueTimer = later(QUEUE_RETRY_MS, [this] {
            vQueueTimer = 0;
            processQueues();
        });
        return;
    }
    while (!vItemsToSend.empty()) {
        auto request = vItemsToSend.front();
        vItemsToSend.pop_front();
        std::string id = makeRequestId();
        (*request->getData())["requestId"] = id;
        // The id is already in the request's data here, where timeoutRequest reads it. After a
        // failed send the request returns to the front, which keeps the order, and gets a new id
        // next time.
        if (!vSocket->Send(dumpJson(*request->getData()))) {
            vItemsToSend.push_front(request);
            return;
        }
        vPendingRequests[id] = request;
    }
}

// An unknown id, such as that of an answer after the time-out, is ignored. The entry is erased
// before the callback runs, so the request is answered once even if the callback sends again.
void BackendClient::answer(const std::string& pRequestId, const JsonPtr& pFrame) {
    auto it = vPendingRequests.find(pRequestId);
    if (it == vPendingRequests.end()) return;
    auto request = it->second;
    vPendingRequests.erase(it);
    if (request->callback) {
        auto callback = request->callback;
        callback(pFrame);
    }
}

void BackendClient::timeoutRequest(const std::shared_ptr<BackendRequest>& pRequest) {
    bool queued = false;
    auto q = std::find(vItemsToSend.begin(), vItemsToSend.end(), pRequest);
    if (q != vItemsToSend.end()) {
        vItemsToSend.erase(q);
        queued = true;
    }
    const Json& data = *pRequest->getData();
    auto idIt = data.find("requestId");
    std::string id = idIt != data.end() ? BackendData::textOf(*idIt).value_or("") : "";
    auto p = vPendingRequests.find(id);
    // Comparing the pointers matters because ids are unique only among pending requests: an old id
    // may now belong to another one. A request neither pending nor queued was answered before.
    if (p != vPendingRequests.end() && p->second == pRequest) {
        vPendingRequests.erase(p);
    } else if (!queued) {
        return;
    }
    if (pRequest->callback) {
        auto callback = pRequest->callback;
        try {
            // The callback gets {"error":{"error":"timeout"}} as if the backend had answered.
            // Exceptions are caught here because this runs from the clock, outside the try block
            // of handleWebSocketMessage.
            callback(std::make_shared<Json>(Json{{"error", {{"error", "timeout"}}}}));
        } catch (const std::exception& e) {
            log(std::string("timeoutRequest error: ") + e.what());
        }
    }
}

}  // namespace backend
