#pragma once
// One player's account as the server keeps it: identity, squad with its timed jobs, goods,
// shirts, progression and statistics.
#include "server/GameConfig.h"
#include "server/Json.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace srv {

struct Piece {
    std::string code;
    std::string name;
    std::string category;
    std::string status = "active";  // "active", "training", "injury" or "recruit"
    int force = 0;
    int speed = 0;
    int vitality = 0;
    int position = 0;  // 0 bench, 1 to 3 a team slot
    int nbUpgrades = 0;
    // The running job: Started (server ms), Duration (seconds), Attribute (a training's);
    // null when the piece is active.
    Json job;
    // What the end of the last job gave (NewXP, GivenCard), until the client asks for it.
    Json finishNote;

    bool active() const { return status == "active"; }
    // Server time (ms) at which the running job ends; 0 without a job.
    int64_t jobEnd() const;
    int attribute(const std::string& attributeName) const;  // "Force", "Speed", "Vitality"; -1 otherwise
    int attributeSum() const { return force + speed + vitality; }
};

struct Account {
    // Gold and every counted thing (goods, trophies, experience, victories) stay between 0
    // and this ceiling: whatever a gift or a reward adds stops there instead of wrapping.
    static constexpr int COUNTER_MAX = std::numeric_limits<int>::max();
    // `value` + `delta`, held between 0 and COUNTER_MAX.
    static int addCounter(int value, int64_t delta);

    std::string userId;
    std::string displayName;
    std::string deviceId;  // guest sign-in, may be empty
    std::string socialId;  // local social provider, may be empty
    std::string devUser;   // developer account name, may be empty
    std::string language;
    std::string country;
    int gold = 0;
    int trophies = 0;
    int maxTrophies = 0;
    int victories = 0;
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
    // The public profile: nothing private (no device, token, goods or gold).
    Json profile() const;
    // The team description of the line-up (positions 1 to 3), built from the account's own
    // data; null when a position is empty.
    Json teamDesc(const GameConfig& config) const;
    const Piece* atPosition(int position) const;
    Piece* piece(const std::string& code);
    const Piece* piece(const std::string& code) const;
    bool teamComplete() const;
    bool teamReady() const;  // complete, and every line-up piece active
    bool hasShirt(const std::string& code) const;
    // Puts the first pieces of the squad into any empty line-up positions.
    bool resetPositions();
    int goodCount(const std::string& code) const;
    // Adds (or with a negative count takes) goods; "G5" and "G10" are gold.
    void addGood(const std::string& code, int count);
    void addGold(int64_t amount);
    // Adds experience and moves up the level table (points count within the level);
    // returns the number of levels gained.
    int addXP(int points, const std::vector<int>& levels);
    void addTrophies(int delta);

    // The display-name rule the game's name entry applies too (names/DisplayName.h): at
    // most 16 characters of which at least 3 visible, nothing invisible or blank-looking,
    // no markup or control character, at most 2 combining marks on a character.
    static bool validDisplayName(const std::string& name);
};

}  // namespace srv
