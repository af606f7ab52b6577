// The session gateway (connection, availability, session end), sign-in and identity, the
// server configuration with its version gate, and account loading.
#include "online/Online.h"

#include <openssl/rand.h>

#include <cmath>
#include <stdexcept>

#include "app/Global.h"
#include "app/Main.h"
#include "online/Login.h"
#include "online/Online_Char.h"
#include "online/Online_Good.h"
#include "online/Online_Ping.h"
#include "online/Online_User.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/settings/Settings.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

using backend::Json;
using backend::JsonPtr;

// Writes a value on one line for the traces. The replace handler substitutes invalid UTF-8, where
// the default handler of dump would throw. A null pointer prints as "null", just like a JSON null.
std::string jsonText(const JsonPtr& value) {
    if (!value) return "null";
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

std::string textOr(const std::optional<std::string>& t, const std::string& fallback = "") { return t ? *t : fallback; }

// The leading integer of a text, as the platform's parseInt reads it; NaN when there is none.
double parseIntLike(const std::string& text) {
    // " -12b" is read as -12: blanks are skipped, the sign is noted and reading stops at the first
    // character that is not a digit. "12.5" gives 12.
    size_t i = 0;
    while (i < text.size() && rt::isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double v = 0;
    size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
    // No digit was read, as for "", "-" or "x1". NaN makes both comparisons in compareVersion
    // false, so such a piece counts as equal.
    if (i == start) return rt::NaN;
    return negative ? -v : v;
}

std::string boolText(bool b) { return b ? "true" : "false"; }

// The fallback that keeps vShell non-null when no real shell exists. Its showMessage drops the
// button callback, so a flow that waits for the player to close a message ends there.
class NoShell : public OnlineShell {
public:
    // A session that is not the one in Global::vServer is not current, and availabilityCallback,
    // reconnect and logger then return without acting.
    bool isCurrentSession(const Online& session) const override { return Global::vServer.get() == &session; }
    void openLogin() override { trace("openLogin"); }
    void goMainMenu() override { trace("goMainMenu"); }
    void onCantConnect() override { trace("onCantConnect"); }
    void reconnectServer() override { trace("reconnectServer"); }
    void reconnectServerPreview() override { trace("reconnectServerPreview"); }
    void stopServerTimeout() override {}
    void restartApp(bool) override { trace("restartApp"); }
    void showMessage(const std::string& html, std::function<void()>, bool) override { trace("message " + html); }
    std::string getText(const std::string& key) override { return "[" + key + "]"; }
    std::string currentLanguage() override { return "en"; }
    void notifyScreen(Online_Char&, const std::string&) override {}
    void stopRunningMatch() override {}
    void openUrl(const std::string&) override {}

private:
    static void trace(const std::string& what) { Global::myTrace("Online: no shell bound for " + what); }
};

std::shared_ptr<OnlineShell>& boundShell() {
    static std::shared_ptr<OnlineShell> shell;
    return shell;
}

}  // namespace

std::shared_ptr<OnlineShell> OnlineShell::bound() { return boundShell(); }
// A session copies the bound pointer when it is constructed, so binding another shell affects
// sessions built afterwards, not those that already exist.
void OnlineShell::bind(std::shared_ptr<OnlineShell> shell) { boundShell() = std::move(shell); }

// ---- construction ------------------------------------------------------------------------

Online::Online() : Online(nullptr) {}

Online::Online(std::shared_ptr<OnlineShell> shell, ClientFactory clientFactory)
    : vNowServer(rt::NaN), vNow0(rt::NaN), vShell(std::move(shell)), vClientFactory(std::move(clientFactory)) {
    // The shell passed in wins, then the bound one, then NoShell. The rest of the class uses
    // vShell without a null check because of these two lines.
    if (!vShell) vShell = OnlineShell::bound();
    if (!vShell) vShell = std::make_shared<NoShell>();
    // A first receiver for match events, so that the callback is set from the start; it passes the
    // event's name and arguments to noMatchCallbackSet.
    vMatchCallback =
        MatchEventCallback(rt::Owner(this), [this](const MatchEvent& e) { noMatchCallbackSet(e.name, e.args); });
    if (const rt::Settings* s = rt::Settings::current()) {
        std::string url = s->get("backend-url");
        if (url.empty())
            url = "wss://" + s->get("backend-host") + ":" + s->get("backend-port") + "/ws/" + s->get("api-key");
        vServiceUrlLive = url;
        // The preview stage is a backend of its own; without one the game stays on the live
        // stage (a move to the same address would meet the same answer again).
        vServiceUrlPreview = s->get("backend-preview-url");
        vApiSecret = s->get("app-secret");
        vStoreUrl = s->get("store-url");
    }
    // Installed only when nothing is set yet. The function captures no session and looks up
    // Global::vServer on each call, so it outlives this object and follows whichever session is
    // there, giving "?" while no account is loaded.
    if (!Global::vServerUserId) {
        Global::vServerUserId = [] {
            return Global::vServer && Global::vServer->vUser ? Global::vServer->vUser->vUserId : std::string("?");
        };
    }
}

Online::~Online() {
    // The ping and the client go first: nothing they hold may call back into a half-destroyed
    // session.
    vPing.reset();
    // The ping was built on a reference to this client, so it has to be gone before the client is.
    vClient.reset();
}

// vReleased is set when this session gives way to one on the preview stage. From then on it is not
// current, even while the shell still holds it.
bool Online::isCurrent() const { return !vReleased && vShell->isCurrentSession(*this); }

void Online::later(double seconds, std::function<void()> fn) {
    // Takes seconds and passes on milliseconds: 0.5 becomes 500. A result of 0 is taken as a call
    // that was not scheduled, and the step then runs at once instead of being lost, so fn must
    // also work when run inside the caller.
    if (rt::callLater(seconds * 1000, rt::Owner(this), fn) == 0) fn();
}

std::string Online::mask(const std::string& secret) {
    // Keeps the length, which helps to spot an empty or cut value in a trace: a text of 12
    // characters gives "<12 characters, not shown>".
    return "<" + std::to_string(secret.size()) + " characters, not shown>";
}

// ---- requests -----------------------------------------------------------------------------

namespace {
// Lets requests be created before init has made a client, so callers of builder() need no null
// check. The object is static because builder() hands out a reference to it.
const backend::BackendRequestBuilder& noClientBuilder() {
    static const backend::BackendRequestBuilder builder{backend::BackendClientLink{}};
    return builder;
}
}  // namespace

const backend::BackendRequestBuilder& Online::builder() const {
    return vClient ? vClient->getRequestBuilder() : noClientBuilder();
}

// Creates a request that names a server event. The caller adds its attributes and passes it to
// sendEvent; nothing is sent here.
std::shared_ptr<backend::LogEventRequest> Online::event(const std::string& key) {
    auto request = builder().createLogEventRequest();
    request->setEventKey(key);
    return request;
}

void Online::sendEvent(const std::shared_ptr<backend::LogEventRequest>& request, EventHandler handler) {
    sendRequest<backend::LogEventRequest>(request, std::move(handler));
}

// ---- session gateway ----------------------------------------------------------------------

void Online::init(std::function<void(bool)> connectCallback, std::function<void()> disconnectCallback) {
    // Both callbacks are stored before the connection starts, since availabilityCallback calls
    // them as soon as the client reports a change.
    vCallbackConnect = OnlineCallback<void(bool)>(rt::Owner(), std::move(connectCallback));
    vCallbackDisconnect = OnlineCallback<void()>(rt::Owner(), std::move(disconnectCallback));
    Global::addLogTrace("********** BackendClient Init **********");
    // A factory given to the constructor can supply another client; without one the standard
    // client is made.
    vClient = vClientFactory ? vClientFactory() : std::make_unique<backend::BackendClient>();
    auto& handlers = vClient->getMessageHandler();
    // These handlers hold a plain pointer to the session. That is why the client must not outlive
    // it, and why the destructor drops the client explicitly.
    handlers.setScriptMessageHandler([this](const backend::ScriptMessage& m) { onScriptMessage(m); });
    handlers.setSessionTerminatedMessageHandler(
        [this](const backend::SessionTerminatedMessage& m) { onSessionTerminated(m); });
    handlers.setMatchFoundMessageHandler([this](const backend::MatchFoundMessage& m) { onMatchFound(m); });
    // Points into the client just made, so it is valid no longer than that client; running init
    // again sets it anew.
    requestBuilder = &vClient->getRequestBuilder();
    // The stage is chosen here, once per init. Setting Global::vServerPreview later has no effect
    // on a client that already has its address.
    const std::string& address = Global::vServerPreview ? vServiceUrlPreview : vServiceUrlLive;
    vClient->setAvailabilityCallback([this](bool available) { availabilityCallback(available); })
        .setUseLiveServices(true)
        .setLogger([this](const std::string& text) { logger(text); })
        .setUrl(address)
        .setUseLiveServices(!Global::vServerPreview)
        .setApiSecret(vApiSecret);
    // On the preview stage the client lays its notice over the game's stage.
    if (Global::vRoot) {
        if (rt::Stage* stage = Global::vRoot->stage())
            vClient->setStage(std::static_pointer_cast<rt::Stage>(stage->shared()));
    }
    try {
        vClient->connect();
    } catch (const std::exception& e) {
        // An address the client cannot use counts as a failed attempt.
        logger(std::string("connect: ") + e.what());
        // Going through later lets init return before the failure is handled, and puts a bad
        // address on the same retry path as a lost connection.
        later(0, [this] { availabilityCallback(false); });
    }
}

// Compares the client's report with the last known state in isConnected. A change to available
// reports a connection, a change to unavailable reports a loss, and unavailable while not
// connected counts as a failed attempt. Available while already connected changes nothing.
void Online::availabilityCallback(bool available) {
    if (!isCurrent()) return;
    Global::addLogTrace("availabilityCallback isConnected=" + boolText(isConnected) +
                        " isAvailable=" + boolText(available));
    logger("availabilityCallback " + boolText(available));
    if (!isConnected) {
        if (available) {
            // Set before the callback, because login and registerUser refuse to send while this is
            // false and the callback may well start a sign-in.
            isConnected = true;
            vAvailabilityFailed = 0;
            vCallbackConnect(true);
            return;
        }
        vClient->disconnect();
        vAvailabilityFailed += 1;
        // Failures 1 to 4 each lead to a new attempt after half a second; the fifth goes to the
        // shell. Only a successful connection resets the counter, so a further failure after the
        // fifth goes straight to the shell too.
        if (vAvailabilityFailed < 5) {
            later(0.5, [this] { reconnect(); });
        } else {
            vShell->onCantConnect();
        }
        return;
    }
    if (!available) {
        // Cleared first, so that code run by the disconnect callback already finds the session
        // offline.
        isConnected = false;
        if (isCurrent()) vCallbackDisconnect();
    }
}

void Online::reconnect() {
    // This runs from a delayed call, and by then the session may have been replaced or released.
    if (!isCurrent() || !vClient) return;
    try {
        vClient->connect();
    } catch (const std::exception& e) {
        logger(std::string("connect: ") + e.what());
        later(0, [this] { availabilityCallback(false); });
    }
}

// Closes the connection and nothing else: the match id and the ping stay, unlike in
// forceDisconnect.
void Online::tempDisconnect() {
    if (vClient) vClient->disconnect();
}

// Ends the match side first, with its id, its notice and the running match, then closes the
// connection and stops the ping. The client object itself is kept.
void Online::forceDisconnect() {
    vMatchId = "";
    dropMatchNotice();
    vShell->stopRunningMatch();
    if (vClient) vClient->disconnect();
    if (vPing) vPing->stopPing();
}

void Online::onSessionTerminated(const backend::SessionTerminatedMessage& message) {
    // The end of a session that was replaced or released is ignored, so it cannot set off the
    // disconnect handling meant for the current one.
    if (!isCurrent()) return;
    Global::addLogTrace("onSessionTerminated error:" + boolText(message.HasErrors()) +
                        " data:" + jsonText(message.getScriptData()));
    if (vCallbackDisconnect) vCallbackDisconnect();
}

void Online::logger(const std::string& text) const {
    // Sessions that are no longer current stay silent, so the "[Online]" lines in a trace belong
    // to the current one.
    if (!isCurrent()) return;
    Global::myTrace("[Online] " + text);
}

void Online::onConfigLoaded(const backend::LogEventResponse& response) { (void)response.getScriptData(); }

void Online::startPing() {
    // The old ping is stopped and destroyed before a new one is built, so repeated sign-ins never
    // leave two running for one session.
    if (vPing) vPing->stopPing();
    vPing.reset();
    if (!vClient) return;
    // The ping's callback tests this token before it touches the session: once the token has
    // expired, the captured pointer must not be used.
    std::weak_ptr<void> alive = lifetimeToken();
    vPing = std::make_unique<Online_Ping>(*vClient, [this, alive] {
        if (!alive.expired()) vShell->restartApp(true);
    });
}

// ---- sign-in ------------------------------------------------------------------------------

void Online::loginGuestAccount(OnlineCallback<void(const std::string&, bool)> callback, const std::string& deviceOS,
                               const std::string& deviceId) {
    // The callback is kept twice: in the member for onGuestAccountDone, and in the answer handler,
    // so that the answer to this request reaches its own caller even if another sign-in replaces
    // the member.
    vGuestCallback = callback;
    vLoginType = "Guest";
    // The device id signs the guest in: it is a credential and never traced.
    Global::addLogTrace("createDeviceAuthenticationRequest id=" + mask(deviceId) + " os=" + deviceOS);
    auto request = builder().createDeviceAuthenticationRequest();
    request->setDeviceId(deviceId).setDeviceOS(deviceOS);
    sendRequest<backend::DeviceAuthenticationRequest>(
        request, [this, callback](const backend::AuthenticationResponse& r) { onGuestAccount(r, callback); });
}

void Online::onGuestAccount(const backend::AuthenticationResponse& response,
                            OnlineCallback<void(const std::string&, bool)> callback) {
    // A refused guest sign-in is not reported to the callback; the login screen opens instead. The
    // Facebook and password sign-ins answer their caller with false.
    if (response.HasErrors()) {
        Global::addLogTrace("Error:" + jsonText(response.getAttribute("error")));
        // The login screen takes over; it waits longer after each failure in a row.
        Login::onSignInFailed();
        vShell->openLogin();
        return;
    }
    // On false the callback is not called, because parseAuthenticationResponse has already chosen
    // what follows: the login screen, a message, a delayed notice or the move to the preview
    // stage. The other sign-ins rely on the same rule.
    if (!parseAuthenticationResponse(response)) return;
    noteWelcome(response);
    vGuestName = textOr(response.getDisplayName());
    vGuestNewPlayer = response.getNewPlayer();
    // A new account is told the language the game runs in; a returning player's stored language is
    // left alone.
    if (vGuestNewPlayer) setCurrentLang(vShell->currentLanguage());
    Global::addLogTrace("AuthenticationResponse DisplayName=" + vGuestName + " New=" + boolText(vGuestNewPlayer));
    // Copies are captured because the members may belong to a later sign-in by the time the
    // account details arrive.
    std::string name = vGuestName;
    bool newPlayer = vGuestNewPlayer;
    // signedIn settles the login state first and then calls the inner function, which turns its
    // plain true or false into the name and new-player flag this caller expects.
    loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this), [this, callback, name, newPlayer](bool ok) {
        signedIn(ok, [this, callback, name, newPlayer](bool loaded) {
            if (loaded) return callback(name, newPlayer);
            // The account could not be loaded: the guest is not signed in, the login screen
            // takes over as for a refused sign-in.
            vShell->openLogin();
        });
    }));
}

