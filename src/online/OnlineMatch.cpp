// Matchmaking, match set-up, the pushed messages, and the exchanges of a running match.
#include <algorithm>
#include <cmath>

#include "app/Global.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/host/Host.h"
#include "runtime/text/HtmlText.h"
#include "runtime/value/Numbers.h"

using backend::Json;
using backend::JsonPtr;

namespace {

// A value that has no text form becomes "", so callers can compare the result with a literal
// without testing for a missing text first.
std::string textOf(const Json& v) { return backend::BackendData::textOf(v).value_or(""); }

// A refusal for the backend's request budget: the player's allowance is spent ("TOO_FAST") or
// its storage was busy ("BUSY"). The request was not handled; the same one may go out again.
bool refusedForBudget(const backend::LogEventResponse& response) {
    // The error must be an object before its members are looked up. Either mark is enough:
    // "request" with "TOO_FAST" or "server" with "BUSY". An error of another shape counts as an
    // ordinary failure and goes to the caller's handler.
    JsonPtr error = response.getAttribute("error");
    if (!error || !error->is_object()) return false;
    const Json* request = backend::BackendData::memberOf(*error, "request");
    const Json* server = backend::BackendData::memberOf(*error, "server");
    return (request && textOf(*request) == "TOO_FAST") || (server && textOf(*server) == "BUSY");
}

}  // namespace

// Wraps the handler so that a budget refusal is not passed on while the same match is in play; a
// repeat is scheduled instead, and its answer takes the same path. The handler gets every other
// answer, and also a refusal that arrives after the match was left. If the match is left during a
// pause, the repeat is dropped and the handler is not called.
void Online::sendMatchEvent(const std::string& name, const std::shared_ptr<backend::LogEventRequest>& request,
                            EventHandler handler, int refusals) {
    // What goes out again is a new request with the same wire object: a request is sent once
    // (the client numbers it and times it out by that number).
    auto wire = std::make_shared<const Json>(*request->data);
    // The match ID is fixed at the moment of sending. A later change of vMatchId, or an empty
    // vMatchCallback, makes inPlay false, so a repeat never carries an old exchange into another
    // match. An unset ID and an empty one count as the same.
    std::string matchId = vMatchId.value_or("");
    auto inPlay = [this, matchId] { return vMatchId.value_or("") == matchId && static_cast<bool>(vMatchCallback); };
    sendEvent(request, [this, name, wire, handler, refusals, inPlay](const backend::LogEventResponse& r) {
        if (!refusedForBudget(r) || !inPlay()) return handler(r);
        // The pause doubles with each refusal: 0 refusals give BUDGET_PAUSE_FIRST, 1 gives twice
        // that, 3 give eight times, up to BUDGET_PAUSE_MAX. The exponent stops at 16, so the power
        // stays at 65536 or below however long the refusals go on.
        double pause = std::min(BUDGET_PAUSE_MAX, BUDGET_PAUSE_FIRST * std::pow(2.0, std::min(refusals, 16)));
        traceClient(name + " Error=" + jsonText(r.getAttribute("error")) + " sent again in " + rt::numberToText(pause) +
                    " s");
        later(pause, [this, name, wire, handler, refusals, inPlay] {
            // The match may have ended or changed during the pause, so the test made before it is
            // not enough.
            if (!inPlay()) return;
            auto again = builder().createLogEventRequest();
            *again->data = *wire;
            // The raised count makes the next pause longer. The repeat captures vMatchId afresh,
            // which is still the same ID because inPlay has just confirmed it.
            sendMatchEvent(name, again, handler, refusals + 1);
        });
    });
}

// Players are grouped by the first two parts of the version: "1.4.2" and "1.4" both give "1v4". A
// version without a dot keeps an empty minor part, so "7" gives "7v". The cancel in stopMatchmake
// builds its group here too, so both requests name the same one.
std::string Online::getMatchmakeGroup() {
    if (Global::vVersion == "nc") return "0v2";
    std::string v = Global::vVersion;
    size_t dot = v.find('.');
    std::string major = v.substr(0, dot);
    std::string minor;
    // For "1.4.2" the dot is at 1 and the next one at 3, so the length is 3 - 1 - 1 = 1 and the
    // result is "4". Without a second dot, find returns npos; the length is then huge and substr
    // stops at the end of the text.
    if (dot != std::string::npos) minor = v.substr(dot + 1, v.find('.', dot + 1) - dot - 1);
    return major + "v" + minor;
}

