/*
 * Six handlers that hand out and sell goods, registered on the backend by the constructor. A
 * handler looks up the caller's account by `call.userId` and refuses the call when there is none.
 * Those that change something edit a copy of the account and pass it to `commit` as their last
 * step before the answer, so a refusal on the way leaves the account as it was. Prices, levels and
 * weights come from the backend's configuration, and the free card and the packs draw through the
 * same `vRoll`.
 */
#include "server/ShopService.h"

#include <algorithm>

namespace srv {
namespace {

Reply notSignedIn() { return Reply::fail({{"authentication", "NOTAUTHORIZED"}}); }

}  // namespace

// The handlers capture `this`, so the service has to stay alive, at the same place, for as long as
// the backend may call them.
ShopService::ShopService(Backend& backend, Rewards::Roll roll) : vBackend(backend), vRoll(std::move(roll)) {
    vBackend.addEvent("Shop_GetRegCard", [this](Call& c) { return regCard(c); });
    vBackend.addEvent("Shop_GetVG", [this](Call& c) { return catalogue(c); });
    vBackend.addEvent("Shop_Buy", [this](Call& c) { return buy(c); });
    vBackend.addEvent("Shirt_GetList", [this](Call& c) { return shirts(c); });
    vBackend.addEvent("Shirt_Buy", [this](Call& c) { return buyShirt(c); });
    vBackend.addEvent("Shirt_Use", [this](Call& c) { return useShirt(c); });
}

// Order and duplicates of `pool` are kept: a code listed twice comes out twice, which doubles its
// chance in the free card's draw.
std::vector<std::string> ShopService::available(const Account& a, const std::vector<std::string>& pool) const {
    std::vector<std::string> out;
    for (const std::string& code : pool) {
        if (vBackend.config().cardLevel(code) <= a.level) out.push_back(code);
    }
    return out;
}

// Periods are counted from the zero of the backend's clock, so an offer needs no stored start and
// ends at the same moment for every player. The rest is rounded up to whole seconds: with a period
// of 3600 and 500 ms to go, (500 + 999) / 1000 gives 1, not 0; at the very start of a period it
// gives 3600.
int ShopService::offerSecondsLeft(int period) const {
    if (period <= 0) return 0;
    int64_t periodMs = static_cast<int64_t>(period) * 1000;
    int64_t into = vBackend.now() % periodMs;
    return static_cast<int>((periodMs - into + 999) / 1000);
}

Reply ShopService::regCard(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return notSignedIn();
    int64_t now = vBackend.now();
    // A call in the very millisecond of `nextRegCardTime` is already allowed.
    if (static_cast<double>(now) < a->nextRegCardTime) {
        return Reply::fail({{"regCard", "NOT_YET"}, {"NextRegCardTime", a->nextRegCardTime}});
    }
    std::vector<std::string> pool = available(*a, vBackend.config().regCards);
    if (pool.empty()) return Reply::fail({{"regCard", "NONE"}});
    // With 5 cards a roll of 0.5 gives index 2; a roll of 1.0 would give 5 and is held at 4. The
    // empty pool has to be refused before this, since `size() - 1` would wrap around.
    std::size_t i = std::min(pool.size() - 1, static_cast<std::size_t>(vRoll() * static_cast<double>(pool.size())));
    Account changed = *a;
    changed.addGood(pool[i], 1);
    // The wait runs from this claim, not from the time the card fell due, so cards left unclaimed
    // do not add up.
    changed.nextRegCardTime = static_cast<double>(now + static_cast<int64_t>(vBackend.config().regCardSeconds) * 1000);
    vBackend.commit(*a, std::move(changed));
    return Reply::data({{"GivenCard", pool[i]}, {"NextRegCardTime", a->nextRegCardTime}});
}

Reply ShopService::catalogue(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return notSignedIn();
    Json cards = Json::array();
    for (const ShopCard& c : vBackend.config().shopCards) {
        if (vBackend.config().cardLevel(c.code) > a->level) continue;
        cards.push_back({{"_id", c.code}, {"Price", c.price}, {"Time", offerSecondsLeft(c.offerSeconds)}});
    }
    Json packs = Json::array();
    // Packs are listed whatever the player's level; the level decides in `buy` which cards can
    // come out of them.
    for (const ShopPack& p : vBackend.config().shopPacks)
        packs.push_back({{"_id", p.id}, {"Price", p.price}, {"Nb", p.nb}});
    return Reply::data({{"Cards", cards}, {"Packs", packs}});
}

Reply ShopService::buy(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return notSignedIn();
    const GameConfig& config = vBackend.config();
    std::string code = textOf(call.msg, "vgCode");
    // -1 marks that nothing matched, which leaves 0 usable as a price. A card above the player's
    // level does not match either, so it is answered as UNKNOWN.
    int price = -1;
    std::vector<std::string> bought;
    for (const ShopCard& c : config.shopCards) {
        if (c.code == code && config.cardLevel(code) <= a->level) {
            price = c.price;
            bought.push_back(code);
        }
    }
    for (const ShopPack& p : config.shopPacks) {
        if (p.id != code) continue;
        price = p.price;
        // Each card of the pack is drawn on the server, by the weights of the cards the
        // player's level makes available.
        std::vector<std::pair<std::string, int>> pool;
        int total = 0;
        for (const auto& [card, weight] : config.packWeights) {
            // Weights of zero or less stay out, so each card in the pool covers at least one value
            // of `pick` and a `total` of 0 means an empty pool.
            if (weight > 0 && config.cardLevel(card) <= a->level) {
                pool.emplace_back(card, weight);
                total += weight;
            }
        }
        if (total == 0) return Reply::fail({{"vgCode", "UNAVAILABLE"}});
        for (int n = 0; n < p.nb; ++n) {
            // Walks the weights until `pick` falls inside one. With weights 5, 3, 2 and a roll of
            // 0.62, `pick` is 6; it passes the first card, becomes 1 and lands on the second. The
            // pool is not reduced, so a pack may hold the same card more than once.
            int pick = std::min(total - 1, static_cast<int>(vRoll() * total));
            for (const auto& [card, weight] : pool) {
                if (pick < weight) {
                    bought.push_back(card);
                    break;
                }
                pick -= weight;
            }
        }
    }
    if (price < 0) return Reply::fail({{"vgCode", "UNKNOWN"}, {"message", "unknown good"}});
    if (a->gold < price) return Reply::fail({{"gold", "NOT_ENOUGH"}, {"message", "not enough gold"}});
    Account changed = *a;
    changed.gold -= price;
    for (const std::string& card : bought) changed.addGood(card, 1);
    vBackend.commit(*a, std::move(changed));
    Json cards = Json::array();
    for (const std::string& card : bought) cards.push_back(card);
    // `a` is read after `commit`, so the answer relies on `commit` having already put the new
    // balance into the live account.
    return Reply::data({{"BoughtCards", cards}, {"NewBalance", a->gold}});
}

Reply ShopService::shirts(Call& call) {
    if (!vBackend.account(call.userId)) return notSignedIn();
    Json list = Json::array();
    for (const ShirtOffer& s : vBackend.config().shirts) {
        Json entry = {{"Code", s.code}, {"Categ", s.categ}, {"XPLevel", s.level}, {"Price", s.price}};
        // An empty `card` means that `price` counts gold; otherwise it counts copies of that card.
        if (s.card.empty()) {
            entry["Currency"] = "Currency1";
        } else {
            entry["Card"] = s.card;
        }
        list.push_back(entry);
    }
    return Reply::data({{"shirts", list}});
}

Reply ShopService::buyShirt(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return notSignedIn();
    const ShirtOffer* s = vBackend.config().shirt(textOf(call.msg, "sCode"));
    if (!s) return Reply::fail({{"sCode", "UNKNOWN"}});
    // Keeps a repeated request from charging twice and from listing the shirt twice.
    if (a->hasShirt(s->code)) return Reply::fail({{"sCode", "OWNED"}});
    if (a->level < s->level) return Reply::fail({{"level", "TOO_LOW"}});
    Account changed = *a;
    if (s->card.empty()) {
        if (changed.gold < s->price) return Reply::fail({{"gold", "NOT_ENOUGH"}});
        changed.gold -= s->price;
    } else {
        if (changed.goodCount(s->card) < s->price) return Reply::fail({{"cards", "NOT_ENOUGH"}});
        changed.addGood(s->card, -s->price);
    }
    // Buying does not put the shirt on; that takes a `Shirt_Use` call.
    changed.shirts.push_back(s->code);
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply ShopService::useShirt(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return notSignedIn();
    std::string code = textOf(call.msg, "sCode");
    // Owning the shirt is enough here: its level was checked when it was bought.
    if (!a->hasShirt(code)) return Reply::fail({{"sCode", "NOT_OWNED"}});
    Account changed = *a;
    changed.activeShirt = code;
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

}  // namespace srv