void Online::noteWelcome(const backend::AuthenticationResponse& response) {
    // Both fields are rewritten at each sign-in, so a returning player clears the card left by an
    // earlier new one. A new player without a card in the answer has the flag set and an empty
    // card.
    vWelcomePending = response.getNewPlayer();
    JsonPtr card = response.getAttribute("welcomeCard");
    vWelcomeCard =
        vWelcomePending && backend::BackendData::present(card) ? backend::BackendData::textOf(*card).value_or("") : "";
}

// Reports the most recent guest sign-in from the members. A false result is dropped without a
// call.
void Online::onGuestAccountDone(bool ok) {
    if (ok) vGuestCallback(vGuestName, vGuestNewPlayer);
}

void Online::loginFacebook(OnlineCallback<void(bool)> callback, const std::string& accessToken) {
    // The trace names the request but leaves out the access token, which is a credential.
    Global::addLogTrace("createFacebookConnectRequest");
    auto request = builder().createFacebookConnectRequest();
    request->setAccessToken(accessToken);
    sendRequest<backend::FacebookConnectRequest>(
        request, [this, callback](const backend::AuthenticationResponse& r) { onFacebookLogin(r, callback); });
}

void Online::onFacebookLogin(const backend::AuthenticationResponse& response, OnlineCallback<void(bool)> callback) {
    if (response.HasErrors()) {
        Global::addLogTrace("Error:" + jsonText(response.getAttribute("error")));
        Login::onSignInFailed();
        callback(false);
        return;
    }
    Global::addLogTrace("Facebook logged Id=" + textOr(response.getUserId()) + " DisplayName=" +
                        textOr(response.getDisplayName()) + " New=" + boolText(response.getNewPlayer()));
    vFacebookNewPlayer = response.getNewPlayer();
    // Sent before the configuration is checked, so a new account gets its language even when the
    // version gate then stops the sign-in.
    if (vFacebookNewPlayer) setCurrentLang(vShell->currentLanguage());
    if (!parseAuthenticationResponse(response)) return;
    noteWelcome(response);
    vCallbackLogin = callback;
    loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this), [this, callback](bool ok) { signedIn(ok, callback); }));
}

