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

const char* const HANDSHAKE_RESPONSE = ".AuthenticatedConnectResponse";
const char* const HANDSHAKE_REQUEST = ".AuthenticatedConnectRequest";

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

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
        id = rt::numberToText(it->get<double>());
    } else {
        return std::nullopt;
    }
    if (id.empty() || id == "0") return std::nullopt;
    return id;
}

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

std::string dumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

BackendClient::BackendClient(std::shared_ptr<BackendScheduler> scheduler, BackendSocketFactory socketFactory)
    : vScheduler(std::move(scheduler)),
      vSocketFactory(std::move(socketFactory)),
      vLink(std::make_shared<BackendClient*>(this)),
      requestBuilder(BackendClientLink(vLink)) {
    if (!vScheduler) throw std::invalid_argument("BackendClient needs a clock");
}

BackendClient::BackendClient() : BackendClient(std::make_shared<HostBackendScheduler>(), nullptr) {
    auto scheduler = vScheduler;
    vSocketFactory = [scheduler](BackendSocket::Logger logger) {
        const rt::Settings* settings = rt::Settings::current();
        std::string caFile = settings ? settings->get("ca-file") : "";
        return std::make_unique<BackendSocketWs>(std::move(logger), *scheduler, caFile,
                                                 [] { return std::make_unique<rt::WebSocket>(); });
    };
    if (const rt::Settings* settings = rt::Settings::current()) {
        std::string host = settings->get("backend-host") + ":" + settings->get("backend-port");
        setServiceHosts(host, host);
    }
    // The token is a credential: it goes to the user's private secrets file.
    vSettingsWriter = [](const std::string& key, const std::string& value) {
        rt::SecretStore store;
        return store.set(key, value);
    };
}

BackendClient::~BackendClient() {
    *vLink = nullptr;
    if (_overlay && _overlay->parent()) _overlay->parent()->removeChild(_overlay.get());
    if (auto stage = _stage.lock()) stage->removeEventListener(rt::Event::RESIZE, rt::Owner(this));
    // The sockets use the clock: they go first.
    _socket.reset();
    vRetired.clear();
    if (queueTimeout) vScheduler->cancel(queueTimeout);
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
}

BackendScheduler::TimerId BackendClient::later(double ms, std::function<void()> fn) {
    std::weak_ptr<BackendClient*> link = vLink;
    return vScheduler->callLater(ms, [link, fn = std::move(fn)] {
        if (auto l = link.lock(); l && *l) fn();
    });
}

// ---- configuration --------------------------------------------------------------------

BackendClient& BackendClient::setAvailabilityCallback(AvailabilityCallback callback) {
    _availabilityCallback = std::move(callback);
    return *this;
}

BackendClient& BackendClient::setApiSecret(const std::string& secret) {
    _apiSecret = secret;
    return *this;
}

BackendClient& BackendClient::setApiKey(const std::string& key) {
    _apiKey = key;
    _url = "wss://" + (_liveServers ? vLiveHost : vPreviewHost) + "/ws/" + key;
    _lbUrl = _url;
    return *this;
}

BackendClient& BackendClient::setUseLiveServices(bool live) {
    _liveServers = live;
    if (_apiKey) setApiKey(*_apiKey);
    return *this;
}

BackendClient& BackendClient::setUrl(const std::string& url) {
    _url = url;
    _lbUrl = url;
    return *this;
}

BackendClient& BackendClient::setLogger(Logger logger) {
    _logger = std::move(logger);
    return *this;
}

BackendClient& BackendClient::setServiceHosts(const std::string& liveHost, const std::string& previewHost) {
    vLiveHost = liveHost;
    vPreviewHost = previewHost;
    if (_apiKey) setApiKey(*_apiKey);
    return *this;
}

BackendClient& BackendClient::setSettingsWriter(SettingsWriter writer) {
    vSettingsWriter = std::move(writer);
    return *this;
}

BackendClient& BackendClient::setStage(const std::shared_ptr<rt::Stage>& stage) {
    if (_overlay && _overlay->parent()) _overlay->parent()->removeChild(_overlay.get());
    if (auto old = _stage.lock()) old->removeEventListener(rt::Event::RESIZE, rt::Owner(this));
    _stage = stage;
    if (!stage) return *this;
    if (!_overlay) {
        _overlay = rt::make<rt::Sprite>();
        _overlay->setName("mcBackendOverlay");
        // The notice is shown over the game and never takes a touch from it.
        _overlay->setMouseEnabled(false);
        _overlay->setMouseChildren(false);
        _text = rt::make<rt::TextField>();
        _text->setName("txtBackendPreview");
        _text->setSelectable(false);
    }
    stage->addChild(_overlay);
    stage->addEventListener(rt::Event::RESIZE, rt::Owner(this), [this](rt::Event& e) { resizeListener(e); });
    return *this;
}

std::shared_ptr<rt::TextField> BackendClient::previewNotice() const {
    return _text && _text->parent() && _text->stage() ? _text : nullptr;
}

