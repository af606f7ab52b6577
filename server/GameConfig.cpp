/*
 * Builds the server's settings from built-in defaults with a JSON file laid over them, and answers
 * price, level and name lookups from the result. load reads the file, or writes the defaults out
 * when there is none, and passes the overlay to fromJson, which merges it, copies the values into
 * typed fields and checks them. A missing key, an incompatible type or a failed check throws
 * there, before a configuration is returned. The lookups then rely on what fromJson has verified.
 */
#include "server/GameConfig.h"

#include "server/Credentials.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace srv {
namespace {

// Pads the number to three digits: prefix "SB" and 7 give "SB_007". The buffer leaves ample room
// for the two-letter prefixes used here; snprintf would cut a longer result.
std::string numbered(const char* prefix, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "%s_%03d", prefix, n);
    return code;
}

// The shirts on sale: category A for shirt cards, B for shirt cards then gold, C for gold.
Json defaultShirts() {
    Json list = Json::array();
    for (int n = 1; n <= 6; ++n)
        list.push_back(
            {{"Code", numbered("SA", n)}, {"Categ", "A"}, {"XPLevel", n <= 3 ? 1 : 2}, {"Price", 1}, {"Card", "SA"}});
    // SB_001 to SB_012 need level 3 and cost two SB cards each; SB_013 to SB_024 need level 4 and
    // cost 150 gold. An entry names either a card or a currency, and fromJson refuses one with
    // neither.
    for (int n = 1; n <= 24; ++n) {
        Json s = {{"Code", numbered("SB", n)}, {"Categ", "B"}, {"XPLevel", n <= 12 ? 3 : 4}};
        if (n <= 12) {
            s["Price"] = 2;
            s["Card"] = "SB";
        } else {
            s["Price"] = 150;
            s["Currency"] = "Currency1";
        }
        list.push_back(s);
    }
    for (int n = 1; n <= 15; ++n)
        list.push_back(
            {{"Code", numbered("SC", n)}, {"Categ", "C"}, {"XPLevel", 5}, {"Price", 300}, {"Currency", "Currency1"}});
    return list;
}

// Throws when the key is missing or its value cannot be converted, so settings read through it are
// mandatory after the merge.
template <class T>
T at(const Json& j, const char* key) {
    return j.at(key).get<T>();
}

}  // namespace