// The common end of the three sign-ins. On failure the record that parseAuthenticationResponse
// created is dropped, so account() gives null again. The state is settled before the callback
// runs, since the callback may start another attempt.
void Online::signedIn(bool loaded, const OnlineCallback<void(bool)>& callback) {
    if (loaded) {
        Login::onSignInDone();
    } else {
        vUser.reset();
        Login::onSignInFailed();
    }
    callback(loaded);
}

void Online::linkFacebook(OnlineCallback<void(bool, bool, const std::string&, const std::string&)> callback,
                          const std::string& accessToken) {
    Global::addLogTrace("linkFacebook createFacebookConnectRequest");
    auto request = builder().createFacebookConnectRequest();
    // Unlike loginFacebook, this states that the Facebook account is to be linked to the player
    // who is signed in now.
    request->setAccessToken(accessToken).setDoNotLinkToCurrentPlayer(false);
    sendRequest<backend::FacebookConnectRequest>(
        request, [this, callback](const backend::AuthenticationResponse& r) { onLinkFacebook(r, callback); });
}

void Online::onLinkFacebook(const backend::AuthenticationResponse& response,
                            OnlineCallback<void(bool, bool, const std::string&, const std::string&)> callback) {
    if (response.HasErrors()) {
        Global::addLogTrace("Error:" + jsonText(response.getAttribute("error")));
        callback(false, false, "", "");
        return;
    }
    // Reports what the server did without changing vUser, so the caller has to compare ids. With
    // "u1" signed in, an answer of "u1" means the guest account was merged, while "u2" means that
    // Facebook account already belongs to another player.
    bool newPlayer = response.getNewPlayer();
    std::string id = textOr(response.getUserId());
    std::string name = textOr(response.getDisplayName());
    if (newPlayer) {
        Global::addLogTrace("New account created. Id=" + id + " DisplayName=" + name);
        setCurrentLang(vShell->currentLanguage());
    } else if (vUser && vUser->vUserId == id) {
        Global::addLogTrace("Guest account merged with facebook account.");
    } else if (vUser) {
        Global::addLogTrace("Another account linked to facebook found. Id=" + id + " DisplayName=" + name);
    } else {
        Global::addLogTrace("Account facebook found. Id=" + id + " DisplayName=" + name);
    }
    callback(true, newPlayer, id, name);
}

