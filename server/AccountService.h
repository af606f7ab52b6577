#pragma once
// Sign-in (guest device, developer account, local social provider), account details,
// display name, language and line-up repair.
#include "server/Backend.h"
#include "server/SocialProvider.h"

namespace srv {

class AccountService {
public:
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
    // The answer of every sign-in: token, identity and the server configuration.
    Reply signedIn(Call& call, Account& account, bool newPlayer);
    Account& create(const std::string& deviceId, const std::string& socialId, const std::string& devUser,
                    const std::string& name);

    Backend& vBackend;
    SocialProvider vSocial;
};

}  // namespace srv