// Every key that fromJson reads as mandatory at the top levels needs a value here, because an
// overlay may name just the settings it changes.
Json GameConfig::defaults() {
    Json upgradePrices = Json::array();
    // Integer division raises the price by one every six points: sums 0 to 5 cost 1, 6 to 11 cost
    // 2, and 30 costs 6.
    for (int i = 0; i <= 30; ++i) upgradePrices.push_back(1 + i / 6);
    return Json{
        {"client",
         {{"suddendeath", {{"SD_Round", 12}, {"SD_Seconds", 1800}, {"SD_WidthInc", 51}, {"SD_RoundTimer", 15}}},
          {"xpLevels", {0, 10, 25, 45, 70, 100, 140, 190, 250, 320, 400, 500}},
          // Prices in cards by the sum of the piece's attributes; times in minutes by the
          // number of trainings done.
          {"upgrade", {{"upgradePrices", upgradePrices}, {"upgradeTimes", {2, 5, 10, 20, 30, 45, 60, 90, 120, 180}}}},
          {"speedup", {{"timeSlots", {0, 10, 30, 60, 120, 240, 480}}, {"timePrices", {1, 2, 3, 5, 8, 12, 20}}}},
          {"game_misc",
           {{"timeout_leaver_client", 10}, {"resolution_show_orders", 0.5}, {"resolution_show_moves", 2.0}}},
          {"misc", {{"version_server", "0.1"}, {"apple_reviewing", 0}}},
          {"cards_availability",
           {{"cards", {"BA", "BV", "AF", "AS", "AV", "PA", "PB", "PC", "SA", "SB"}},
            {"levels", {1, 2, 1, 1, 1, 1, 3, 5, 1, 3}}}}}},
        // Maintenance makes the game show its maintenance notice, an update requirement its
        // update notice: the version the server announces is set below or above any game's.
        {"switches", {{"maintenance", false}, {"updateRequired", false}}},
        {"hitpoints", {{"HP_Start", 2}, {"HP_Regen", 2}}},
        {"match", {{"goalsToWin", 2}, {"seconds", 240}, {"boosters", {"BA"}}, {"shortCodes", {"Match_STD"}}}},
        {"matchmaking", {{"skillWindow", 100}, {"skillWindowPerSecond", 20}}},
        {"rewards",
         {{"trophiesWin", 20},
          {"trophiesLoss", 10},
          {"xpWin", 10},
          {"xpLoss", 4},
          {"cardChance", 0.5},
          {"cards", {"BA", "AF", "AS", "AV", "G5", "G10"}},
          {"injuryChance", 0.25},
          {"injuryMax", 1},
          {"injuryMinSeconds", 600},
          {"injuryMaxSeconds", 1800}}},
        {"jobs",
         {{"trainingMinLevel", 3},
          {"xp", {{"training", 5}, {"recruit", 3}, {"injury", 0}}},
          {"levelUpCards", {"BA", "AF", "AS", "AV"}}}},
        {"recruit",
         {{"maxSquad", 12},
          {"categories",
           {{{"categ", "A"},
             {"card", "PA"},
             {"price", 1},
             {"level", 1},
             {"minutes", 30},
             {"attributes", 1},
             {"offers", 3}},
            {{"categ", "B"},
             {"card", "PB"},
             {"price", 2},
             {"level", 3},
             {"minutes", 120},
             {"attributes", 2},
             {"offers", 3}},
            {{"categ", "C"},
             {"card", "PC"},
             {"price", 3},
             {"level", 5},
             {"minutes", 480},
             {"attributes", 3},
             {"offers", 3}}}}}},
        {"regCard", {{"periodSeconds", 4 * 3600}, {"cards", {"BA", "AF", "AS", "AV", "BV", "PA", "SA"}}}},
        {"shop",
         {{"cards",
           {{{"code", "AF"}, {"price", 20}},
            {{"code", "AS"}, {"price", 20}},
            {{"code", "AV"}, {"price", 20}},
            {{"code", "BA"}, {"price", 15}},
            {{"code", "BV"}, {"price", 30}},
            {{"code", "PA"}, {"price", 40}},
            {{"code", "PB"}, {"price", 80}},
            {{"code", "PC"}, {"price", 150}},
            {{"code", "SA"}, {"price", 25}},
            {{"code", "SB"}, {"price", 50}}}},
          {"packs", {{{"id", "PACK_3"}, {"price", 50}, {"nb", 3}}, {{"id", "PACK_6"}, {"price", 90}, {"nb", 6}}}},
          {"packWeights",
           {{"AF", 4},
            {"AS", 4},
            {"AV", 4},
            {"BA", 3},
            {"BV", 2},
            {"PA", 2},
            {"PB", 1},
            {"PC", 1},
            {"SA", 2},
            {"SB", 1}}}}},
        {"shirts", defaultShirts()},
        {"leaderboards", {{"maxEntries", 100}}},
        {"starter",
         {{"gold", 50},
          {"cards", {{"BA", 2}, {"AF", 1}, {"AS", 1}, {"AV", 1}}},
          {"shirt", "SA_001"},
          // Enough for a full squad and the recruiting offers shown beside it, each named once.
          {"names", {"Paulo",  "Antonio", "Alberto", "Marco", "Luis",   "Hugo",   "Enzo",   "Diego",
                     "Bruno",  "Nico",    "Rafael",  "Tiago", "Mateo",  "Lucas",  "Felipe", "Andre",
                     "Carlos", "Jorge",   "Pedro",   "Rui",   "Sergio", "Victor", "Fabio",  "Iker"}}}},
        {"defaultCountry", "XX"},
        {"devAccounts", Json::array()},
    };
}