void Online::login(OnlineCallback<void(bool)> callback, const std::string& userName, const std::string& password) {
    vLoginType = "Registered";
    vCallbackLogin = callback;
    if (!isConnected) {
        Global::myTrace("Online.login not connected");
        // Nothing can be sent: the caller hears it at once instead of waiting for ever.
        callback(false);
        return;
    }
    logger("Attempting to authenticate");
    auto request = builder().createAuthenticationRequest();
    request->setUserName(userName).setPassword(password);
    sendRequest<backend::AuthenticationRequest>(request, [this, callback](const backend::AuthenticationResponse& r) {
        handleAuthenticationResponse(r, callback);
    });
}

void Online::handleAuthenticationResponse(const backend::AuthenticationResponse& response,
                                          OnlineCallback<void(bool)> callback) {
    if (response.HasErrors()) {
        // The caller gets only false; the reason goes no further than this trace, which is the
        // same for any error in the answer.
        logger("Username or Password incorrect");
        Login::onSignInFailed();
        callback(false);
        return;
    }
    if (!parseAuthenticationResponse(response)) return;
    noteWelcome(response);
    loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this), [this, callback](bool ok) { signedIn(ok, callback); }));
}

// Passes the result to the callback stored last, whether by login or by onFacebookLogin.
void Online::onLoginComplete(bool ok) { vCallbackLogin(ok); }