void BackendClient::showPreviewNotice() {
    auto stage = _stage.lock();
    if (!stage || !_text) return;
    if (_text->parent()) _text->parent()->removeChild(_text.get());
    if (_liveServers) return;
    rt::TextFormat format;
    format.color = PREVIEW_NOTICE_COLOR;
    format.size = PREVIEW_NOTICE_SIZE;
    _text->setText(PREVIEW_NOTICE);
    _text->setTextFormat(format);
    placeNotice();
    _overlay->addChild(_text);
}

void BackendClient::placeNotice() {
    auto stage = _stage.lock();
    if (!stage || !_text) return;
    _text->setX(0);
    _text->setWidth(stage->stageWidth());
    _text->setY(stage->stageHeight() - _text->textHeight() - 5);
}

void BackendClient::resizeListener(rt::Event&) { placeNotice(); }

std::string BackendClient::getUrl() {
    if (!_url && _apiKey) setApiKey(*_apiKey);
    if (!_url) throw std::logic_error("Backend missing either Url or apiKey");
    return *_url;
}

void BackendClient::log(const std::string& text) {
    if (_logger) _logger(text);
}

void BackendClient::setAvailabile(bool available) {
    if (_availabilityCallback) _availabilityCallback(available);
}

std::string BackendClient::getHmac(const std::string& nonce) const {
    return BackendCrypto::hmacSha256Base64(_apiSecret.value_or(""), nonce);
}

void BackendClient::saveSettings() {
    bool saved = false;
    try {
        saved = vSettingsWriter && vSettingsWriter("authToken", _authToken.value_or(""));
    } catch (const std::exception&) {
        saved = false;
    }
    if (!saved) log("UNABLE TO SAVE SETTINGS");
}

std::string BackendClient::maskForLog(const std::string& text) {
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return "<" + std::to_string(text.size()) + " bytes, not JSON>";
    maskTokens(parsed);
    return dumpJson(parsed);
}

// ---- connection ------------------------------------------------------------------------

void BackendClient::retire() {
    if (!_socket) return;
    // The old connection is closed and its events are ignored; the object itself goes a
    // little later, since this may run inside one of its own callbacks.
    if (_socket->Connected()) _socket->Disconnect();
    vRetired.push_back(std::move(_socket));
    later(0, [this] { vRetired.clear(); });
}

void BackendClient::connect() {
    std::string url = getUrl();
    showPreviewNotice();
    vPreviewMode = !_liveServers;
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = 0;
    _initialising = true;
    stopped = false;
    retire();
    uint64_t connection = ++vConnection;
    vHandshakeDone = false;
    vCloseHandled = false;
    _socket = vSocketFactory([this](const std::string& line) { log(line); });
    std::weak_ptr<BackendClient*> link = vLink;
    auto guard = [link](auto fn) {
        return [link, fn](auto&&... args) {
            if (auto l = link.lock(); l && *l) fn(args...);
        };
    };
    _socket->Connect(url, guard([this, connection] { handleWebSocketOpen(connection); }),
                     guard([this, connection] { handleWebSocketClosed(connection); }),
                     guard([this, connection](const std::string& t) { handleWebSocketMessage(connection, t); }),
                     guard([this, connection](const std::string& t) { handleWebSocketError(connection, t); }));
}

void BackendClient::disconnect() {
    stopped = true;
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = 0;
    if (_socket && !vCloseHandled) _socket->Disconnect();
}

void BackendClient::handleWebSocketOpen(uint64_t connection) {
    if (!isCurrent(connection)) return;
    log("Websocket Connected");
}

void BackendClient::handleWebSocketError(uint64_t connection, const std::string& message) {
    if (!isCurrent(connection) || vCloseHandled) return;
    log("Websocket Error " + message);
    _url = _lbUrl;
    later(ERROR_CLOSE_DELAY_MS, [this, connection] { handleWebSocketClosed(connection); });
}

void BackendClient::handleWebSocketClosed(uint64_t connection) {
    if (!isCurrent(connection) || vCloseHandled) return;
    vCloseHandled = true;
    vHandshakeDone = false;
    log(std::string("Websocket closed. initialised=") + (_initialised ? "true" : "false") +
        " initialising=" + (_initialising ? "true" : "false"));
    setAvailabile(false);
    // The callback may have called connect or disconnect; only then is this decided.
    if (!isCurrent(connection)) return;
    if ((_initialised || _initialising) && !stopped) scheduleReconnect();
}

void BackendClient::scheduleReconnect() {
    double delay = std::min(RECONNECT_MAX_MS, RECONNECT_FIRST_MS * std::pow(2.0, vReconnectAttempts));
    vReconnectAttempts++;
    log("reconnecting in " + rt::numberToText(delay) + " ms");
    if (vReconnectTimer) vScheduler->cancel(vReconnectTimer);
    vReconnectTimer = later(delay, [this] {
        vReconnectTimer = 0;
        if (!stopped) connect();
    });
}

