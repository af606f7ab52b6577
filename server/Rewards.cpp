#include "server/Rewards.h"

#include "server/Crypto.h"

#include <algorithm>
#include <cstring>

namespace srv {

double Rewards::roll() {
    std::string bytes = Crypto::randomBytes(4);
    uint32_t v = 0;
    std::memcpy(&v, bytes.data(), 4);
    return static_cast<double>(v) / 4294967296.0;
}

Json Rewards::grant(Account& a, bool won, const std::string& winnerId, const GameConfig& config, double cardRoll) {
    a.trophies = won ? a.trophies + config.trophiesWin : std::max(0, a.trophies - config.trophiesLoss);
    a.addXP(won ? config.xpWin : config.xpLoss, config.xpLevels());
    Json record = {
        {"winnerId", winnerId}, {"NewTrophies", a.trophies}, {"NewXP", {{"level", a.level}, {"points", a.xp}}}};
    if (won && !config.rewardCards.empty() && cardRoll < config.cardChance) {
        // The same roll, stretched over the chance, picks the card.
        double within = config.cardChance > 0 ? cardRoll / config.cardChance : 0;
        std::size_t idx = std::min(config.rewardCards.size() - 1,
                                   static_cast<std::size_t>(within * static_cast<double>(config.rewardCards.size())));
        const std::string& card = config.rewardCards[idx];
        if (card == "G5") {
            a.gold += 5;
        } else if (card == "G10") {
            a.gold += 10;
        } else {
            a.goods[card] += 1;
        }
        record["GivenCard"] = card;
    }
    record["Injuries"] = Json::array();
    return record;
}

}  // namespace srv