void Online::registerUser(const std::string& userName, const std::string& password, const std::string& displayName,
                          OnlineCallback<void(bool)> callback) {
    // An empty callback leaves the one stored earlier in place.
    if (callback) vRegisterCallback = callback;
    if (!isConnected) {
        Global::myTrace("Online.registerUser not connected");
        return;
    }
    logger("Attempting to register");
    auto request = builder().createRegistrationRequest();
    request->setUserName(userName).setPassword(password).setDisplayName(displayName);
    sendRequest<backend::RegistrationRequest>(
        request, [this, callback](const backend::RegistrationResponse& r) { handleRegistrationResponse(r, callback); });
}

void Online::handleRegistrationResponse(const backend::RegistrationResponse& response,
                                        OnlineCallback<void(bool)> callback) {
    if (!isConnected) {
        logger("Online.handleRegistrationResponse not connected");
        return;
    }
    bool result;
    if (response.HasErrors()) {
        logger("There was a problem with the registration");
        // In an answer with errors, a false new-player flag is read as a name already in use.
        if (!response.getNewPlayer()) logger("Username taken");
        result = false;
    } else {
        logger("Registration successful");
        logger(textOr(response.getDisplayName()));
        result = true;
    }
    // Cleared before the call: a registration started from inside the callback stores its own,
    // which clearing afterwards would wipe out.
    if (vRegisterCallback) vRegisterCallback = nullptr;
    callback(result);
}

void Online::setNewPseudo(OnlineCallback<void(bool)> callback, const std::string& displayName) {
    // The name is copied into the answer handler because the caller's text may be gone when the
    // answer comes.
    auto request = builder().createChangeUserDetailsRequest();
    request->setDisplayName(displayName);
    sendRequest<backend::ChangeUserDetailsRequest>(
        request, [this, callback, displayName](const backend::ChangeUserDetailsResponse& r) {
            // A refused name (taken, invalid, time-out) is a failure: the name did not change.
            bool ok = !r.HasErrors();
            if (ok) vDisplayName = displayName;
            else Global::addLogTrace("setNewPseudo Error:" + jsonText(r.getAttribute("error")));
            callback(ok);
        });
}

void Online::setCurrentLang(const std::string& languageCode) {
    auto request = event("User_SetInfos");
    request->setStringEventAttribute("languageCode", languageCode);
    // The empty handler ignores the answer, so a failed language update does not hold up or undo a
    // sign-in.
    sendEvent(request, [](const backend::LogEventResponse&) {});
}