GameConfig GameConfig::load(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        // The file receives the full set of defaults, ready to edit. From the next start on it is
        // the overlay, so its values win and a default changed in the code has no effect on an
        // installation that already has the file. The mode keeps it private to its owner, as
        // devAccounts entries hold passwords.
        Credentials::writeFileAtomic(file, defaults().dump(2) + "\n", 0600);
        return fromJson(Json::object());
    }
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object
    // either, so the single test below covers both broken JSON and a wrong top-level type.
    Json overlay = Json::parse(Credentials::readFile(file), nullptr, false);
    if (!overlay.is_object()) throw std::runtime_error("server configuration is not a JSON object: " + file.string());
    try {
        return fromJson(overlay);
    } catch (const std::exception& e) {
        // Wraps the error to add the file's path, since messages from the JSON library or the
        // checks don't name the file.
        throw std::runtime_error("server configuration " + file.string() + ": " + e.what());
    }
}

bool GameConfig::isBooster(const std::string& code) const {
    return std::find(boosterCodes.begin(), boosterCodes.end(), code) != boosterCodes.end();
}

// A sum outside the table gives 0, not the nearest price. With the default table, 13 costs 1 + 13
// / 6 = 3, while 31 is past the end and gives 0.
int GameConfig::upgradePrice(int sum) const {
    if (sum < 0 || static_cast<std::size_t>(sum) >= vUpgradePrices.size()) return 0;
    return vUpgradePrices[static_cast<std::size_t>(sum)];
}

int GameConfig::upgradeSeconds(int done) const {
    if (vUpgradeMinutes.empty()) return 0;
    // Counts past the end keep the last time, and negative ones use the first. With the ten
    // default entries, 12 trainings done means index 9, so 180 minutes or 10800 seconds.
    std::size_t i = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, done)), vUpgradeMinutes.size() - 1);
    return vUpgradeMinutes[i] * 60;
}

int GameConfig::speedUpCost(int seconds) const {
    // The game's own reading of the table: the position of the last leading slot below
    // the whole minutes left.
    if (seconds < 1 || vSpeedUpPrices.empty()) return 0;
    int minutes = seconds / 60;
    std::size_t index = 0;
    // The comparison is strict, so a time exactly on a slot pays the price of the slot before.
    // With the default table, 1800 seconds are 30 minutes and stop at index 1, price 2; 1860
    // seconds are 31 minutes and reach index 2, price 3. Under a minute no slot is below 0, so
    // index 0 applies.
    for (std::size_t i = 0; i < vSpeedUpSlots.size() && vSpeedUpSlots[i] < minutes; ++i) index = i;
    // Guards against a configuration with more slots than prices: the surplus slots share the last
    // price.
    index = std::min(index, vSpeedUpPrices.size() - 1);
    return vSpeedUpPrices[index];
}

int GameConfig::cardLevel(const std::string& code) const {
    const Json& table = vClient["cards_availability"];
    const Json& cards = table["cards"];
    const Json& levels = table["levels"];
    for (std::size_t i = 0; i < cards.size(); ++i) {
        // Cards and levels are parallel arrays: by default BV is at position 1 and needs level 2,
        // PC at position 7 needs level 5. A missing or non-numeric level counts as 1, as does a
        // code the table doesn't list.
        if (cards[i] == code) return i < levels.size() && levels[i].is_number() ? levels[i].get<int>() : 1;
    }
    return 1;
}

std::string GameConfig::pieceName(std::size_t preferred, const std::vector<std::string>& squad,
                                  const std::vector<std::string>& beside) const {
    auto holds = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const std::size_t size = starterNames.size();
    // The first pass avoids names in the squad and those shown beside it. If that leaves nothing,
    // the second pass gives up on the names beside but still refuses a duplicate within the squad.
    for (bool avoidBeside : {true, false}) {
        for (std::size_t i = 0; i < size; ++i) {
            // The search starts at the preferred position and wraps around: with 24 names and 23
            // preferred, it tries index 23, then 0, then 1.
            const std::string& name = starterNames[(preferred + i) % size];
            if (!holds(squad, name) && !(avoidBeside && holds(beside, name))) return name;
        }
    }
    const std::string& base = starterNames[preferred % size];
    // Reached only when the squad holds every starter name. The preferred name gets a number, such
    // as "Paulo 2" and then "Paulo 3"; the loop ends because a finite squad cannot hold them all.
    // Such a name may still equal one in beside.
    for (std::size_t n = 2;; ++n) {
        std::string name = base + " " + std::to_string(n);
        if (!holds(squad, name)) return name;
    }
}