void BackendClient::handleWebSocketMessage(uint64_t connection, const std::string& text) {
    if (!isCurrent(connection)) return;
    log("handleWebSocketMessage" + maskForLog(text));
    auto frame = std::make_shared<Json>(Json::parse(text, nullptr, false));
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

void BackendClient::handleFrame(const JsonPtr& frame) {
    const Json& obj = *frame;
    auto token = obj.find("authToken");
    if (token != obj.end() && token->is_string() && !token->get_ref<const std::string&>().empty()) {
        _authToken = token->get<std::string>();
        saveSettings();
        log("Got authtoken ");
    }
    if (present(obj, "connectUrl")) {
        const Json& next = obj["connectUrl"];
        if (next.is_string() && next.get_ref<const std::string&>().rfind("wss://", 0) == 0) {
            _url = next.get<std::string>();
        } else {
            log("connectUrl refused: not a wss:// address");
        }
    }
    if (auto id = answerId(obj)) return answer(*id, frame);
    std::string cls = obj.contains("@class") ? BackendData::textOf(obj["@class"]).value_or("") : "";
    if (endsWith(cls, "Message")) return messageHandler.handle(frame);
    if (cls == HANDSHAKE_RESPONSE) return handleHandshake(frame);
}

void BackendClient::handleHandshake(const JsonPtr& frame) {
    const Json& obj = *frame;
    if (obj.contains("error") && BackendData::truthOf(obj["error"])) {
        log("INCORRECT APIKEY / APISECRET");
        disconnect();
        return;
    }
    if (present(obj, "sessionId")) _sessionId = BackendData::textOf(obj["sessionId"]);
    if (!present(obj, "nonce")) {
        if (!present(obj, "connectUrl")) {
            _initialised = true;
            _initialising = false;
            vHandshakeDone = true;
            vReconnectAttempts = 0;
            setAvailabile(true);
            processQueues();
        }
        return;
    }
    Json reply = {{"@class", HANDSHAKE_REQUEST}, {"hmac", getHmac(BackendData::textOf(obj["nonce"]).value_or(""))}};
    if (_authToken != std::optional<std::string>("0")) reply["authToken"] = _authToken ? Json(*_authToken) : Json();
    if (_sessionId) reply["sessionId"] = *_sessionId;
    std::string text = dumpJson(reply);
    log("sending:" + maskForLog(text));
    if (_socket && _socket->Connected()) _socket->Send(text);
}

// ---- request dispatch ------------------------------------------------------------------

std::string BackendClient::makeRequestId() const {
    std::string time = rt::numberToText(std::floor(vScheduler->nowMs()));
    for (int attempt = 0;; ++attempt) {
        auto random = static_cast<long>(std::floor(vScheduler->random() * 10000));
        std::string id = time + std::to_string(random);
        if (attempt >= 16) id += "-" + std::to_string(_pendingRequests.size());
        // An id stays unique among the pending requests.
        if (!_pendingRequests.count(id)) return id;
    }
}

void BackendClient::send(const std::shared_ptr<BackendRequest>& request) {
    _itemsToSend.push_back(request);
    later(request->getTimeoutSeconds() * 1000.0, [this, request] { timeoutRequest(request); });
    processQueues();
}

void BackendClient::processQueues() {
    if (queueTimeout) vScheduler->cancel(queueTimeout);
    queueTimeout = 0;
    // Requests go out only on a connection whose handshake has completed.
    if (!_socket || !vHandshakeDone || !_socket->Connected()) {
        queueTimeout = later(QUEUE_RETRY_MS, [this] {
            queueTimeout = 0;
            processQueues();
        });
        return;
    }
    while (!_itemsToSend.empty()) {
        auto request = _itemsToSend.front();
        _itemsToSend.pop_front();
        std::string id = makeRequestId();
        (*request->getData())["requestId"] = id;
        if (!_socket->Send(dumpJson(*request->getData()))) {
            _itemsToSend.push_front(request);
            return;
        }
        _pendingRequests[id] = request;
    }
}

void BackendClient::answer(const std::string& requestId, const JsonPtr& frame) {
    auto it = _pendingRequests.find(requestId);
    if (it == _pendingRequests.end()) return;
    auto request = it->second;
    _pendingRequests.erase(it);
    if (request->callback) {
        auto callback = request->callback;
        callback(frame);
    }
}

void BackendClient::timeoutRequest(const std::shared_ptr<BackendRequest>& request) {
    bool queued = false;
    auto q = std::find(_itemsToSend.begin(), _itemsToSend.end(), request);
    if (q != _itemsToSend.end()) {
        _itemsToSend.erase(q);
        queued = true;
    }
    const Json& data = *request->getData();
    auto idIt = data.find("requestId");
    std::string id = idIt != data.end() ? BackendData::textOf(*idIt).value_or("") : "";
    auto p = _pendingRequests.find(id);
    if (p != _pendingRequests.end() && p->second == request) {
        _pendingRequests.erase(p);
    } else if (!queued) {
        return;
    }
    if (request->callback) {
        auto callback = request->callback;
        try {
            callback(std::make_shared<Json>(Json{{"error", {{"error", "timeout"}}}}));
        } catch (const std::exception& e) {
            log(std::string("timeoutRequest error: ") + e.what());
        }
    }
}

}  // namespace backend