void Online::startMatchmake(OnlineCallback<void(const std::string&)> infoCallback) {
    // Kept beyond this request: doCreateGame and the notice for the waiting side report through it
    // once a match is found.
    vMatchmakeInfoCallback = infoCallback;
    std::string group = getMatchmakeGroup();
    infoCallback("createMatchmakingRequest " + group);
    auto request = builder().createMatchmakingRequest();
    // The trophy count serves as the skill; without a loaded user it is 0.
    request->setMatchShortCode(MATCH_SHORT_CODE).setSkill(vUser ? vUser->vTrophy : 0).setMatchGroup(group);
    sendRequest<backend::MatchmakingRequest>(request, [this, infoCallback](const backend::MatchmakingResponse& r) {
        onMatchmakingRequest(r, infoCallback);
    });
    if (vClient) {
        vClient->getMessageHandler().setMatchNotFoundMessageHandler(
            [this](const backend::MatchNotFoundMessage& m) { handlerMatchNotFound(m); });
    }
}

// Only errors matter here; a response without errors leaves everything as it is. Each error is
// first reported to info. A cancelled search then ends quietly, a missing authorisation opens the
// login, and anything else, including an error without details, leads back to the main menu.
void Online::onMatchmakingRequest(const backend::MatchmakingResponse& response,
                                  const OnlineCallback<void(const std::string&)>& info) {
    if (!response.HasErrors()) return;
    JsonPtr error = response.getAttribute("error");
    info("onMatchFoundError:" + jsonText(error));
    const Json* match = error ? backend::BackendData::memberOf(*error, "match") : nullptr;
    if (match && textOf(*match) == "CANCELLED") return;
    const Json* auth = error ? backend::BackendData::memberOf(*error, "authentication") : nullptr;
    if (!auth || textOf(*auth) != "NOTAUTHORIZED") {
        goSplash();
        return;
    }
    Global::addLogTrace("!!! NOTAUTHORIZED !!!");
    vShell->openLogin();
}

void Online::goSplash() { vShell->goMainMenu(); }

void Online::handlerMatchNotFound(const backend::MatchNotFoundMessage&) { tellMatch("MatchNotFound"); }

// Zero means that no notice is pending, so a repeated call has nothing to cancel.
void Online::dropMatchNotice() {
    if (vCreateNotice) rt::cancelCall(vCreateNotice);
    vCreateNotice = 0;
}

void Online::onMatchFound(const backend::MatchFoundMessage& message) {
    // A notice of an earlier match must not reach the screens of this one.
    dropMatchNotice();
    tellMatch("MatchFound");
    std::string own = vUser ? vUser->vUserId : "";
    std::string opponent;
    JsonPtr participants = message.getAttribute("participants");
    if (participants && participants->is_array()) {
        for (const Json& p : *participants) {
            const Json* id = backend::BackendData::memberOf(p, "id");
            std::string pid = id ? textOf(*id) : "";
            // The opponent is the participant whose ID differs from the player's own; if several
            // differ, the last one wins. With no list or no other ID, the opponent stays empty.
            if (pid != own) opponent = pid;
        }
    }
    vOpponentId = opponent;
    vMatchId = message.getMatchId().value_or("");
    Global::addLogTrace("onMatchFound MatchId=" + *vMatchId + " OpponentId=" + vOpponentId);
    // Both clients compare the same two IDs from opposite sides, so they agree on the seats
    // without an exchange. With "a1" against "b7", the client of "a1" gets seat 1 and the other
    // seat 2. Seat 1 alone sends Game_Create, which keeps the match from being created twice.
    vSeat = own < vOpponentId ? 1 : 2;
    if (vSeat == 1) {
        later(0.2, [this] { doCreateGame(); });
        return;
    }
    Global::addLogTrace("Wait Player " + vOpponentId + " to execute Game_Create (MatchId=" + *vMatchId + ")");
    // Seat 2 only waits. The notice is dropped by "onGameStart", by stopMatchmake or by the next
    // match found; otherwise it reports the timeout.
    vCreateNotice = rt::callLater(5000, rt::Owner(this), [this] {
        // The call has fired, so its handle is cleared before anything else; a later
        // dropMatchNotice must not cancel a spent handle.
        vCreateNotice = 0;
        cancelMatchmakingWhenWaitingForOtherToCreate();
    });
}

