#pragma once
// Online: the game's one gateway to the backend. It owns the backend client, builds every
// request, routes the pushed messages, keeps the server tables and the loaded account, and
// answers each screen through the callback the screen passed in.
//
// Callbacks: each call stores its callback in the field of its request family (the last
// caller of a family is the one the field names), and the answer of a request goes to the
// callback of the call that sent it, while that caller lives (OnlineCallback). An answer of
// a replaced or destroyed session does nothing.
//
// One session is live at a time (the one the shell's registry holds); handlers that the
// client calls on its own (availability, session end, reconnect, traces) act only while
// this session is the live one.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/OnlineLink.h"
#include "backend/BackendClient.h"
#include "backend/api/messages/BackendMessages.h"
#include "backend/api/requests/BackendRequests.h"
#include "match/core/VRN_Rules.h"
#include "online/MatchEvent.h"
#include "online/OnlineCallback.h"
#include "online/OnlineShell.h"
#include "runtime/events/Lifetime.h"

class Online_User;
class Online_Char;
class Online_Good;
class Online_Ping;

class Online : public rt::Lifetime, public SessionLink {
public:
    using Json = backend::Json;
    using JsonPtr = backend::JsonPtr;
    using ClientFactory = std::function<std::unique_ptr<backend::BackendClient>()>;
    // The match's messages, decoded.
    using MatchEventCallback = OnlineCallback<void(const MatchEvent& event)>;
    using LeaderBoardRows = std::vector<backend::LeaderboardData>;

    static constexpr const char* MATCH_SHORT_CODE = "Match_STD";
    static constexpr const char* ERROR_TIMEOUT = "timeout";
    // A request of the match in play that the backend refused for its budget goes out again
    // after a pause that doubles from the first to the longest (seconds).
    static constexpr double BUDGET_PAUSE_FIRST = 0.25;
    static constexpr double BUDGET_PAUSE_MAX = 4;

    // A session on the shell bound at start-up and on a client of the runtime.
    Online();
    // A session on the given shell (null: the bound one) whose client `clientFactory` makes
    // (null: a client of the runtime, configured from the settings).
    explicit Online(std::shared_ptr<OnlineShell> shell, ClientFactory clientFactory = nullptr);
    ~Online() override;
    Online(const Online&) = delete;
    Online& operator=(const Online&) = delete;

    // ---- fields: the connection, the sign-in data, each request's callback and state -----
    std::unique_ptr<backend::BackendClient> vClient;
    backend::BackendRequestBuilder* requestBuilder = nullptr;
    std::string vServiceUrlPreview;
    std::string vServiceUrlLive;
    std::string vApiSecret;
    OnlineCallback<void(bool)> vCallbackConnect;
    OnlineCallback<void()> vCallbackDisconnect;
    bool isConnected = false;
    int vAvailabilityFailed = 0;
    Json vXPLevels;  // arrays of numbers; null until the first sign-in
    Json vUpgradePrices;
    Json vUpgradeTimes;
    Json vSpeedUpSlots;
    Json vSpeedUpPrices;
    Json vCardsAvailability;
    std::unique_ptr<Online_Ping> vPing;
    OnlineCallback<void(const std::string& displayName, bool newPlayer)> vGuestCallback;
    std::string vGuestName;
    bool vGuestNewPlayer = false;
    // A sign-in that made a new account leaves the welcome to play on the hub: the backend
    // has already raised the account to the welcome level and given it the card it names
    // (empty when it gave none). The hub clears the flag when it plays the welcome.
    bool vWelcomePending = false;
    std::string vWelcomeCard;
    bool vFacebookNewPlayer = false;
    OnlineCallback<void(bool)> vCallbackLogin;
    std::string vDisplayName;
    std::shared_ptr<Online_User> vUser;
    std::string vLoginType;
    int vReposCountDone = 0;
    OnlineCallback<void(bool)> vRegisterCallback;
    double vNowServer;
    double vNow0;
    OnlineCallback<void(const std::string&)> vMatchmakeInfoCallback;
    std::string vOpponentId;
    MatchEventCallback vMatchCallback;
    std::optional<std::string> vMatchId;
    int vSeat = 0;
    int vSendOrderSaveRound = 0;
    std::optional<std::string> vSendOrderSaveOrders;
    OnlineCallback<void(const JsonPtr& rewards)> vRewardCallback;
    int vLeaderBoardNbPerPage = 50;
    std::string vLeaderBoardShortCodeGeneral = "Trophies";
    std::string vLeaderBoardShortCodeLocal = "TrophiesPerCountry.country.";
    bool vLeaderBoardLocal = false;
    OnlineCallback<void(const std::string& kind, const LeaderBoardRows& rows, const JsonPtr& own)> vLeaderBoardCallback;
    LeaderBoardRows vLeaderBoardData;
    // The match rules this game instance received at sign-in (sudden death, leaver time-out,
    // replay timings, hit points): the game's value that the match controller reads.
    match::VRN_Rules vRules;
    // The address of the product's store page (a setting; empty: none).
    std::string vStoreUrl;

