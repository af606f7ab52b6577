/*
 * Builds a player's account, either fresh from the game configuration or from its stored JSON, and
 * turns it into JSON for storage, for its owner, for a public profile and for a match line-up.
 * Additions to gold, goods, trophies and experience go through addCounter, which stops them at the
 * limits. The line-up has no list of its own: a piece belongs to it through its position, which
 * atPosition searches for, and the team checks and descriptions rest on that search. The device,
 * social and developer ids are not in the stored form, so whoever calls fromStored has to fill
 * them in.
 */
#include "server/Account.h"

#include "server/Crypto.h"

#include "names/DisplayName.h"

#include <algorithm>
#include <cstdio>

namespace srv {

std::string Account::newUserId() { return Crypto::randomToken(12); }

// Started is in milliseconds and Duration in seconds, hence the factor: Started 5000 with Duration
// 60 ends at 65000. A job lacking either number counts as no job and gives 0.
int64_t Piece::jobEnd() const {
    if (!job.is_object()) return 0;
    auto started = job.find("Started");
    auto duration = job.find("Duration");
    if (started == job.end() || duration == job.end() || !started->is_number() || !duration->is_number()) return 0;
    return started->get<int64_t>() + duration->get<int64_t>() * 1000;
}

int Piece::attribute(const std::string& attributeName) const {
    if (attributeName == "Force") return force;
    if (attributeName == "Speed") return speed;
    if (attributeName == "Vitality") return vitality;
    return -1;
}

// The three pieces get positions 1 to 3 and keep the default status "active", so a new account
// passes teamComplete and teamReady at once.
Account Account::starter(const std::string& userId, const GameConfig& config, int64_t nowMs) {
    Account a;
    a.userId = userId;
    a.displayName = "Player" + Crypto::randomText(4, Crypto::DIGITS);
    a.country = config.defaultCountry;
    a.gold = config.starterGold;
    for (const auto& [code, count] : config.starterCards) {
        // Counts of zero or less make no entry. addGood and fromStored keep the same rule, so a
        // code found in goods is one the player holds.
        if (count > 0) a.goods[code] = count;
    }
    a.shirts = {config.starterShirt};
    a.activeShirt = config.starterShirt;
    a.nextRegCardTime = static_cast<double>(nowMs);
    // Three different pieces of category A, each with one point in every attribute.
    std::string picks = Crypto::randomBytes(16);
    std::vector<int> numbers;
    // Three names, none twice: each drawn from two random bytes (near enough even over a list of
    // a few dozen names); one already given passes on to the next name of the list.
    std::vector<std::string> names;
    const std::string nameBytes = Crypto::randomBytes(6);
    // Piece i reads bytes 2i and 2i + 1, which is why three pieces need six bytes. The casts to
    // unsigned char matter where char is signed: a byte of 0x80 or more would otherwise count as
    // negative. Bytes 1 and 4 give 1 * 256 + 4 = 260.
    auto namePick = [&nameBytes](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(nameBytes[2 * i])) * 256 +
               static_cast<unsigned char>(nameBytes[2 * i + 1]);
    };
    for (unsigned char c : picks) {
        // The remainder gives 0 to 14, so piece numbers run from 1 to 15: byte 37 gives 1 + 7 = 8.
        int n = 1 + c % 15;
        if (numbers.size() < 3 && std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    // Sixteen bytes may still hold fewer than three different numbers. The lowest free numbers
    // then fill the gap: if each byte gave 1, this adds 2 and 3.
    for (int n = 1; numbers.size() < 3; ++n) {
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    for (int i = 0; i < 3; ++i) {
        Piece p;
        char code[8];
        std::snprintf(code, sizeof code, "PA_%03d", numbers[static_cast<std::size_t>(i)]);
        p.code = code;
        p.name = config.pieceName(namePick(static_cast<std::size_t>(i)), names);
        // Added before the next turn, so that pieceName sees the names given so far.
        names.push_back(p.name);
        p.category = "A";
        p.force = p.speed = p.vitality = 1;
        p.position = i + 1;
        a.squad.push_back(p);
    }
    return a;
}

// Members written here must be read under the same names in fromStored, or they fall back to their
// defaults at the next load.
Json Account::toStored() const {
    Json squadJson = Json::array();
    for (const Piece& p : squad) {
        squadJson.push_back({{"code", p.code},
                             {"name", p.name},
                             {"category", p.category},
                             {"status", p.status},
                             {"force", p.force},
                             {"speed", p.speed},
                             {"vitality", p.vitality},
                             {"position", p.position},
                             {"nbUpgrades", p.nbUpgrades},
                             {"job", p.job},
                             {"finishNote", p.finishNote}});
    }
    // Starts as an object so that an account without goods stores an empty object instead of null.
    Json goodsJson = Json::object();
    for (const auto& [code, n] : goods) goodsJson[code] = n;
    return {{"displayName", displayName},
            {"language", language},
            {"country", country},
            {"gold", gold},
            {"trophies", trophies},
            {"maxTrophies", maxTrophies},
            {"victories", victories},
            {"xp", xp},
            {"level", level},
            {"squad", squadJson},
            {"goods", goodsJson},
            {"shirts", shirts},
            {"activeShirt", activeShirt},
            {"nextRegCardTime", nextRegCardTime}};
}

// Taking more than there is gives 0 and no error: 3 with a delta of -5 ends at 0. A caller that
// must refuse an unaffordable price has to compare first. At the top, 2147483000 plus 1000 stops
// at 2147483647.
int Account::addCounter(int value, int64_t delta) {
    // Both fit in 64 bits with room to spare: delta comes from an int or an int times 10.
    int64_t sum = static_cast<int64_t>(value) + std::clamp<int64_t>(delta, -int64_t{COUNTER_MAX}, COUNTER_MAX);
    return static_cast<int>(std::clamp<int64_t>(sum, 0, COUNTER_MAX));
}

namespace {

// A counter of a stored record, held within the counters' range (a record written before
// they saturated may hold a wrapped, negative value).
int storedCounter(const Json& d, const char* key) {
    // A missing member, or one that is not a number, reads as 0. A fraction loses its decimals, so
    // 12.9 reads as 12.
    auto it = d.find(key);
    if (it == d.end() || !it->is_number()) return 0;
    int64_t v = it->is_number_integer() ? it->get<int64_t>() : static_cast<int64_t>(it->get<double>());
    return Account::addCounter(0, v);
}

}  // namespace

Account Account::fromStored(const std::string& userId, const Json& d) {
    Account a;
    a.userId = userId;
    a.displayName = d.value("displayName", "");
    a.language = d.value("language", "");
    a.country = d.value("country", "");
    a.gold = storedCounter(d, "gold");
    a.trophies = storedCounter(d, "trophies");
    // The record can never be below the present count: 120 trophies stored with a maximum of 80
    // load with a maximum of 120.
    a.maxTrophies = std::max(a.trophies, storedCounter(d, "maxTrophies"));
    a.victories = storedCounter(d, "victories");
    a.xp = storedCounter(d, "xp");
    a.level = d.value("level", 1);
    for (const Json& p : d.value("squad", Json::array())) {
        Piece piece;
        piece.code = p.value("code", "");
        piece.name = p.value("name", "");
        piece.category = p.value("category", "");
        piece.status = p.value("status", "active");
        piece.force = p.value("force", 0);
        piece.speed = p.value("speed", 0);
        piece.vitality = p.value("vitality", 0);
        piece.position = p.value("position", 0);
        piece.nbUpgrades = p.value("nbUpgrades", 0);
        // The element is const, and operator[] on a const object must not be given a missing key,
        // so contains is asked first.
        piece.job = p.contains("job") ? p["job"] : Json();
        piece.finishNote = p.contains("finishNote") ? p["finishNote"] : Json();
        a.squad.push_back(piece);
    }
    // Kept in a named variable because items() refers to the object it is called on. Called
    // directly on the temporary that value() returns, it would outlive that object inside the
    // loop.
    const Json goods = d.value("goods", Json::object());
    for (const auto& [code, n] : goods.items()) {
        if (int count = storedCounter(goods, code.c_str()); count > 0) a.goods[code] = count;
    }
    a.shirts = d.value("shirts", std::vector<std::string>{});
    a.activeShirt = d.value("activeShirt", "");
    a.nextRegCardTime = d.value("nextRegCardTime", 0.0);
    return a;
}

// An empty position is left out, so team can hold fewer than three entries. Each entry is an
// object with a single member, named by the piece's code.
Json Account::profile() const {
    Json team = Json::array();
    for (int pos = 1; pos <= 3; ++pos) {
        const Piece* p = atPosition(pos);
        if (!p) continue;
        team.push_back({{p->code,
                         {{"Name", p->name},
                          {"Attributes", {{"Force", p->force}, {"Speed", p->speed}, {"Vitality", p->vitality}}},
                          {"Position", p->position},
                          {"Categ", p->category}}}});
    }
    return {{"userId", userId},
            {"displayName", displayName},
            {"levelXP", level},
            {"trophies", trophies},
            {"stats", {{"maxTrophies", maxTrophies}, {"victories", victories}}},
            {"team", team}};
}

// Characters is keyed by piece code and piece() returns the first match, so codes have to be
// unique within a squad. AccountService::details lifts scriptData out of this result, and so
// depends on that member's name.
Json Account::details(int64_t nowMs) const {
    Json characters = Json::object();
    for (const Piece& p : squad) {
        characters[p.code] = {{"Name", p.name},
                              {"Attributes", {{"Force", p.force}, {"Speed", p.speed}, {"Vitality", p.vitality}}},
                              {"Position", p.position},
                              {"NbUpgrades", p.nbUpgrades},
                              {"Categ", p.category},
                              {"Status", p.status},
                              {"Job", p.job}};
    }
    Json shirtsJson = Json::object();
    for (const std::string& s : shirts) shirtsJson[s] = 1;
    Json goodsJson = Json::object();
    for (const auto& [code, n] : goods) goodsJson[code] = n;
    return {{"userId", userId},
            {"displayName", displayName},
            {"currency1", gold},
            {"virtualGoods", goodsJson},
            {"location", {{"country", country}}},
            {"achievements", Json::array()},
            {"scriptData",
             {{"Now", nowMs},
              {"trophies", trophies},
              {"XP", {{"level", level}, {"points", xp}}},
              {"Characters", characters},
              {"Shirts", shirtsJson},
              {"ActiveShirt", activeShirt},
              {"NextRegCardTime", nextRegCardTime}}}};
}

// Returns the first match in squad order, or null. The pointer leads into the squad vector, so
// adding or removing pieces can invalidate it. Position 0 would give the first bench piece.
const Piece* Account::atPosition(int position) const {
    for (const Piece& p : squad) {
        if (p.position == position) return &p;
    }
    return nullptr;
}

Piece* Account::piece(const std::string& code) {
    for (Piece& p : squad) {
        if (p.code == code) return &p;
    }
    return nullptr;
}

// Shares the search of the non-const overload, which changes nothing itself; the result becomes
// const again on return.
const Piece* Account::piece(const std::string& code) const { return const_cast<Account*>(this)->piece(code); }

bool Account::teamComplete() const { return atPosition(1) && atPosition(2) && atPosition(3); }

bool Account::teamReady() const {
    // The loop below dereferences atPosition without a null check and relies on this test.
    if (!teamComplete()) return false;
    for (int pos = 1; pos <= 3; ++pos) {
        if (!atPosition(pos)->active()) return false;
    }
    return true;
}

bool Account::hasShirt(const std::string& code) const {
    return std::find(shirts.begin(), shirts.end(), code) != shirts.end();
}

// Pieces already in a slot stay there, and status plays no part in the choice. With positions 1,
// 0, 3, 0 the second piece moves to slot 2 and the last stays on the bench. False means nothing
// moved, either because no slot was empty or because the bench was.
bool Account::resetPositions() {
    bool changed = false;
    for (int pos = 1; pos <= 3; ++pos) {
        if (atPosition(pos)) continue;
        for (Piece& p : squad) {
            if (p.position == 0) {
                p.position = pos;
                changed = true;
                break;
            }
        }
    }
    return changed;
}

Json Account::teamDesc(const GameConfig& config) const {
    if (!teamComplete()) return Json();
    Json boosters = Json::array();
    // Configuration order decides which boosters go in when more than three kinds are held. A code
    // is listed once however many the player has, and nothing is taken from goods here.
    for (const std::string& code : config.boosterCodes) {
        if (goodCount(code) > 0 && boosters.size() < 3) boosters.push_back(code);
    }
    Json desc = {{"shirt", activeShirt}, {"boosters", boosters}};
    for (int pos = 1; pos <= 3; ++pos) {
        const Piece* p = atPosition(pos);
        desc["player" + std::to_string(pos)] = {{"code", p->code},         {"name", p->name},
                                                {"force", p->force},       {"speed", p->speed},
                                                {"vitality", p->vitality}, {"category", p->category}};
    }
    return desc;
}

int Account::goodCount(const std::string& code) const {
    // Uses find because operator[] would insert a zero entry, and cannot be called on a const map.
    auto it = goods.find(code);
    return it == goods.end() ? 0 : it->second;
}

void Account::addGood(const std::string& code, int count) {
    if (code == "G5" || code == "G10") {
        // The count is widened before multiplying so that the product cannot overflow an int.
        // Three "G5" add 15 gold, and a count of -2 for "G10" takes 20. These two codes never
        // become goods through this method.
        addGold(static_cast<int64_t>(count) * (code == "G5" ? 5 : 10));
        return;
    }
    int n = addCounter(goodCount(code), count);
    if (n > 0) {
        goods[code] = n;
    } else {
        goods.erase(code);
    }
}

void Account::addGold(int64_t amount) { gold = addCounter(gold, amount); }

void Account::addTrophies(int delta) {
    trophies = addCounter(trophies, delta);
    // The maximum only follows upwards: from 100 with a maximum of 100, losing 30 and winning 20
    // leaves 90 with the maximum still 100.
    maxTrophies = std::max(maxTrophies, trophies);
}

// With levels {0, 100, 150}, level 1 and 80 points, adding 200 makes 280. Level 2 costs 100 and
// level 3 costs 150, which leaves 30 points at level 3 and returns 2. At the end of the table
// points pile up without a new level, and an entry of 0 or less also stops the climb. Negative
// points can lower xp to 0 but never lower the level.
int Account::addXP(int points, const std::vector<int>& levels) {
    int before = level;
    xp = addCounter(xp, points);
    // The level table holds the points that fill each level's bar, level 1 first; the bar
    // shown at level L is the entry of level L + 1.
    while (level >= 1 && static_cast<std::size_t>(level) < levels.size() &&
           levels[static_cast<std::size_t>(level)] > 0 && xp >= levels[static_cast<std::size_t>(level)]) {
        xp -= levels[static_cast<std::size_t>(level)];
        ++level;
    }
    return level - before;
}

bool Account::validDisplayName(const std::string& name) { return names::validDisplayName(name); }

}  // namespace srv
