#pragma once
// SQLite storage of accounts, matches and reward records (WAL journal, parameterised
// statements only). Used from the server's one thread: a statement that meets a lock waits
// only a few milliseconds and then fails, so that a busy database never stalls the loop;
// callers keep what must be written and try again (Backend::persist).
#include "server/Account.h"
#include "server/Json.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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

// One line of a trophy board.
struct BoardRow {
    std::string userId;
    std::string displayName;
    std::string country;
    int trophies = 0;
    int level = 1;
    int64_t rank = 0;
};

// Which accounts a board ranks: all, one country, or those with a local social identity.
struct BoardScope {
    std::string country;  // empty: every country
    bool socialOnly = false;
};

class Storage {
public:
    // Opens (or makes) the database; a new file and its companions are readable by their
    // owner only.
    explicit Storage(const std::filesystem::path& file);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A group of writes that land together or not at all; rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(Storage& storage);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Storage& vStorage;
        bool vOpen = false;
    };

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

    // The first `count` accounts of a board, most trophies first (ties by user id).
    std::vector<BoardRow> board(const BoardScope& scope, int count);
    // The row of one account on a board, with its rank; nothing when it is not on it.
    std::optional<BoardRow> boardEntry(const BoardScope& scope, const std::string& userId);

    // Copies the journal into the database file from a thread of its own, every `every`,
    // instead of at a commit on the server's thread: the copy ends with a flush to disk,
    // which may take long on a busy disk. Stops with the storage.
    void startCheckpointer(std::chrono::milliseconds every);

    // How long a statement waits for a lock held by another connection.
    static constexpr int BUSY_WAIT_MS = 20;

private:
    class Statement;
    friend class Transaction;
    void begin();
    void commit();
    void rollback();
    void exec(const char* sql);
    bool hasColumn(const char* table, const char* column);
    std::optional<std::string> lookupUser(const char* sql, const std::string& key);

    sqlite3* vDb = nullptr;
    std::filesystem::path vFile;
    std::thread vCheckpointer;
    std::mutex vStopMutex;
    std::condition_variable vStopSignal;
    bool vStopping = false;
};

}  // namespace srv
