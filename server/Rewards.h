#pragma once
// The reward record of a finished match for one player, applied to the account at once:
// trophies won or lost, experience with the level table, and perhaps a card for the winner.
#include "server/Account.h"
#include "server/GameConfig.h"
#include "server/Json.h"

namespace srv {

class Rewards {
public:
    // `won` says whether this account won; `winnerId` is the winner's user id. `cardRoll`
    // in [0, 1) decides whether the winner gets a card and which one.
    static Json grant(Account& account, bool won, const std::string& winnerId, const GameConfig& config,
                      double cardRoll);
    static double roll();  // a uniform number in [0, 1)
};

}  // namespace srv
