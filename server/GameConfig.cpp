#include "server/GameConfig.h"

#include "server/Credentials.h"

#include <algorithm>
#include <stdexcept>

namespace srv {

Json GameConfig::defaults() {
    Json upgradePrices = Json::array();
    Json upgradeTimes = Json::array();
    for (int i = 0; i <= 30; ++i) {
        upgradePrices.push_back(1 + i / 6);
        upgradeTimes.push_back(300 * (1 + i));
    }
    return Json{
        {"client",
         {{"suddendeath", {{"SD_Round", 12}, {"SD_Seconds", 1800}, {"SD_WidthInc", 51}, {"SD_RoundTimer", 15}}},
          {"xpLevels", {0, 10, 25, 45, 70, 100, 140, 190, 250, 320, 400, 500}},
          {"upgrade", {{"upgradePrices", upgradePrices}, {"upgradeTimes", upgradeTimes}}},
          {"speedup", {{"timeSlots", {0, 10, 30, 60, 120, 240, 480}}, {"timePrices", {1, 2, 3, 5, 8, 12, 20}}}},
          {"game_misc",
           {{"timeout_leaver_client", 10}, {"resolution_show_orders", 0.5}, {"resolution_show_moves", 2.0}}},
          {"misc", {{"version_server", "0.1"}, {"apple_reviewing", 0}}},
          {"cards_availability", {{"cards", {"BA", "AF", "AS", "AV"}}, {"levels", {1, 1, 1, 1}}}}}},
        {"hitpoints", {{"HP_Start", 2}, {"HP_Regen", 2}}},
        {"match", {{"goalsToWin", 2}, {"seconds", 240}, {"boosters", {"BA"}}, {"shortCodes", {"Match_STD"}}}},
        {"matchmaking", {{"skillWindow", 100}, {"skillWindowPerSecond", 20}}},
        {"rewards",
         {{"trophiesWin", 20},
          {"trophiesLoss", 10},
          {"xpWin", 10},
          {"xpLoss", 4},
          {"cardChance", 0.5},
          {"cards", {"BA", "AF", "AS", "AV", "G5", "G10"}}}},
        {"starter",
         {{"gold", 50},
          {"cards", {{"BA", 2}, {"AF", 1}, {"AS", 1}, {"AV", 1}}},
          {"shirt", "SA_001"},
          {"names", {"Paulo", "Antonio", "Alberto", "Marco", "Luis", "Hugo", "Enzo", "Diego", "Bruno", "Nico"}}}},
        {"defaultCountry", "XX"},
        {"devAccounts", Json::array()},
    };
}

GameConfig GameConfig::load(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        Credentials::writeFileAtomic(file, defaults().dump(2) + "\n", 0600);
        return fromJson(Json::object());
    }
    Json overlay = Json::parse(Credentials::readFile(file), nullptr, false);
    if (!overlay.is_object()) throw std::runtime_error("server configuration is not a JSON object: " + file.string());
    try {
        return fromJson(overlay);
    } catch (const std::exception& e) {
        throw std::runtime_error("server configuration " + file.string() + ": " + e.what());
    }
}

bool GameConfig::isBooster(const std::string& code) const {
    return std::find(boosterCodes.begin(), boosterCodes.end(), code) != boosterCodes.end();
}

GameConfig GameConfig::fromJson(const Json& overlay) {
    Json j = defaults();
    j.merge_patch(overlay);
    GameConfig c;
    c.vClient = j.at("client");
    for (const char* key :
         {"suddendeath", "xpLevels", "upgrade", "speedup", "game_misc", "misc", "cards_availability"}) {
        if (!c.vClient.contains(key) || c.vClient[key].is_null())
            throw std::runtime_error(std::string("missing client.") + key);
    }
    c.vHitPoints = j.at("hitpoints");
    c.vXPLevels = j.at("client").at("xpLevels").get<std::vector<int>>();
    const Json& m = j.at("match");
    c.goalsToWin = m.at("goalsToWin").get<int>();
    c.matchSeconds = m.at("seconds").get<int>();
    c.boosterCodes = m.at("boosters").get<std::vector<std::string>>();
    c.matchShortCodes = m.at("shortCodes").get<std::vector<std::string>>();
    c.skillWindow = j.at("matchmaking").at("skillWindow").get<double>();
    c.skillWindowPerSecond = j.at("matchmaking").at("skillWindowPerSecond").get<double>();
    const Json& r = j.at("rewards");
    c.trophiesWin = r.at("trophiesWin").get<int>();
    c.trophiesLoss = r.at("trophiesLoss").get<int>();
    c.xpWin = r.at("xpWin").get<int>();
    c.xpLoss = r.at("xpLoss").get<int>();
    c.cardChance = r.at("cardChance").get<double>();
    c.rewardCards = r.at("cards").get<std::vector<std::string>>();
    const Json& s = j.at("starter");
    c.starterGold = s.at("gold").get<int>();
    c.starterCards = s.at("cards").get<std::map<std::string, int>>();
    c.starterShirt = s.at("shirt").get<std::string>();
    c.starterNames = s.at("names").get<std::vector<std::string>>();
    if (c.starterNames.empty()) throw std::runtime_error("starter.names is empty");
    c.defaultCountry = j.at("defaultCountry").get<std::string>();
    for (const Json& d : j.at("devAccounts")) {
        DevAccount a{d.at("userName").get<std::string>(), d.at("password").get<std::string>(),
                     d.value("displayName", d.at("userName").get<std::string>())};
        if (a.userName.empty() || a.password.empty())
            throw std::runtime_error("devAccounts: empty user name or password");
        c.devAccounts.push_back(a);
    }
    if (c.goalsToWin < 1) throw std::runtime_error("match.goalsToWin must be at least 1");
    return c;
}

}  // namespace srv
