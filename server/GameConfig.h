#pragma once
// The server configuration: the tables and match rules sent to the game at every sign-in,
// and the server's own rules (rewards, matchmaking, starter squad, developer accounts).
// Read from a JSON file laid over the built-in values, so a file may hold only changes.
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

class GameConfig {
public:
    static Json defaults();
    // Built-in values overlaid with `file` (written with the built-in values when missing).
    // Throws with a clear message when the file is damaged or a value has the wrong type.
    static GameConfig load(const std::filesystem::path& file);
    static GameConfig fromJson(const Json& overlay);

    // The `scriptData` of every sign-in answer.
    const Json& clientConfig() const { return vClient; }
    const Json& suddenDeath() const { return vClient["suddendeath"]; }
    const Json& hitPoints() const { return vHitPoints; }
    const std::vector<int>& xpLevels() const { return vXPLevels; }

    int goalsToWin = 2;
    int matchSeconds = 240;
    int trophiesWin = 20;
    int trophiesLoss = 10;
    int xpWin = 10;
    int xpLoss = 4;
    double cardChance = 0.5;
    std::vector<std::string> rewardCards;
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

    bool isBooster(const std::string& code) const;

private:
    Json vClient;
    Json vHitPoints;
    std::vector<int> vXPLevels;
};

}  // namespace srv
