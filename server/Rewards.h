#pragma once
// The reward record of a finished match for one player, applied to the account at once:
// trophies won or lost, experience with the level table, perhaps a card for the winner,
// and for the loser perhaps injuries of the pieces that played, each a timed job.
#include "server/Account.h"
#include "server/GameConfig.h"
#include "server/Json.h"

#include <functional>
#include <string>
#include <vector>

namespace srv {

class Rewards {
public:
    using Roll = std::function<double()>;  // uniform numbers in [0, 1)
    // `won` says whether this account won; `winnerId` is the winner's user id (empty when
    // the match has no winner: nothing changes then). `played` names the pieces that played
    // the match, in line-up order; without it the line-up of now is taken.
    static Json grant(Account& account, bool won, const std::string& winnerId, const GameConfig& config,
                      const Roll& roll, int64_t nowMs, const std::vector<std::string>& played = {});
    static double roll();  // a uniform number in [0, 1) from the system's random source
};

}  // namespace srv
