#pragma once
// Goods for gold and the free card: the free card of the period, the shop's cards and
// packs (packs drawn at random on the server), and the shirts with their levels and prices
// in gold or cards. Prices, levels and draws are the server's own; the client only asks.
#include "server/Backend.h"
#include "server/Rewards.h"

namespace srv {

class ShopService {
public:
    explicit ShopService(Backend& backend, Rewards::Roll roll = Rewards::roll);

private:
    Reply regCard(Call& call);
    Reply catalogue(Call& call);
    Reply buy(Call& call);
    Reply shirts(Call& call);
    Reply buyShirt(Call& call);
    Reply useShirt(Call& call);

    // Cards the account's level makes available, from `pool`.
    std::vector<std::string> available(const Account& account, const std::vector<std::string>& pool) const;
    // Seconds left of a card offer that runs in periods (0 for a standing offer).
    int offerSecondsLeft(int period) const;

    Backend& vBackend;
    Rewards::Roll vRoll;
};

}  // namespace srv