// The pointer leads into this configuration's own vector, so it holds only while the configuration
// lives and the vector is unchanged. Callers must handle null for an unknown category.
const RecruitCategory* GameConfig::recruitCategory(const std::string& categ) const {
    for (const RecruitCategory& c : recruits) {
        if (c.categ == categ) return &c;
    }
    return nullptr;
}

// Returns a pointer into the shirts vector, under the same lifetime rule as recruitCategory, or
// null for a code not on sale.
const ShirtOffer* GameConfig::shirt(const std::string& code) const {
    for (const ShirtOffer& s : shirts) {
        if (s.code == code) return &s;
    }
    return nullptr;
}

GameConfig GameConfig::fromJson(const Json& overlay) {
    Json j = defaults();
    // Objects merge key by key, but an array replaces the default one whole: an overlay with only
    // rewards.trophiesWin leaves the other rewards alone, while one with a shirts list drops all
    // 45 default shirts. A null removes the key, which makes a mandatory read below throw.
    j.merge_patch(overlay);
    GameConfig c;
    c.vClient = j.at("client");
    // Some of these sections, such as suddendeath and game_misc, are not read below, so without
    // this loop an overlay that removed them would go unnoticed.
    for (const char* key :
         {"suddendeath", "xpLevels", "upgrade", "speedup", "game_misc", "misc", "cards_availability"}) {
        if (!c.vClient.contains(key) || c.vClient[key].is_null())
            throw std::runtime_error(std::string("missing client.") + key);
    }
    const Json& switches = j.at("switches");
    // Applied after the merge, so a switch overrides the version_server given in the file.
    // Maintenance wins when both switches are on.
    if (at<bool>(switches, "maintenance")) {
        c.vClient["misc"]["version_server"] = "0.0";
        c.vClient["misc"]["apple_reviewing"] = 0;
    } else if (at<bool>(switches, "updateRequired")) {
        c.vClient["misc"]["version_server"] = "9999.0";
    }
    c.vHitPoints = j.at("hitpoints");
    // From here on, tables are copied out of the client section, so the typed lookups and the JSON
    // kept in vClient agree. A table changed in only one of the two would make them differ.
    c.vXPLevels = at<std::vector<int>>(c.vClient, "xpLevels");
    c.vUpgradePrices = at<std::vector<int>>(c.vClient.at("upgrade"), "upgradePrices");
    c.vUpgradeMinutes = at<std::vector<int>>(c.vClient.at("upgrade"), "upgradeTimes");
    c.vSpeedUpSlots = at<std::vector<int>>(c.vClient.at("speedup"), "timeSlots");
    c.vSpeedUpPrices = at<std::vector<int>>(c.vClient.at("speedup"), "timePrices");
    // Both lookups answer 0 for an empty table, which would make training instant and speeding up
    // free.
    if (c.vUpgradeMinutes.empty() || c.vSpeedUpPrices.empty())
        throw std::runtime_error("client.upgrade.upgradeTimes and client.speedup.timePrices may not be empty");
    const Json& m = j.at("match");
    c.goalsToWin = at<int>(m, "goalsToWin");
    c.matchSeconds = at<int>(m, "seconds");
    c.boosterCodes = at<std::vector<std::string>>(m, "boosters");
    c.matchShortCodes = at<std::vector<std::string>>(m, "shortCodes");
    c.skillWindow = at<double>(j.at("matchmaking"), "skillWindow");
    c.skillWindowPerSecond = at<double>(j.at("matchmaking"), "skillWindowPerSecond");
    const Json& r = j.at("rewards");
    c.trophiesWin = at<int>(r, "trophiesWin");
    c.trophiesLoss = at<int>(r, "trophiesLoss");
    c.xpWin = at<int>(r, "xpWin");
    c.xpLoss = at<int>(r, "xpLoss");
    c.cardChance = at<double>(r, "cardChance");
    c.rewardCards = at<std::vector<std::string>>(r, "cards");
    c.injuryChance = at<double>(r, "injuryChance");
    c.injuryMax = at<int>(r, "injuryMax");
    c.injuryMinSeconds = at<int>(r, "injuryMinSeconds");
    // Raises the maximum to the minimum when the file has them inverted, so the range is never
    // negative: 600 and 300 become 600 and 600.
    c.injuryMaxSeconds = std::max(c.injuryMinSeconds, at<int>(r, "injuryMaxSeconds"));
    const Json& jobs = j.at("jobs");
    c.trainingMinLevel = at<int>(jobs, "trainingMinLevel");
    c.jobXP = at<std::map<std::string, int>>(jobs, "xp");
    c.levelUpCards = at<std::vector<std::string>>(jobs, "levelUpCards");
    const Json& rec = j.at("recruit");
    c.maxSquad = at<int>(rec, "maxSquad");
    for (const Json& k : rec.at("categories")) {
        RecruitCategory cat{at<std::string>(k, "categ"), at<std::string>(k, "card"), at<int>(k, "price"),
                            at<int>(k, "level"),         at<int>(k, "minutes"),      at<int>(k, "attributes"),
                            at<int>(k, "offers")};
        // A category's code must be exactly one character and its attributes 0 to 10. A price of 0
        // is accepted.
        if (cat.categ.size() != 1 || cat.attributes < 0 || cat.attributes > 10 || cat.price < 0)
            throw std::runtime_error("recruit.categories: bad category " + cat.categ);
        c.recruits.push_back(cat);
    }
    c.regCardSeconds = at<int>(j.at("regCard"), "periodSeconds");
    c.regCards = at<std::vector<std::string>>(j.at("regCard"), "cards");
    const Json& shop = j.at("shop");
    // offerSeconds is optional and becomes 0 when absent, as it is for all the default cards.
    for (const Json& k : shop.at("cards"))
        c.shopCards.push_back({at<std::string>(k, "code"), at<int>(k, "price"), k.value("offerSeconds", 0)});
    for (const Json& k : shop.at("packs"))
        c.shopPacks.push_back({at<std::string>(k, "id"), at<int>(k, "price"), at<int>(k, "nb")});
    c.packWeights = at<std::map<std::string, int>>(shop, "packWeights");
    for (const Json& k : j.at("shirts")) {
        ShirtOffer s{at<std::string>(k, "Code"), at<std::string>(k, "Categ"), at<int>(k, "XPLevel"),
                     at<int>(k, "Price"), k.value("Card", "")};
        // The currency is checked but not stored: from here on, an empty card means the price is
        // in gold. Requiring the currency by name stops a shirt with a forgotten card from being
        // sold for gold by accident.
        if (s.card.empty() && k.value("Currency", "") != "Currency1")
            throw std::runtime_error("shirts: " + s.code + " has neither a card nor the gold currency");
        c.shirts.push_back(s);
    }
    c.boardMaxEntries = at<int>(j.at("leaderboards"), "maxEntries");
    const Json& s = j.at("starter");
    c.starterGold = at<int>(s, "gold");
    c.starterCards = at<std::map<std::string, int>>(s, "cards");
    c.starterShirt = at<std::string>(s, "shirt");
    c.starterNames = at<std::vector<std::string>>(s, "names");
    // pieceName takes positions modulo the number of names, so an empty list would divide by zero.
    if (c.starterNames.empty()) throw std::runtime_error("starter.names is empty");
    c.defaultCountry = at<std::string>(j, "defaultCountry");
    for (const Json& d : j.at("devAccounts")) {
        // Without a displayName, the user name is shown instead. Both userName and password must
        // be present, and the check below also refuses empty ones.
        DevAccount a{at<std::string>(d, "userName"), at<std::string>(d, "password"),
                     d.value("displayName", at<std::string>(d, "userName"))};
        if (a.userName.empty() || a.password.empty())
            throw std::runtime_error("devAccounts: empty user name or password");
        c.devAccounts.push_back(a);
    }
    if (c.goalsToWin < 1) throw std::runtime_error("match.goalsToWin must be at least 1");
    // The limits apply to packs from the file and from the defaults alike, as they are checked on
    // the merged result.
    for (const ShopPack& p : c.shopPacks) {
        if (p.nb < 1 || p.nb > 20) throw std::runtime_error("shop.packs: a pack holds 1 to 20 cards");
    }
    return c;
}

}  // namespace srv