void Online::doCreateGame() {
    std::string own = vUser ? vUser->vUserId : "";
    std::string matchId = vMatchId.value_or("");
    Global::addLogTrace("Game_Create Player1=" + own + " Player2=" + vOpponentId + " MatchId=" + matchId);
    auto request = event("Game_Create");
    request->setStringEventAttribute("Player1", own)
        .setStringEventAttribute("Player2", vOpponentId)
        .setStringEventAttribute("Terrain", "Foot2")
        .setStringEventAttribute("MatchId", matchId);
    // The answer may come after several repeats, so the callback is copied now and the result goes
    // to the one that was set when the request was made.
    auto info = vMatchmakeInfoCallback;
    sendMatchEvent("onGameCreated", request,
                   [this, info](const backend::LogEventResponse& r) { onGameCreated(r, info); });
}

// An error response goes to info alone. A response that arrives without errors but lacks a boolean
// "success" of true is reported to the match as a failed creation; the text "true" would not
// count.
void Online::onGameCreated(const backend::LogEventResponse& response,
                           const OnlineCallback<void(const std::string&)>& info) {
    if (response.HasErrors()) {
        info("onGameCreatedError:" + jsonText(response.getAttribute("error")));
        return;
    }
    JsonPtr data = response.getScriptData();
    info("onGameCreated " + jsonText(data));
    const Json* success = data ? backend::BackendData::memberOf(*data, "success") : nullptr;
    if (!success || !success->is_boolean() || !success->get<bool>()) tellMatch("onError:Match creation failed");
}

// This only reports the timeout. It sends no cancel request and leaves the match ID and the
// opponent as they are.
void Online::cancelMatchmakingWhenWaitingForOtherToCreate() { vMatchmakeInfoCallback("Error:TimeoutOtherToCreate"); }

void Online::stopMatchmake() {
    // Dropped first, so that a player who has cancelled is not told afterwards that the other side
    // failed to create the game.
    dropMatchNotice();
    auto info = vMatchmakeInfoCallback;
    info("Cancel Matchmake");
    auto request = builder().createMatchmakingRequest();
    request->setAction("cancel").setMatchShortCode(MATCH_SHORT_CODE).setMatchGroup(getMatchmakeGroup());
    sendRequest<backend::MatchmakingRequest>(request, [info](const backend::MatchmakingResponse& r) {
        // Reported for every answer, so an error message follows "Done" and does not replace it.
        info("Cancel Matchmake Done");
        if (r.HasErrors()) info("onMatchCancelError:" + jsonText(r.getAttribute("error")));
    });
}

// The callback also decides whether refused requests are repeated: sendMatchEvent gives up its
// repeats once it is empty.
void Online::initMatch(MatchEventCallback matchCallback) { vMatchCallback = std::move(matchCallback); }

void Online::tellMatch(const std::string& name, JsonPtr args) { vMatchCallback(MatchEvent::decode(name, args)); }

