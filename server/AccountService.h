#pragma once
// Sign-in (guest device, developer account, local social provider), account details,
// display name, language and line-up repair.
#include "server/Backend.h"
#include "server/SocialProvider.h"

namespace srv {

class AccountService {
public:
    // The level a new account starts at: the game's welcome raises a new player to it.
    static constexpr int WELCOME_LEVEL = 2;

    explicit AccountService(Backend& backend);
    const SocialProvider& social() const { return vSocial; }

private:
    Reply deviceSignIn(Call& call);
    Reply devSignIn(Call& call);
    Reply socialSignIn(Call& call);
    Reply details(Call& call);
    Reply changeDetails(Call& call);
    Reply setInfos(Call& call);
    Reply resetPositions(Call& call);
    Reply ping(Call& call);
    // The answer of every sign-in: token, identity and the server configuration; a new
    // account's answer also names its welcome card.
    Reply signedIn(Call& call, Account& account, bool newPlayer, const std::string& welcomeCard = "");
    // A new account. It starts where the game's welcome leaves it: at level 2, holding one
    // more of the first level-up card (its code goes to `welcomeCard`; empty without one).
    Account& create(const std::string& deviceId, const std::string& socialId, const std::string& devUser,
                    const std::string& name, std::string& welcomeCard);
    // The identity of another account, told to a player who asked to link a social account
    // that belongs to it: the connection stays signed in as the asking player.
    Reply otherAccount(const Account& account);

    Backend& vBackend;
    SocialProvider vSocial;
};

}  // namespace srv
