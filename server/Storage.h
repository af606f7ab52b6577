#pragma once
// SQLite storage of accounts, matches and reward records (WAL journal, parameterised
// statements only). Used from the server's one thread.
#include "server/Account.h"
#include "server/Json.h"

#include <filesystem>
#include <optional>
#include <string>

struct sqlite3;

namespace srv {

struct MatchRecord {
    std::string matchId;
    std::string player1;  // seat 1
    std::string player2;
    std::string state;  // "found", "created", "started", "finished", "aborted"
    int score1 = 0;
    int score2 = 0;
    std::string winner;  // user id, empty without a winner
    int64_t created = 0;
    int64_t finished = 0;
};

class Storage {
public:
    explicit Storage(const std::filesystem::path& file);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Matches left open by an earlier run end without a result; returns how many.
    int abortOpenMatches(int64_t nowMs);

    std::optional<Account> loadAccount(const std::string& userId);
    std::optional<std::string> userByDevice(const std::string& deviceId);
    std::optional<std::string> userBySocial(const std::string& socialId);
    std::optional<std::string> userByDev(const std::string& userName);
    void insertAccount(const Account& account);
    void saveAccount(const Account& account);

    void saveMatch(const MatchRecord& match);
    std::optional<MatchRecord> loadMatch(const std::string& matchId);
    void saveReward(const std::string& matchId, const std::string& userId, const Json& record);
    std::optional<Json> loadReward(const std::string& matchId, const std::string& userId);

    // A group of writes that land together or not at all.
    void begin();
    void commit();
    void rollback();

private:
    class Statement;
    void exec(const char* sql);
    std::optional<std::string> lookupUser(const char* sql, const std::string& key);

    sqlite3* vDb = nullptr;
};

}  // namespace srv
