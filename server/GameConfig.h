#pragma once
// The server configuration: the tables and match rules sent to the game at every sign-in,
// and the server's own rules (rewards and injuries, squad jobs, recruiting, shop, shirts,
// matchmaking, starter squad, developer accounts, maintenance switches). Read from a JSON
// file laid over the built-in values, so a file may hold only changes.
#include "server/Json.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace srv {

struct DevAccount {
    std::string userName;
    std::string password;
    std::string displayName;
};

// One category of pieces that can be recruited.
struct RecruitCategory {
    std::string categ;   // "A", "B", "C"
    std::string card;    // the card that pays ("PA", ...)
    int price = 1;       // cards
    int level = 1;       // account level needed
    int minutes = 30;    // recruitment time
    int attributes = 1;  // Force, Speed and Vitality of a recruit
    int offers = 3;      // offers shown at a time
};

struct ShopCard {
    std::string code;
    int price = 0;         // gold
    int offerSeconds = 0;  // > 0: the offer runs in periods of this length (its Time counts down)
};

struct ShopPack {
    std::string id;
    int price = 0;  // gold
    int nb = 1;     // cards drawn
};

struct ShirtOffer {
    std::string code;
    std::string categ;
    int level = 1;
    int price = 0;
    std::string card;  // empty: paid in gold
};

class GameConfig {
public:
    static Json defaults();
    // Built-in values overlaid with `file` (written with the built-in values when missing).
    // Throws with a clear message when the file is damaged or a value has the wrong type.
    static GameConfig load(const std::filesystem::path& file);
    static GameConfig fromJson(const Json& overlay);

    // The `scriptData` of every sign-in answer (with the maintenance switches applied).
    const Json& clientConfig() const { return vClient; }
    const Json& suddenDeath() const { return vClient["suddendeath"]; }
    const Json& hitPoints() const { return vHitPoints; }
    const std::vector<int>& xpLevels() const { return vXPLevels; }

    // Training price in cards for a piece whose attributes sum to `sum` (0 past the table).
    int upgradePrice(int sum) const;
    // Training time in seconds after `done` trainings.
    int upgradeSeconds(int done) const;
    // Gold to end a job now with `seconds` left, from the table the game shows.
    int speedUpCost(int seconds) const;
    // The level from which a card is available (1 when the table does not list it).
    int cardLevel(const std::string& code) const;
    const RecruitCategory* recruitCategory(const std::string& categ) const;
    const ShirtOffer* shirt(const std::string& code) const;
    bool isBooster(const std::string& code) const;
    // The name of a new piece of a squad whose pieces are named `squad`: the entry of the name
    // list at `preferred` (modulo its length) or the first after it, going round, that the squad
    // does not hold and that `beside` (names shown next to it, such as other offers) does not
    // either; when the list has no such name, one that only the squad does not hold. A squad
    // that holds every name of the list gets the preferred name with the smallest number from
    // 2 on that it does not hold ("Enzo 2"). A squad never holds one name twice this way.
    std::string pieceName(std::size_t preferred, const std::vector<std::string>& squad,
                          const std::vector<std::string>& beside = {}) const;

    int goalsToWin = 2;
    int matchSeconds = 240;
    int trophiesWin = 20;
    int trophiesLoss = 10;
    int xpWin = 10;
    int xpLoss = 4;
    double cardChance = 0.5;
    std::vector<std::string> rewardCards;
    double injuryChance = 0.25;  // per line-up piece of the loser
    int injuryMax = 1;           // injuries per match at most
    int injuryMinSeconds = 600;
    int injuryMaxSeconds = 1800;
    std::vector<std::string> boosterCodes;  // goods that may be played in a match
    std::vector<std::string> matchShortCodes;
    double skillWindow = 100;
    double skillWindowPerSecond = 20;
    int starterGold = 50;
    std::map<std::string, int> starterCards;
    std::string starterShirt;
    std::vector<std::string> starterNames;
    std::string defaultCountry;
    std::vector<DevAccount> devAccounts;
    int trainingMinLevel = 3;
    std::map<std::string, int> jobXP;  // "training", "recruit", "injury"
    std::vector<std::string> levelUpCards;
    std::vector<RecruitCategory> recruits;
    int maxSquad = 12;
    int regCardSeconds = 4 * 3600;
    std::vector<std::string> regCards;
    std::vector<ShopCard> shopCards;
    std::vector<ShopPack> shopPacks;
    std::map<std::string, int> packWeights;  // card code -> weight in a pack draw
    std::vector<ShirtOffer> shirts;
    int boardMaxEntries = 100;

private:
    Json vClient;
    Json vHitPoints;
    std::vector<int> vXPLevels;
    std::vector<int> vUpgradePrices;
    std::vector<int> vUpgradeMinutes;
    std::vector<int> vSpeedUpSlots;
    std::vector<int> vSpeedUpPrices;
};

}  // namespace srv
