/*
 * Applies a finished match to one account and builds the JSON record of what changed. Trophies and
 * experience come first, then a possible card for the winner or injuries for the loser. Chance
 * enters grant only through the roll function passed in, so a scripted one makes the result
 * repeatable; the static roll draws from the random source.
 */
#include "server/Rewards.h"

#include "server/Crypto.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace srv {

double Rewards::roll() {
    std::string bytes = Crypto::randomBytes(4);
    uint32_t v = 0;
    std::memcpy(&v, bytes.data(), 4);
    return static_cast<double>(v) / 4294967296.0;
}

Json Rewards::grant(Account& a, bool won, const std::string& winnerId, const GameConfig& config, const Roll& roll,
                    int64_t nowMs, const std::vector<std::string>& played) {
    a.addTrophies(won ? config.trophiesWin : -config.trophiesLoss);
    if (won) a.victories = Account::addCounter(a.victories, 1);
    // A win is never worth less experience than a defeat, whatever the configuration says.
    a.addXP(won ? std::max(config.xpWin, config.xpLoss) : config.xpLoss, config.xpLevels());
    Json record = {
        {"winnerId", winnerId}, {"NewTrophies", a.trophies}, {"NewXP", {{"level", a.level}, {"points", a.xp}}}};
    // Drawn for losers too, so the injury rolls below start with the second number either way.
    double cardRoll = roll();
    if (won && !config.rewardCards.empty() && cardRoll < config.cardChance) {
        // The same roll, stretched over the chance, picks the card.
        double within = config.cardChance > 0 ? cardRoll / config.cardChance : 0;
        // With four cards, a chance of 0.25 and a roll of 0.15, within is 0.6 and the index 2. The
        // min keeps a rounded-up product inside the list.
        std::size_t idx = std::min(config.rewardCards.size() - 1,
                                   static_cast<std::size_t>(within * static_cast<double>(config.rewardCards.size())));
        const std::string& card = config.rewardCards[idx];
        a.addGood(card, 1);
        record["GivenCard"] = card;
    }
    Json injuries = Json::array();
    if (!won) {
        int given = 0;
        for (int pos = 1; pos <= 3 && given < config.injuryMax; ++pos) {
            Piece* p = nullptr;
            if (!played.empty()) {
                if (static_cast<std::size_t>(pos) <= played.size())
                    p = a.piece(played[static_cast<std::size_t>(pos - 1)]);
            } else {
                for (Piece& q : a.squad) {
                    if (q.position == pos) p = &q;
                }
            }
            // The roll comes last in the condition, so a missing or inactive piece uses up no
            // number.
            if (!p || !p->active() || roll() >= config.injuryChance) continue;
            int span = config.injuryMaxSeconds - config.injuryMinSeconds;
            // The + 1 makes both ends reachable: from 60 to 120 seconds, a roll of 0.5 gives 60 +
            // floor(30.5) = 90.
            int seconds = config.injuryMinSeconds + static_cast<int>(std::floor(roll() * (span + 1)));
            seconds = std::min(seconds, config.injuryMaxSeconds);
            p->status = "injury";
            p->job = {{"Started", nowMs}, {"Duration", seconds}};
            injuries.push_back({{"Code", p->code}, {"Started", nowMs}, {"DurationSec", seconds}});
            ++given;
        }
    }
    record["Injuries"] = injuries;
    return record;
}

}  // namespace srv
