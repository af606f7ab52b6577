#pragma once
// SQLite storage of accounts, matches and reward records (WAL journal, parameterised
// statements only). Used from the server's one thread: a statement that meets a lock waits
// only a few milliseconds and then fails, so that a busy database never stalls the loop;
// callers keep what must be written and try again (Backend::persist). It keeps the boards'
// trophy counts in memory beside the accounts, so that a rank costs the same however many
// accounts there are.
#include "server/Account.h"
#include "server/Json.h"
#include "server/TrophyCounts.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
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

// One line of a trophy board. Accounts with as many trophies share a rank: one more than the
// number of accounts with more trophies.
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
    // Opens (or makes) the database and brings its schema up to SCHEMA_VERSION in one
    // transaction, so that a set-up or an upgrade cut short (a kill, a crash, a power loss)
    // leaves the database as it was before it began, for the next start to do again. A new
    // file and its companions are readable by their owner only. Throws when the database
    // cannot be opened or set up, or was written by a newer backend.
    explicit Storage(const std::filesystem::path& file);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // A write refused for a while: another program holds the database's lock. Nothing was
    // written; the same write may be made again a little later.
    class Busy : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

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

    // The first `count` accounts of a board, most trophies first (ties listed by user id).
    std::vector<BoardRow> board(const BoardScope& scope, int count);
    // The row of one account on a board, with its rank; nothing when it is not on it.
    std::optional<BoardRow> boardEntry(const BoardScope& scope, const std::string& userId);

    // Copies the journal (the write-ahead log) into the database file from a thread of its
    // own, every `every`, instead of at a commit on the server's thread: the copy ends with
    // a flush to disk, which may take long on a busy disk. The journal is kept within
    // `journalLimitBytes`: a write that finds it holding more copies the rest itself, on
    // the server's thread, and starts it again from its beginning, so that the journal
    // passes the limit by one write at most however fast the writes come. Stops with the
    // storage.
    void startCheckpointer(std::chrono::milliseconds every, int64_t journalLimitBytes = DEFAULT_JOURNAL_LIMIT);

    static constexpr int64_t DEFAULT_JOURNAL_LIMIT = 64LL << 20;

    // The schema this backend reads and writes, recorded in the database's user_version.
    // 0 is a database that records none: a new file, or one written before versions were
    // recorded (the first version, without the boards' columns, the current one, or an
    // upgrade between the two cut short).
    static constexpr int SCHEMA_VERSION = 1;

    // Called with the number of each statement of the set-up (from 0, in the order they
    // run) before it runs; it may throw, as a failed statement does, or end the process, as
    // a kill does. Tests stop a set-up there; empty otherwise.
    using SetUpFault = std::function<void(int statement)>;
    static void setSetUpFaultForTests(SetUpFault fault);

    // How long a statement waits for a lock held by another connection.
    static constexpr int BUSY_WAIT_MS = 20;

private:
    class Statement;
    friend class Transaction;
    // Before a write outside a transaction (or at its start): see startCheckpointer.
    void keepJournalWithinLimit();
    void begin();
    void commit();
    void rollback();
    void exec(const char* sql);
    // The set-up: `setUpSchema` upgrades, in one transaction, from the version the database
    // records; each of its statements goes through `setUpExec`.
    void setUpSchema();
    void upgradeUnrecorded();
    void setUpExec(const std::string& sql);
    int userVersion();
    bool hasColumn(const char* table, const char* column);
    std::optional<std::string> lookupUser(const char* sql, const std::string& key);
    // Board counts: `n` accounts of `country` with `trophies` join (or leave) the boards,
    // at once or, inside a transaction, when it commits.
    void countOnBoards(const std::string& country, int trophies, int n);
    void applyCount(const std::string& country, int trophies, int n);
    void loadBoardCounts();
    TrophyCounts* countsOf(const BoardScope& scope);

    struct CountChange {
        std::string country;
        int trophies;
        int n;
    };

    sqlite3* vDb = nullptr;
    std::filesystem::path vFile;
    bool vInTransaction = false;
    int vSetUpStatement = 0;                          // the number of the set-up's next statement
    int64_t vJournalLimit = 0;                        // bytes; 0 until the checkpointer runs
    int64_t vJournalPages = 0;                        // pages in the journal after the last commit
    static constexpr int64_t PAGE_BYTES = 4096 + 24;  // a page and its frame header in the journal
    TrophyCounts vWorld;
    std::unordered_map<std::string, TrophyCounts> vCountries;
    std::vector<CountChange> vPendingCounts;  // changes of the open transaction
    std::thread vCheckpointer;
    std::mutex vStopMutex;
    std::mutex vCopyMutex;  // held by whichever thread is copying the journal
    std::condition_variable vStopSignal;
    bool vStopping = false;
};

}  // namespace srv