std::string Online::getUniqueId() {
    static const char ALPHABET[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string id = "UI_";
    // "UI_" plus 12 characters makes 15. A round draws 16 bytes, so one is enough unless more than
    // 4 of them are dropped; then the loop draws again. Byte 40 gives 40 % 36 = 4, the character
    // '4', and byte 71 gives 35, 'Z'.
    while (id.size() < 15) {
        unsigned char bytes[16];
        // Without good randomness two devices could end up with the same id, so a failing source
        // throws instead of falling back to a weaker one.
        if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random source");
        for (unsigned char b : bytes) {
            // 252 = 7 × 36: larger bytes are dropped so that every character is equally likely.
            if (b < 252 && id.size() < 15) id += ALPHABET[b % 36];
        }
    }
    return id;
}

bool Online::isFacebookLinked() const { return Login::isFacebookLogged(); }

// The session keeps ownership. The pointer is null before a sign-in and after logout, and a new
// sign-in or reloadUser replaces the record, so callers should not hold on to it.
AccountLink* Online::account() { return vUser.get(); }

void Online::logout() {
    // Forgets the account locally. The connection stays open, so another sign-in can follow
    // without init.
    vUser.reset();
    vLoginType = "";
}

// ---- configuration and version gate ---------------------------------------------------------

int Online::compareVersion(const std::string& a, const std::string& b) {
    // Compares the first two pieces as numbers, not as text: "1.10" against "1.9" gives 1. Later
    // pieces are ignored, so "2.3.7" equals "2.3". A text without a dot gives 0, which the version
    // gate treats as a match.
    auto pa = strings::split(a, '.');
    auto pb = strings::split(b, '.');
    if (pa.size() < 2 || pb.size() < 2) return 0;
    for (int i = 0; i < 2; ++i) {
        double x = parseIntLike(pa[static_cast<size_t>(i)]);
        double y = parseIntLike(pb[static_cast<size_t>(i)]);
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

// Reads the configuration that comes with a sign-in, then compares versions, and only when both
// pass creates the account record and starts the ping. True means the caller may load the account;
// before returning false it has always arranged the next step itself.
bool Online::parseAuthenticationResponse(const backend::AuthenticationResponse& response) {
    vDisplayName = textOr(response.getDisplayName());
    logger("Log in successful : " + vDisplayName);
    JsonPtr data = response.getScriptData();
    if (!backend::BackendData::present(data) || !data->is_object()) {
        // Without the server's configuration nothing can be played: a failed sign-in, after
        // which the login screen waits before it tries again.
        Login::onSignInFailed();
        vShell->openLogin();
        return false;
    }
    const Json& config = *data;
    // These helpers give null for a missing key as well as for a value of the wrong type, so one
    // test covers both. The pointers lead into the answer's JSON, which data keeps alive until the
    // method ends.
    auto arrayAt = [](const Json& o, const char* key) -> const Json* {
        auto it = o.find(key);
        return it != o.end() && it->is_array() ? &*it : nullptr;
    };
    auto objectAt = [](const Json& o, const char* key) -> const Json* {
        auto it = o.find(key);
        return it != o.end() && it->is_object() ? &*it : nullptr;
    };
    const Json* upgrade = objectAt(config, "upgrade");
    const Json* speedup = objectAt(config, "speedup");
    const Json* misc = objectAt(config, "misc");
    if (!upgrade || !speedup || !misc) {
        // Without these tables the squad screens and the version gate cannot work: the
        // sign-in stops here with an error instead of reading what is not there.
        std::string missing =
            std::string(upgrade ? "" : " upgrade") + (speedup ? "" : " speedup") + (misc ? "" : " misc");
        Global::onError("Online.parseAuthenticationResponse configuration without" + missing);
        Login::onSignInFailed();
        // The player may close the message long after this session has gone, so the callback
        // checks the token before it uses the shell through the session.
        std::weak_ptr<void> alive = lifetimeToken();
        vShell->showMessage(
            vShell->getText("txtErrorOccured"),
            [this, alive] {
                if (!alive.expired()) vShell->reconnectServer();
            },
            false);
        return false;
    }
    auto it = config.find("suddendeath");
    // This block is optional: its absence is passed on as null instead of stopping the sign-in as
    // the three tables above do. "game_misc" is handled the same way.
    vRules.parseDataSuddenDeath(it != config.end() ? &*it : nullptr);
    // A table that is missing or not an array becomes a JSON null. getXPForLevel and
    // getSpeedUpCost test for an array before they index, so they depend on nothing else being
    // stored here.
    vXPLevels = arrayAt(config, "xpLevels") ? config["xpLevels"] : Json();
    vUpgradePrices = arrayAt(*upgrade, "upgradePrices") ? (*upgrade)["upgradePrices"] : Json();
    vUpgradeTimes = arrayAt(*upgrade, "upgradeTimes") ? (*upgrade)["upgradeTimes"] : Json();
    vSpeedUpSlots = arrayAt(*speedup, "timeSlots") ? (*speedup)["timeSlots"] : Json();
    vSpeedUpPrices = arrayAt(*speedup, "timePrices") ? (*speedup)["timePrices"] : Json();
    it = config.find("game_misc");
    vRules.parseGameMisc(it != config.end() ? &*it : nullptr);

    auto version = misc->find("version_server");
    // A missing server version becomes an empty text, which compares as 0 and lets the player
    // through.
    std::string serverVersion = version != misc->end() ? backend::BackendData::textOf(*version).value_or("") : "";
    int rc = compareVersion(serverVersion, Global::vVersion);
    // With "1.5" on the server, a game at "1.4" gives 1 and must update, one at "1.6" gives -1 and
    // is ahead of the server, and one at "1.5.2" gives 0 and goes on.
    if (rc == 1) {
        later(3, [this] { forceUpdate(); });
        return false;
    }
    if (rc == -1) {
        auto reviewing = misc->find("apple_reviewing");
        bool toPreview = reviewing != misc->end() && backend::BackendData::numberOf(*reviewing) == 1;
        if (toPreview && !hasPreviewStage()) {
            // Already on the preview stage, or no preview stage apart from this one: moving
            // would sign in to a backend that answers the same and move again, for ever.
            Global::onError("Online.parseAuthenticationResponse no preview stage to move to");
            toPreview = false;
        }
        if (toPreview) {
            // Set before the shell is asked to build the next session, because that session's init
            // reads it to choose its address.
            Global::vServerPreview = true;
            Global::vServerPreviewFlag = false;
            // This session is let go first, so that the close of its connection is not taken
            // for a lost connection (which would reconnect a second time).
            vReleased = true;
            forceDisconnect();
            // The shell releases this session and builds one on the preview stage; it runs
            // from a delayed call since this runs inside the client's answer.
            later(0, [this] { vShell->reconnectServerPreview(); });
            return false;
        }
        later(1.5, [this] { forceMaintenance(); });
        return false;
    }
    auto cards = config.find("cards_availability");
    vCardsAvailability = cards != config.end() ? *cards : Json();
    // The record holds little more than the id at first; onDetails fills it. It has to exist
    // before loadUserDetails is answered, since onDetails fails with "no account" otherwise.
    vUser = std::make_shared<Online_User>(textOr(response.getUserId()), this);
    startPing();
    return true;
}

bool Online::hasPreviewStage() const {
    // A move makes sense only from the live stage, to an address that is set and differs from the
    // live one. An empty "backend-preview-url" therefore leads to the maintenance message instead.
    return !Global::vServerPreview && !vServiceUrlPreview.empty() && vServiceUrlPreview != vServiceUrlLive;
}

void Online::forceUpdate() {
    std::weak_ptr<void> alive = lifetimeToken();
    vShell->showMessage(
        vShell->getText("txtUpdateNeeded"),
        [this, alive] {
            if (!alive.expired()) forceUpdageGo();
        },
        false);
}

void Online::forceUpdageGo() {
    if (vStoreUrl.empty()) return;
    // The message is shown again after the store opens, so a player who comes back without
    // updating still finds it and cannot play on with the old version.
    vShell->openUrl(vStoreUrl);
    forceUpdate();
}

// The way on from this message is a reconnect, because the game is newer than the server and there
// is nothing for the player to install.
void Online::forceMaintenance() {
    std::weak_ptr<void> alive = lifetimeToken();
    vShell->showMessage(
        vShell->getText("txtMaintenance"),
        [this, alive] {
            if (!alive.expired()) afterForceMaintenance();
        },
        false);
}

void Online::afterForceMaintenance() { vShell->reconnectServer(); }

// ---- account loading ------------------------------------------------------------------------

void Online::loadUserDetails(OnlineCallback<void(bool)> callback) {
    Global::addLogTrace("loadUserDetails");
    // The callback travels inside the answer handler and not in a member, so two loads under way
    // at once each answer their own caller.
    sendRequest<backend::AccountDetailsRequest>(
        builder().createAccountDetailsRequest(),
        [this, callback](const backend::AccountDetailsResponse& r) { onDetails(r, callback); });
}

void Online::reloadUser(OnlineCallback<void(bool)> callback, const std::string& userId) {
    // The old record is replaced before the details are asked for, so until the answer arrives
    // vUser holds a fresh one with just this id, and the previous experience and level are not
    // carried over.
    vUser = std::make_shared<Online_User>(userId, this);
    loadUserDetails(std::move(callback));
}

// Reports the failure and leaves vUser as it was. During a sign-in, signedIn then drops the
// record; after reloadUser it stays.
void Online::detailsFailed(const std::string& why, const OnlineCallback<void(bool)>& callback) {
    Global::addLogTrace("loadUserDetails failed: " + why);
    callback(false);
}

void Online::onDetails(const backend::AccountDetailsResponse& response, OnlineCallback<void(bool)> callback) {
    if (response.HasErrors()) return detailsFailed(jsonText(response.getAttribute("error")), callback);
    JsonPtr data = response.getScriptData();
    if (!backend::BackendData::present(data) || !data->is_object()) return detailsFailed("no script data", callback);
    if (!vUser) return detailsFailed("no account", callback);
    auto now = data->find("Now");
    double serverNow = now != data->end() ? backend::BackendData::numberOf(*now) : rt::NaN;
    // The countdowns in getTimeTo and getTimeLeft are measured from the server's time, so an
    // answer without it is refused before anything is changed.
    if (std::isnan(serverNow)) return detailsFailed("no server time", callback);
    // The record is replaced only when the details read whole.
    Online_User parsed(vUser->vUserId, this);
    parsed.vXP = vUser->vXP;
    parsed.vLevel = vUser->vLevel;
    parsed.vNextRegCardTime = vUser->vNextRegCardTime;
    if (auto error = parsed.parseDetails(response)) return detailsFailed(*error, callback);

    setNow(serverNow);
    std::string id = textOr(response.getUserId());
    if (vUser->vUserId != id) Global::addLogTrace("ERROR previous vUserId = " + vUser->vUserId);
    // The server's id wins over the one held here; a difference is traced but does not stop the
    // load.
    vUser->vUserId = id;
    Global::addLogTrace("vUserId=" + id);
    vDisplayName = textOr(response.getDisplayName());
    Global::addLogTrace("vDisplayName=" + vDisplayName);
    // The trial run accepted this same response, so the result is not tested a second time.
    vUser->parseDetails(response);

    if (vUser->isTeamComplete()) {
        vReposCountDone = 0;
        callback(true);
        return;
    }
    // Counts incomplete teams in a row. The first, at 1, asks the server to reset the positions
    // and loads again; if the team is still incomplete the count reaches 2 and the load fails.
    // Without the count the two requests could follow each other for ever.
    vReposCountDone += 1;
    if (vReposCountDone == 1) {
        sendEvent(event("Char_ResetPos"), [this, callback](const backend::LogEventResponse&) {
            // The repair's answer: load the details again for the same caller.
            loadUserDetails(callback);
        });
        return;
    }
    // The repair did not complete the team: the stored login stays as it is (the player
    // signs in again later), the player sees an error and the login screen opens.
    vReposCountDone = 0;
    Global::onError("Online.onDetails team incomplete after the position reset");
    callback(false);
    std::weak_ptr<void> alive = lifetimeToken();
    vShell->showMessage(
        vShell->getText("txtErrorOccured"),
        [this, alive] {
            if (!alive.expired()) vShell->openLogin();
        },
        false);
}

// Pairs the server's time with the local timer. The server's present time is then vNowServer plus
// the timer's advance since vNow0, so both must be set together; until the first call both are
// NaN.
void Online::setNow(double serverMs) {
    vNowServer = serverMs;
    vNow0 = rt::getTimer();
}

double Online::getTimeTo(double t) const {
    // Takes t in seconds, while the clock values are in milliseconds. With t = 1000, vNowServer =
    // 990000 and 4000 elapsed, x is 1000000 - 990000 - 4000 = 6000, so 6 seconds remain. A moment
    // already past gives 0.
    double x = t * 1000 - vNowServer - (rt::getTimer() - vNow0);
    if (x < 0) return 0;
    return rt::roundHalfUp(x / 1000);
}

double Online::getTimeLeft(double started, double duration) const {
    // Here started is in milliseconds but duration in seconds. With started = 980000, vNowServer =
    // 990000, 4000 elapsed and a duration of 60, 14 seconds have passed and 46 are left. Unlike
    // getTimeTo, the result goes below zero once the time is over.
    return rt::roundHalfUp(duration - (vNowServer - started + rt::getTimer() - vNow0) / 1000);
}

int Online::getXPForLevel(int level) const {
    if (level < 1 || !vXPLevels.is_array() || vXPLevels.empty()) return 0;
    // Levels count from 1. In a table of 50, level 1 reads entry 0 and level 60 reads entry 49, so
    // levels past the end share the last value. The empty check above matters, since 0 - 1 would
    // wrap to a huge index.
    size_t index = std::min(static_cast<size_t>(level), vXPLevels.size()) - 1;
    return rt::toInt(backend::BackendData::numberOf(vXPLevels[index]));
}

std::optional<int> Online::getSpeedUpCost(int seconds) const {
    if (seconds < 1) return 0;
    double minutes = std::floor(seconds / 60.0);
    size_t index = 0;
    if (vSpeedUpSlots.is_array()) {
        for (size_t i = 0; i < vSpeedUpSlots.size(); ++i) {
            // Stops at the first slot that reaches the time and keeps the one before it. With
            // slots 1, 5 and 10, 400 seconds make 6 whole minutes, 10 stops the search and index 1
            // is used; exactly 5 minutes gives index 0. A time below the first slot also gives
            // index 0.
            if (backend::BackendData::numberOf(vSpeedUpSlots[i]) >= minutes) break;
            index = i;
        }
    }
    if (!vSpeedUpPrices.is_array() || vSpeedUpPrices.empty()) {
        Global::onError("Online.getSpeedUpCost without a price table");
        // No value means the price is unknown, which callers must keep apart from 0, the answer
        // for less than one second.
        return std::nullopt;
    }
    // The two tables come separately from the server, so a price table shorter than the slot table
    // falls back to its last price.
    index = std::min(index, vSpeedUpPrices.size() - 1);
    double price = backend::BackendData::numberOf(vSpeedUpPrices[index]);
    if (std::isnan(price)) return std::nullopt;
    return rt::toInt(price);
}