// The tests run in a fixed order and the first that fits ends the handling, so a message with both
// "FatalError" and "ServerInfo" shows only the fatal error.
void Online::onScriptMessage(const backend::ScriptMessage& message) {
    Global::addLogTrace("onScriptMessage");
    JsonPtr data = message.getData();
    static const Json EMPTY = Json::object();
    // Missing data or data that is not an object is read as an empty object; every lookup then
    // misses and the message ends up in the unknown branch. EMPTY is static and data is held
    // locally, so the reference stays valid throughout.
    const Json& d = data && data->is_object() ? *data : EMPTY;
    if (const Json* fatal = backend::BackendData::memberOf(d, "FatalError")) {
        // A server text shown as HTML: escaped, so it shows as written and cannot add markup.
        std::weak_ptr<void> alive = lifetimeToken();
        vShell->showMessage(
            rt::HtmlText::escape(textOf(*fatal)),
            [this, alive] {
                // The dialog can outlive this object. The weak token is tested before any member
                // is touched.
                if (!alive.expired()) reloadPlayer();
            },
            true);
        return;
    }
    if (backend::BackendData::memberOf(d, "OnConnected")) {
        Global::addLogTrace("OnConnected(From Server)");
        // Clearing the ID also stops pending repeats of the former match and makes sendOrders do
        // nothing until a new match is found.
        vMatchId = "";
        vShell->stopServerTimeout();
        return;
    }
    if (const Json* info = backend::BackendData::memberOf(d, "ServerInfo")) {
        std::string text = textOf(*info);
        // The match has started: the "other side must create" notice no longer applies.
        if (text == "onGameStart") dropMatchNotice();
        const Json* args = backend::BackendData::memberOf(d, "Args");
        // Server texts pass through the same decoder as local events. Missing "Args" become null,
        // which differs from an empty object.
        tellMatch(text, args ? std::make_shared<Json>(*args) : nullptr);
        return;
    }
    // Being present is not enough: a "FinishNotification" that counts as false falls through to
    // the chat test.
    if (const Json* finish = backend::BackendData::memberOf(d, "FinishNotification");
        finish && backend::BackendData::truthOf(*finish)) {
        Global::myTrace("*** lData.FinishNotification ***");
        // By default dump throws on text that is not valid UTF-8. The replace handler substitutes
        // the bad bytes, so tracing a server message cannot break off its handling.
        Global::myTrace(d.dump(-1, ' ', false, Json::error_handler_t::replace));
        onNotification(d);
        return;
    }
    if (const Json* chat = backend::BackendData::memberOf(d, "chatMsg"); chat && backend::BackendData::truthOf(*chat)) {
        // The whole message is passed on, not just "chatMsg", so its other members reach the
        // receiver as well.
        tellMatch("ChatMsg", std::make_shared<Json>(d));
        return;
    }
    Global::myTrace("*** unknown message ***");
    Global::myTrace(d.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Works only for a piece that the loaded user owns under "Code"; an unknown code is ignored.
void Online::onNotification(const Json& data) {
    const Json* code = backend::BackendData::memberOf(data, "Code");
    if (!code || !vUser) return;
    auto piece = vUser->getChar(textOf(*code));
    if (!piece) return;
    const Json* kind = backend::BackendData::memberOf(data, "FinishNotification");
    std::string what = kind ? textOf(*kind) : "";
    // Only an injury ends the current job here. It happens before the screen is notified, so the
    // screen sees the piece already updated.
    if (what == "Injury") piece->finishCurJob();
    vShell->notifyScreen(*piece, what);
}

void Online::reloadPlayer() {
    // The load result is ignored: success and failure both lead to the main menu.
    loadUserDetails(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool) { afterReloadPlayer(); }));
}

void Online::afterReloadPlayer() { vShell->goMainMenu(); }

void Online::noMatchCallbackSet(const std::string& info, const JsonPtr&) {
    Global::addLogTrace("[noMatchCallbackSet] " + info);
}

// ---- in-match exchanges -------------------------------------------------------------------

