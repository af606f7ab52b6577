/*
 * Answers the sign-in and account requests of connected clients. A sign-in turns a credential into
 * an account, found through storage or created when the backend allows another one, and signedIn
 * then ties the connection to it. Later requests find their account through call.userId and fail
 * when there is none, except ping, which needs no account. Handlers that change an existing
 * account edit a copy and hand it to commit, so a refused request leaves the account as it was.
 */
#include "server/AccountService.h"

#include <algorithm>

#include "server/Crypto.h"

namespace srv {

// The registered lambdas capture this, so the service must stay at its address for as long as the
// backend can call them.
AccountService::AccountService(Backend& backend) : vBackend(backend), vSocial(backend.options().socialSecret) {
    vBackend.addRequest(
        ".DeviceAuthenticationRequest", [this](Call& c) { return deviceSignIn(c); }, false);
    vBackend.addRequest(
        ".AuthenticationRequest", [this](Call& c) { return devSignIn(c); }, false);
    vBackend.addRequest(
        ".FacebookConnectRequest", [this](Call& c) { return socialSignIn(c); }, false);
    vBackend.addRequest(".AccountDetailsRequest", [this](Call& c) { return details(c); });
    vBackend.addRequest(".ChangeUserDetailsRequest", [this](Call& c) { return changeDetails(c); });
    vBackend.addEvent("User_SetInfos", [this](Call& c) { return setInfos(c); });
    vBackend.addEvent("Char_ResetPos", [this](Call& c) { return resetPositions(c); });
    vBackend.addEvent("Ping", [this](Call& c) { return ping(c); });
}

// Callers pass the one id they signed in with and leave the other two empty. The id has to be set
// before addAccount, because later sign-ins look the account up by it.
Account& AccountService::create(const std::string& deviceId, const std::string& socialId, const std::string& devUser,
                                const std::string& name, std::string& welcomeCard) {
    const GameConfig& config = vBackend.config();
    Account a = Account::starter(Account::newUserId(), config, vBackend.now());
    a.deviceId = deviceId;
    a.socialId = socialId;
    a.devUser = devUser;
    // A name that breaks the display-name rule is not an error: the account keeps the "Player"
    // name with four digits that starter gave it.
    if (Account::validDisplayName(name)) a.displayName = name;
    // The game greets a new player with a level-up to level 2 and a gift card; the account
    // holds both from the start, so that the hub, the profile and the boards agree.
    a.level = std::max(a.level, WELCOME_LEVEL);
    // The gift is the first of the level-up cards, the same for every new player.
    welcomeCard = config.levelUpCards.empty() ? "" : config.levelUpCards.front();
    // Goes through addGood, so the gift comes on top of starter cards of the same code: two become
    // three. A gold code would add gold instead.
    if (!welcomeCard.empty()) a.addGood(welcomeCard, 1);
    // Logged before the move below, after which a.userId can no longer be relied on.
    vBackend.log("new account " + a.userId);
    return vBackend.addAccount(std::move(a));
}

// signIn binds the connection to this account, so call this only once the credential has been
// matched to it.
Reply AccountService::signedIn(Call& call, Account& account, bool newPlayer, const std::string& welcomeCard) {
    Reply r;
    r.fields = {{"authToken", vBackend.signIn(call.conn, account.userId)},
                {"displayName", account.displayName},
                {"userId", account.userId},
                {"newPlayer", newPlayer}};
    // Left out for a returning player, and for a new one when the configuration has no level-up
    // card.
    if (newPlayer && !welcomeCard.empty()) r.fields["welcomeCard"] = welcomeCard;
    r.scriptData = vBackend.config().clientConfig();
    return r;
}

// Unlike signedIn, this never calls signIn, and the answer carries no authToken.
Reply AccountService::otherAccount(const Account& account) {
    Reply r;
    r.fields = {{"displayName", account.displayName}, {"userId", account.userId}, {"newPlayer", false}};
    r.scriptData = vBackend.config().clientConfig();
    return r;
}

Reply AccountService::deviceSignIn(Call& call) {
    std::string deviceId = textOf(call.msg, "deviceId");
    // Checked before the id reaches storage, since an unknown one is written into a new account.
    if (!plainId(deviceId, 64)) return Reply::fail({{"deviceId", "INVALID"}});
    if (auto user = vBackend.storage().userByDevice(deviceId)) {
        if (Account* a = vBackend.account(*user)) return signedIn(call, *a, false);
    }
    // Asked only after the lookup has given no account, so the limit on new accounts does not hold
    // up returning players.
    if (!vBackend.mayCreateAccount(call.conn)) return Reply::fail({{"account", "TOO_MANY_NEW_ACCOUNTS"}});
    std::string welcome;
    Account& created = create(deviceId, "", "", "", welcome);
    return signedIn(call, created, true, welcome);
}

Reply AccountService::devSignIn(Call& call) {
    if (!vBackend.options().dev) return Reply::fail({{"DETAILS", "UNRECOGNISED"}});
    std::string user = textOf(call.msg, "userName");
    std::string password = textOf(call.msg, "password");
    const DevAccount* found = nullptr;
    // The loop runs on after a match, for the same reason of timing. If two entries match, the
    // last one wins.
    for (const DevAccount& d : vBackend.config().devAccounts) {
        // Every entry is compared, so the time taken does not tell which name exists.
        bool nameOk = Crypto::equalsConstantTime(Crypto::sha256Hex(user), Crypto::sha256Hex(d.userName));
        bool passOk = Crypto::equalsConstantTime(Crypto::sha256Hex(password), Crypto::sha256Hex(d.password));
        // Both comparisons are finished before they are joined here, so a wrong name does not skip
        // the work on the password. Hashing first also gives the compared texts equal length,
        // whatever was typed.
        if (nameOk && passOk) found = &d;
    }
    // A wrong name, a wrong password and a server without the dev option get the same answer.
    if (!found) return Reply::fail({{"DETAILS", "UNRECOGNISED"}});
    if (auto id = vBackend.storage().userByDev(found->userName)) {
        if (Account* a = vBackend.account(*id)) return signedIn(call, *a, false);
    }
    std::string welcome;
    Account& created = create("", "", found->userName, found->displayName, welcome);
    return signedIn(call, created, true, welcome);
}

// A social id with no account is attached to the current account if linking was asked and that
// account has none; otherwise it gets a new account. A social id that has an account signs in to
// it, unless linking was asked from a different account, which brings otherAccount's answer.
Reply AccountService::socialSignIn(Call& call) {
    if (!vBackend.options().dev) return Reply::fail({{"accessToken", "NOTAUTHORIZED"}});
    std::optional<SocialIdentity> who = vSocial.verify(textOf(call.msg, "accessToken"), vBackend.now());
    if (!who) return Reply::fail({{"accessToken", "NOTAUTHORIZED"}});
    std::optional<std::string> linked = vBackend.storage().userBySocial(who->socialId);
    auto link = call.msg.find("doNotLinkToCurrentPlayer");
    // Linking needs an explicit boolean false and a connection that is already signed in. If the
    // member is missing or has another type, this is a plain sign-in. The order of the tests
    // matters: the iterator is checked before use, and the type before get<bool>.
    bool linkToCurrent = link != call.msg.end() && link->is_boolean() && !link->get<bool>() && !call.userId.empty();
    if (linkToCurrent && !linked) {
        // A user id without an account ends the request here, before anything is created.
        Account* current = vBackend.account(call.userId);
        if (!current) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
        if (current->socialId.empty()) {
            Account changed = *current;
            changed.socialId = who->socialId;
            vBackend.commit(*current, std::move(changed));
            return signedIn(call, *current, false);
        }
        // The current account is linked to another social account already: the social
        // account gets an account of its own.
    }
    if (linked) {
        Account* a = vBackend.account(*linked);
        // Linking asked from one account to a social account of another: the player is told
        // whose it is and chooses on the device; until a sign-in without linking confirms
        // the other account, this connection stays the asking player's.
        if (a && linkToCurrent && *linked != call.userId) return otherAccount(*a);
        // Also reached when the social id already belongs to the asking account, so repeating a
        // link request simply signs in again.
        if (a) return signedIn(call, *a, false);
    }
    if (!vBackend.mayCreateAccount(call.conn)) return Reply::fail({{"account", "TOO_MANY_NEW_ACCOUNTS"}});
    std::string welcome;
    Account& created = create("", who->socialId, "", who->name, welcome);
    return signedIn(call, created, true, welcome);
}

Reply AccountService::details(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    // Runs before the answer is built, so that whatever it changes in the account shows in the
    // answer.
    vBackend.settle(*a);
    Reply r;
    r.fields = a->details(vBackend.now());
    // Must come before the erase: afterwards operator[] would find nothing and insert a null
    // member. The move is needed because the reply keeps scriptData apart from its other fields.
    r.scriptData = r.fields["scriptData"];
    r.fields.erase("scriptData");
    return r;
}

Reply AccountService::changeDetails(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    // Refused outright, even next to a valid displayName, so the client is not led to believe that
    // a password or user name has changed.
    for (const char* key : {"userName", "newPassword", "oldPassword"}) {
        if (call.msg.contains(key)) return Reply::fail({{key, "NOT_SUPPORTED"}});
    }
    // Both members are checked against this copy before the commit. A valid name sent with an
    // invalid language therefore changes neither.
    Account changed = *a;
    if (call.msg.contains("displayName")) {
        std::string name = textOf(call.msg, "displayName");
        if (!Account::validDisplayName(name)) return Reply::fail({{"displayName", "INVALID"}});
        changed.displayName = name;
    }
    if (call.msg.contains("language")) {
        std::string lang = textOf(call.msg, "language");
        if (!plainId(lang, 10)) return Reply::fail({{"language", "INVALID"}});
        changed.language = lang;
    }
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply AccountService::setInfos(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    std::string lang = textOf(call.msg, "languageCode");
    // The same check and limit as in changeDetails, so the language field follows one rule
    // whichever request sets it.
    if (!plainId(lang, 10)) return Reply::fail({{"languageCode", "INVALID"}});
    Account changed = *a;
    changed.language = lang;
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply AccountService::resetPositions(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    Account changed = *a;
    // A line-up with nothing to fill costs no commit, and the client gets the same empty reply
    // either way.
    if (changed.resetPositions()) vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply AccountService::ping(Call& call) {
    std::string key = textOf(call.msg, "cKey");
    // The limit counts bytes, not characters, and bounds what is echoed: a key of 64 bytes comes
    // back unchanged, one of 65 is refused.
    if (key.size() > 64) return Reply::fail({{"cKey", "INVALID"}});
    return Reply::data({{"cKey", key}});
}

}  // namespace srv
