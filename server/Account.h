#pragma once
// One player's account as the server keeps it: identity, squad, goods, progression.
#include "server/GameConfig.h"
#include "server/Json.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace srv {

struct Piece {
    std::string code;
    std::string name;
    std::string category;
    std::string status = "active";
    int force = 0;
    int speed = 0;
    int vitality = 0;
    int position = 0;  // 0 bench, 1 to 3 a team slot
    int nbUpgrades = 0;
    Json job;  // null when no timed job runs
};

struct Account {
    std::string userId;
    std::string displayName;
    std::string deviceId;  // guest sign-in, may be empty
    std::string socialId;  // local social provider, may be empty
    std::string devUser;   // developer account name, may be empty
    std::string language;
    std::string country;
    int gold = 0;
    int trophies = 0;
    int xp = 0;
    int level = 1;
    std::vector<Piece> squad;          // squad order
    std::map<std::string, int> goods;  // cards and other counted goods
    std::vector<std::string> shirts;
    std::string activeShirt;
    double nextRegCardTime = 0;  // milliseconds of server time

    static Account starter(const std::string& userId, const GameConfig& config, int64_t nowMs);
    static std::string newUserId();

    // The stored form (everything but the identity columns).
    Json toStored() const;
    static Account fromStored(const std::string& userId, const Json& data);

    // Members of the answer to an account-details request.
    Json details(int64_t nowMs) const;
    // The team description of the line-up (positions 1 to 3), built from the account's own
    // data; null when a position is empty.
    Json teamDesc(const GameConfig& config) const;
    const Piece* atPosition(int position) const;
    bool teamComplete() const;
    // Puts the first pieces of the squad into any empty line-up positions.
    bool resetPositions();
    int goodCount(const std::string& code) const;
    // Adds experience and moves up the level table (points count within the level).
    void addXP(int points, const std::vector<int>& levels);

    // Display names: 3 to 16 characters, letters, digits, space, '.', '_' and '-', no
    // control or markup characters, no blank at either end.
    static bool validDisplayName(const std::string& name);
};

}  // namespace srv