bool Online::sendReady() {
    std::string matchId = vMatchId.value_or("");
    traceClient("call Game_PlayerReady vMatchId=" + matchId);
    std::string desc = vUser ? vUser->getTeamDesc() : "";
    // With exceptions switched off, malformed text yields a discarded value. That, the null made
    // for an empty description and any non-object value all fail the single is_object test below.
    Json team = desc.empty() ? Json() : Json::parse(desc, nullptr, false);
    if (!team.is_object()) {
        // An incomplete team is never sent as an empty description.
        traceClient("onSendReady Error=team incomplete");
        Global::onError("Online.sendReady the team is incomplete");
        return false;
    }
    auto request = event("Game_PlayerReady");
    request->setJSONEventAttribute("SuddendeathVersion", Json(vRules.vSuddenDeathVersion))
        .setStringEventAttribute("Suddendeath", vRules.vSuddenDeathDatas)
        .setJSONEventAttribute("TeamDesc", team)
        .setStringEventAttribute("MatchId", matchId);
    sendMatchEvent("onSendReady", request,
                   [this](const backend::LogEventResponse& r) { traceResponse("onSendReady", r); });
    // True means that the request was handed over, not that the server accepted it; the answer is
    // only traced.
    return true;
}

void Online::sendOrders(int exchange, const std::string& orders) {
    // Without a match the orders are dropped silently, and the saved exchange stays unchanged.
    if (!vMatchId || vMatchId->empty()) return;
    traceClient("sendOrders MatchId=" + *vMatchId + " Round=" + std::to_string(exchange));
    // Records the exchange sent last. The repeats in sendMatchEvent do not read these members;
    // they work from their own copy of the request.
    vSendOrderSaveRound = exchange;
    vSendOrderSaveOrders = orders;
    // A refused exchange goes out again with its own number and text.
    auto request = event("Game_Orders");
    request->setStringEventAttribute("MatchId", *vMatchId)
        .setJSONEventAttribute("Round", Json(exchange))
        .setStringEventAttribute("Orders", orders);
    sendMatchEvent("onSendOrders", request,
                   [this](const backend::LogEventResponse& r) { traceResponse("onSendOrders", r); });
}

void Online::sendSynchro(int exchange, const std::string& synchro) {
    std::string matchId = vMatchId.value_or("");
    traceClient("sendSynchro MatchId=" + matchId + " Round=" + std::to_string(exchange));
    auto request = event("Game_Synchro");
    request->setStringEventAttribute("MatchId", matchId)
        .setJSONEventAttribute("Round", Json(exchange))
        .setStringEventAttribute("Synchro", synchro);
    // Sent with plain sendEvent, so a budget refusal is traced like any other error and not
    // repeated.
    sendEvent(request, [this](const backend::LogEventResponse& r) { traceResponse("onSendSynchro", r); });
}

void Online::checkLeaver() {
    auto request = event("Game_CheckLeaver");
    request->setStringEventAttribute("MatchId", vMatchId.value_or(""));
    sendEvent(request, [](const backend::LogEventResponse&) {});
}

// The flag in vRewardAnswered is shared by all open requests of one owner. If getRewards and then
// forfeitMatch are called by the same owner, both hold one flag: the first rewards to arrive set
// it, and the second answer is ignored. Another owner, an owner without an ID, or a call after the
// rewards arrived gets a fresh flag.
void Online::getRewards(OnlineCallback<void(const JsonPtr&)> callback, int) {
    // A call from the caller whose earlier request is still unanswered shares that
    // request's answer: the caller is answered once.
    if (!(vRewardAnswered && !*vRewardAnswered && vRewardCallback && callback.owner().id() &&
          vRewardCallback.owner().id() == callback.owner().id())) {
        vRewardAnswered = std::make_shared<bool>(false);
    }
    // In the reward methods this member only identifies the owner of the open request; the answer
    // goes to the copy captured by the handler.
    vRewardCallback = callback;
    auto request = event("Game_GetRewards");
    request->setStringEventAttribute("MatchId", vMatchId.value_or(""));
    auto answered = vRewardAnswered;
    sendEvent(request,
              [this, callback, answered](const backend::LogEventResponse& r) { onRewards(r, callback, answered); });
}

void Online::forfeitMatch(OnlineCallback<void(const JsonPtr&)> callback) {
    if (!(vRewardAnswered && !*vRewardAnswered && vRewardCallback && callback.owner().id() &&
          vRewardCallback.owner().id() == callback.owner().id())) {
        vRewardAnswered = std::make_shared<bool>(false);
    }
    vRewardCallback = callback;
    if (!vMatchId) return;
    traceClient("Game_Forfeit MatchId=" + *vMatchId);
    auto request = event("Game_Forfeit");
    request->setStringEventAttribute("MatchId", *vMatchId);
    auto answered = vRewardAnswered;
    // Unlike getRewards, a forfeit is repeated after a budget refusal while the match is in play.
    // In getRewards such a refusal reaches the caller as null.
    sendMatchEvent("onForfeit", request, [this, callback, answered](const backend::LogEventResponse& r) {
        onRewards(r, callback, answered);
    });
}