    // ---- session gateway ----------------------------------------------------------------
    void init(std::function<void(bool)> connectCallback, std::function<void()> disconnectCallback) override;
    void availabilityCallback(bool available);
    void reconnect();
    void tempDisconnect();
    void forceDisconnect() override;
    void onSessionTerminated(const backend::SessionTerminatedMessage& message);
    void logger(const std::string& text) const;
    void onConfigLoaded(const backend::LogEventResponse& response);
    bool isLogged() const override { return vUser != nullptr; }
    AccountLink* account() override;
    const std::string& getDisplayName() const { return vDisplayName; }
    void startPing();
    OnlineShell& shell() const { return *vShell; }

    // ---- sign-in and identity -----------------------------------------------------------
    void loginGuestAccount(OnlineCallback<void(const std::string&, bool)> callback, const std::string& deviceOS,
                           const std::string& deviceId);
    void loginFacebook(OnlineCallback<void(bool)> callback, const std::string& accessToken);
    void linkFacebook(OnlineCallback<void(bool, bool, const std::string&, const std::string&)> callback,
                      const std::string& accessToken);
    void login(OnlineCallback<void(bool)> callback, const std::string& userName, const std::string& password);
    void registerUser(const std::string& userName, const std::string& password, const std::string& displayName,
                      OnlineCallback<void(bool)> callback = nullptr);
    void setNewPseudo(OnlineCallback<void(bool)> callback, const std::string& displayName);
    void setCurrentLang(const std::string& languageCode) override;
    // A new guest device id: "UI_" and 12 characters of [0-9A-Z] from the system's secure
    // random source.
    static std::string getUniqueId();
    bool isFacebookLinked() const;
    void logout();
    void onLoginComplete(bool ok);
    void onGuestAccountDone(bool ok);

    // ---- configuration, version gate, account loading -----------------------------------
    bool parseAuthenticationResponse(const backend::AuthenticationResponse& response);
    static int compareVersion(const std::string& a, const std::string& b);
    // True when the session may move to the backend's preview stage: it is not there yet
    // and the preview stage has an address of its own.
    bool hasPreviewStage() const;
    void forceUpdate();
    void forceUpdageGo();
    void forceMaintenance();
    void afterForceMaintenance();
    // The callback receives true once the account is filled and its team complete, false
    // when the details could not be loaded or read, or the team stayed incomplete.
    void loadUserDetails(OnlineCallback<void(bool)> callback);
    void reloadUser(OnlineCallback<void(bool)> callback, const std::string& userId);
    void setNow(double serverMs);
    double getTimeTo(double serverSeconds) const;
    double getTimeLeft(double startedMs, double durationSeconds) const;
    int getXPForLevel(int level) const override;
    // Gold to finish a job now; nullopt when the price table has no entry for it.
    std::optional<int> getSpeedUpCost(int secondsLeft) const;

    // ---- matchmaking and pushed messages ------------------------------------------------
    static std::string getMatchmakeCode() { return MATCH_SHORT_CODE; }
    static std::string getMatchmakeGroup();
    void startMatchmake(OnlineCallback<void(const std::string&)> infoCallback);
    void stopMatchmake();
    void initMatch(MatchEventCallback matchCallback);
    void onMatchFound(const backend::MatchFoundMessage& message);
    void handlerMatchNotFound(const backend::MatchNotFoundMessage& message);
    void onScriptMessage(const backend::ScriptMessage& message);
    void doCreateGame();
    void cancelMatchmakingWhenWaitingForOtherToCreate();
    void onNotification(const Json& data);
    void reloadPlayer();
    void afterReloadPlayer();
    void goSplash();
    void noMatchCallbackSet(const std::string& info, const JsonPtr& args = nullptr);