void Online::onRewards(const backend::LogEventResponse& response, const OnlineCallback<void(const JsonPtr&)>& callback,
                       const std::shared_ptr<bool>& answered) {
    if (response.HasErrors()) {
        // The caller hears of the refusal (null); a later answer that brings the rewards still
        // reaches it.
        traceClient("onRewards Error=" + jsonText(response.getAttribute("error")));
        // The flag is left unset on purpose of the rule above: null does not count as the answer,
        // so a caller can get null first and the rewards later.
        if (!*answered) callback(nullptr);
        return;
    }
    JsonPtr data = response.getScriptData();
    if (data && backend::BackendData::memberOf(*data, "warning")) {
        Global::myTrace("Forfeit already done");
        // Neither the flag nor the callback is touched, so an open getRewards that shares the flag
        // can still deliver the rewards.
        return;
    }
    if (*answered) return;
    *answered = true;
    // The registration is cleared only if it belongs to this request; a newer caller has its own
    // flag and keeps its entry. Flag and registration are settled before the callback runs, so a
    // new request made from inside it starts with a fresh flag.
    if (answered == vRewardAnswered) vRewardCallback = nullptr;
    callback(data);
}

void Online::consumeBooster(OnlineCallback<void(bool)> callback, const std::string& boosterCode) {
    auto request = event("Game_UseBooster");
    request->setStringEventAttribute("vgCode", boosterCode).setStringEventAttribute("MatchId", vMatchId.value_or(""));
    sendMatchEvent("onConsumeBooster", request, [this, callback](const backend::LogEventResponse& r) {
        JsonPtr data = r.getScriptData();
        const Json* remaining =
            backend::BackendData::present(data) ? backend::BackendData::memberOf(*data, "RemainingVG") : nullptr;
        // A response without errors is not enough: "RemainingVG" must be an object, otherwise the
        // caller gets false and the user's cards stay as they were.
        bool ok = !r.HasErrors() && remaining && remaining->is_object();
        if (ok && vUser) {
            const Json* card = backend::BackendData::memberOf(*remaining, "Card");
            const Json* balance = backend::BackendData::memberOf(*remaining, "NewBalance");
            // The server's remainder replaces the local state. A missing "Card" becomes an empty
            // text and a missing "NewBalance" becomes 0.
            vUser->setCards(card ? textOf(*card) : "",
                            balance ? rt::toInt(backend::BackendData::numberOf(*balance)) : 0);
        }
        callback(ok);
    });
}

void Online::sendChatMessage(const std::string& messageCode) {
    // Without an opponent the message is addressed to the player's own ID. That ID stays in
    // vOpponentId until onMatchFound sets it anew.
    if (vOpponentId.empty() && vUser) vOpponentId = vUser->vUserId;
    auto request = event("Game_Chat");
    request->setStringEventAttribute("msgCode", messageCode)
        .setStringEventAttribute("opponentId", vOpponentId)
        .setStringEventAttribute("MatchId", vMatchId.value_or(""));
    sendEvent(request, [](const backend::LogEventResponse&) {});
}

void Online::traceResponse(const std::string& name, const backend::LogEventResponse& response) {
    if (response.HasErrors()) {
        traceClient(name + " Error=" + jsonText(response.getAttribute("error")));
    } else {
        traceClient(name + " data:" + jsonText(response.getScriptData()));
    }
}

// Traces travel through the match callback as "Trace" events, in order with the others. The inner
// braces form a key and value pair, so the argument is an object such as {"trace": "call ..."} and
// not an array.
void Online::traceClient(const std::string& text) { tellMatch("Trace", std::make_shared<Json>(Json{{"trace", text}})); }