    // ---- in-match exchanges -------------------------------------------------------------
    // False (nothing sent) when the team is incomplete: an empty team is never sent.
    bool sendReady();
    void sendOrders(int exchange, const std::string& orders);
    void sendSynchro(int exchange, const std::string& synchro);
    void checkLeaver();
    // The callback hears the rewards, or null when the backend refused them (it is not called
    // for an answer that says the forfeit was already counted).
    void getRewards(OnlineCallback<void(const JsonPtr&)> callback, int value = 0);
    void forfeitMatch(OnlineCallback<void(const JsonPtr&)> callback);
    void consumeBooster(OnlineCallback<void(bool)> callback, const std::string& boosterCode);
    void sendChatMessage(const std::string& messageCode);
    void traceResponse(const std::string& name, const backend::LogEventResponse& response);
    void traceClient(const std::string& text);

    // ---- squad, job, card, shop and shirt calls -----------------------------------------
    void getCharsAvailable(OnlineCallback<void(const JsonPtr&, const std::vector<Online_Good>&)> callback,
                           const std::string& text = "");
    void recruitChar(OnlineCallback<void(bool)> callback, const std::string& code);
    void startUpgrade(OnlineCallback<void(bool)> callback, const std::string& code, const std::string& attribute);
    void doSpeedUp(OnlineCallback<void(bool, const JsonPtr&)> callback, const Online_Char& piece);
    void doFinishJob(OnlineCallback<void(const JsonPtr&)> callback, const Online_Char& piece);
    // The callback hears (true, the card given) or, when the backend refused or its answer
    // cannot be read, (false, null).
    void getRegCard(OnlineCallback<void(bool, const JsonPtr&)> callback);
    void getShopVirtualGoods(OnlineCallback<void(const Json&)> callback);
    void buyVirtualGood(OnlineCallback<void(bool, const JsonPtr&)> callback, const std::string& code);
    // Swaps two pieces' positions once the backend has: the callback hears whether it did
    // (on a refusal the account has been reloaded from the backend).
    void swapPosition(OnlineCallback<void(bool)> callback, Online_Char& pieceA, Online_Char& pieceB);
    void getShirtList(OnlineCallback<void(const JsonPtr&)> callback);
    void buyShirt(OnlineCallback<void(bool)> callback, const std::string& code);
    void selectShirt(OnlineCallback<void(bool)> callback, const std::string& code);
    void tempUpdate(OnlineCallback<void(bool)> callback, const std::string& todo, int value = 0,
                    const std::string& code = "", const std::string& attribute = "");
    void getVirtualGoods(OnlineCallback<void(const std::vector<Online_Good>&)> callback, const std::string& text = "");
    void doPurchaseVirtualGood(OnlineCallback<void(bool)> callback, const Online_Good& good);
    static int sortCharRecruit(const Online_Good& a, const Online_Good& b);
    static int sortGoodsForShop(const Json& a, const Json& b);

    // ---- leaderboards and profile -------------------------------------------------------
    void getLeaderBoardGeneral(decltype(vLeaderBoardCallback) callback);
    void getLeaderBoardLocal(decltype(vLeaderBoardCallback) callback);
    void getLeaderBoardFriends(decltype(vLeaderBoardCallback) callback);
    void loadProfile(OnlineCallback<void(const JsonPtr&)> callback, const std::string& userId);

    // A log form of a text that may carry a credential: only its length.
    static std::string mask(const std::string& secret);

private:
    using EventHandler = std::function<void(const backend::LogEventResponse&)>;
    bool isCurrent() const;
    // Decodes a match message once and hands it to the match's callback.
    void tellMatch(const std::string& name, JsonPtr args = nullptr);
    // The client's request builder; without a client, one whose requests fail at once.
    const backend::BackendRequestBuilder& builder() const;
    std::shared_ptr<backend::LogEventRequest> event(const std::string& key);
    // Sends a request; the answer reaches `handler` only while this session lives. Without
    // a client the handler gets an error answer at once.
    template <class Request>
    void sendRequest(const std::shared_ptr<Request>& request,
                     std::function<void(const typename Request::ResponseType&)> handler);
    void sendEvent(const std::shared_ptr<backend::LogEventRequest>& request, EventHandler handler);
    // An event of the match in play. One that the backend refuses for its budget ("TOO_FAST",
    // or "BUSY": nothing was done) goes out again, as a new request with the same wire object,
    // after a pause that doubles at each refusal (`refusals` so far), while the match is the
    // same and its screen lives; every other answer goes to `handler`. `name` names it in the
    // match's log.
    void sendMatchEvent(const std::string& name, const std::shared_ptr<backend::LogEventRequest>& request,
                        EventHandler handler, int refusals = 0);
    // Runs fn after `seconds`, while this session lives.
    void later(double seconds, std::function<void()> fn);

    // Notes a new account's welcome from a sign-in answer that passed the version gate.
    void noteWelcome(const backend::AuthenticationResponse& response);
    void onGuestAccount(const backend::AuthenticationResponse& response,
                        OnlineCallback<void(const std::string&, bool)> callback);
    void onFacebookLogin(const backend::AuthenticationResponse& response, OnlineCallback<void(bool)> callback);
    // The end of every sign-in once its account was loaded (or not): without it the session
    // holds no account, the count of failed sign-ins in a row follows, then the caller hears it.
    void signedIn(bool loaded, const OnlineCallback<void(bool)>& callback);
    void onLinkFacebook(const backend::AuthenticationResponse& response,
                        OnlineCallback<void(bool, bool, const std::string&, const std::string&)> callback);
    void handleAuthenticationResponse(const backend::AuthenticationResponse& response,
                                      OnlineCallback<void(bool)> callback);
    void handleRegistrationResponse(const backend::RegistrationResponse& response, OnlineCallback<void(bool)> callback);
    void onDetails(const backend::AccountDetailsResponse& response, OnlineCallback<void(bool)> callback);
    void detailsFailed(const std::string& why, const OnlineCallback<void(bool)>& callback);
    void onMatchmakingRequest(const backend::MatchmakingResponse& response,
                              const OnlineCallback<void(const std::string&)>& info);
    void onGameCreated(const backend::LogEventResponse& response, const OnlineCallback<void(const std::string&)>& info);
    void onRewards(const backend::LogEventResponse& response, const OnlineCallback<void(const JsonPtr&)>& callback,
                   const std::shared_ptr<bool>& answered);
    // An action that changes the account: reload it, then tell the caller whether the
    // action was accepted and the account is current.
    void reloadAfter(const backend::LogEventResponse& response, const OnlineCallback<void(bool)>& callback);
    void onLeaderBoardData(const backend::LeaderboardDataResponse& response, const std::string& shortCode,
                           decltype(vLeaderBoardCallback) callback);
    void sendLeaderBoard(bool social, const std::string& shortCode, decltype(vLeaderBoardCallback) callback);
    void dropMatchNotice();

    std::shared_ptr<OnlineShell> vShell;
    ClientFactory vClientFactory;
    // Set when this session hands over to a new one (the move to the preview stage): from
    // then on it is no longer the live session, so the close of its connection reconnects
    // nothing, even before the shell has replaced it.
    bool vReleased = false;
    // The pending "the other side must create the match" notice of the last match found.
    uint64_t vCreateNotice = 0;
    // Shared by the rewards requests of one caller: that caller is answered once.
    std::shared_ptr<bool> vRewardAnswered;
};

template <class Request>
void Online::sendRequest(const std::shared_ptr<Request>& request,
                         std::function<void(const typename Request::ResponseType&)> handler) {
    using Response = typename Request::ResponseType;
    std::weak_ptr<void> alive = lifetimeToken();
    auto guarded = [alive, handler](const Response& response) {
        if (!alive.expired() && handler) handler(response);
    };
    try {
        if (!vClient) throw std::logic_error("no backend client");
        request->send(guarded);
    } catch (const std::exception& e) {
        logger(std::string("request not sent: ") + e.what());
        auto failed = std::make_shared<Json>(Json{{"error", {{"error", "not connected"}}}});
        later(0, [guarded, failed] { guarded(Response(failed)); });
    }
}

// The text of a JSON value for traces ("null" for none).
std::string jsonText(const backend::JsonPtr& value);
