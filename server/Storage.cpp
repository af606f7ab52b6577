#include "server/Storage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace srv {

// One prepared statement; values are bound by position, never spliced into the SQL text.
class Storage::Statement {
public:
    Statement(sqlite3* db, const char* sql) : vDb(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &vStmt, nullptr) != SQLITE_OK) fail("prepare");
    }
    ~Statement() { sqlite3_finalize(vStmt); }
    Statement& bind(const std::string& v) {
        if (sqlite3_bind_text(vStmt, ++vIndex, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail("bind");
        return *this;
    }
    Statement& bindOrNull(const std::string& v) {
        if (v.empty()) {
            sqlite3_bind_null(vStmt, ++vIndex);
            return *this;
        }
        return bind(v);
    }
    Statement& bind(int64_t v) {
        if (sqlite3_bind_int64(vStmt, ++vIndex, v) != SQLITE_OK) fail("bind");
        return *this;
    }
    bool step() {
        int rc = sqlite3_step(vStmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw Busy(std::string("database busy: ") + sqlite3_errmsg(vDb));
        fail("step");
        return false;
    }
    std::string text(int col) {
        const unsigned char* t = sqlite3_column_text(vStmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(vStmt, col)))
                 : "";
    }
    int64_t integer(int col) { return sqlite3_column_int64(vStmt, col); }

private:
    [[noreturn]] void fail(const char* what) {
        throw std::runtime_error(std::string("database ") + what + ": " + sqlite3_errmsg(vDb));
    }
    sqlite3* vDb;
    sqlite3_stmt* vStmt = nullptr;
    int vIndex = 0;
};

namespace {

// The database file and the journal files SQLite keeps beside it (which take the main
// file's permissions when SQLite makes them) are for the server's user alone.
void makePrivate(const std::filesystem::path& file) {
    if (file.empty() || file.string().front() == ':') return;  // in-memory database
    if (!std::filesystem::exists(file)) {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path p = file;
        p += suffix;
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(p.c_str(), 0600);
    }
}

BoardRow readRow(auto& s) {
    BoardRow r;
    r.userId = s.text(0);
    r.displayName = s.text(1);
    r.country = s.text(2);
    r.trophies = static_cast<int>(s.integer(3));
    r.level = static_cast<int>(s.integer(4));
    return r;
}

Storage::SetUpFault& setUpFault() {
    static Storage::SetUpFault fault;
    return fault;
}

}  // namespace

void Storage::setSetUpFaultForTests(SetUpFault fault) { setUpFault() = std::move(fault); }

Storage::Storage(const std::filesystem::path& file) : vFile(file) {
    makePrivate(file);
    if (sqlite3_open_v2(file.c_str(), &vDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg = vDb ? sqlite3_errmsg(vDb) : "out of memory";
        sqlite3_close(vDb);
        throw std::runtime_error("cannot open database " + file.string() + ": " + msg);
    }
    try {
        sqlite3_busy_timeout(vDb, BUSY_WAIT_MS);
        setUpExec("PRAGMA journal_mode=WAL");
        setUpExec("PRAGMA synchronous=NORMAL");
        setUpExec("PRAGMA foreign_keys=ON");
        setUpSchema();
        exec(("PRAGMA journal_size_limit=" + std::to_string(DEFAULT_JOURNAL_LIMIT)).c_str());
        loadBoardCounts();
    } catch (...) {
        // Closing the connection rolls back a set-up left open: the database stays as it
        // was before the set-up began, and nothing of it stays open in this process.
        sqlite3_close(vDb);
        vDb = nullptr;
        throw;
    }
    makePrivate(file);
}

void Storage::setUpSchema() {
    auto refuse = [this](int version) {
        return std::runtime_error("database " + vFile.string() + " records schema version " + std::to_string(version) +
                                  ", which this backend does not know (it knows up to " +
                                  std::to_string(SCHEMA_VERSION) + "): it was written by a newer brobs-backend");
    };
    int version = userVersion();
    if (version == SCHEMA_VERSION) return;  // nothing to write, no lock taken
    if (version < 0 || version > SCHEMA_VERSION) throw refuse(version);
    // Everything from here to the commit lands whole or not at all: the version is recorded
    // in the same transaction as the schema it names.
    setUpExec("BEGIN IMMEDIATE");
    version = userVersion();  // again, under the write lock
    if (version < 0 || version > SCHEMA_VERSION) throw refuse(version);
    if (version == 0) upgradeUnrecorded();
    // Later versions add their upgrade here, each from the version the one before leaves.
    setUpExec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
    setUpExec("COMMIT");
}

void Storage::upgradeUnrecorded() {
    setUpExec(
        "CREATE TABLE IF NOT EXISTS accounts("
        " user_id TEXT PRIMARY KEY, device_id TEXT UNIQUE, social_id TEXT UNIQUE, dev_user TEXT UNIQUE,"
        " data TEXT NOT NULL, display_name TEXT NOT NULL DEFAULT '', country TEXT NOT NULL DEFAULT '',"
        " level INTEGER NOT NULL DEFAULT 1, trophies INTEGER NOT NULL DEFAULT 0)");
    // The columns the boards sort and filter by, copied from the account's data at every
    // save. A database of the first version has none of them; one whose upgrade to them was
    // cut short before versions were recorded has some, or all of them unfilled. The missing
    // ones are added and all of them are filled from the accounts' data, which every version
    // keeps whole.
    struct Column {
        const char* name;
        const char* definition;
    };
    for (const Column& c :
         {Column{"display_name", "TEXT NOT NULL DEFAULT ''"}, Column{"country", "TEXT NOT NULL DEFAULT ''"},
          Column{"level", "INTEGER NOT NULL DEFAULT 1"}, Column{"trophies", "INTEGER NOT NULL DEFAULT 0"}}) {
        if (!hasColumn("accounts", c.name))
            setUpExec(std::string("ALTER TABLE accounts ADD COLUMN ") + c.name + " " + c.definition);
    }
    setUpExec(
        "UPDATE accounts SET display_name = coalesce(json_extract(data, '$.displayName'), ''),"
        " country = coalesce(json_extract(data, '$.country'), ''),"
        " level = coalesce(json_extract(data, '$.level'), 1),"
        " trophies = coalesce(json_extract(data, '$.trophies'), 0)");
    setUpExec("CREATE INDEX IF NOT EXISTS accounts_by_trophies ON accounts(trophies DESC, user_id)");
    setUpExec("CREATE INDEX IF NOT EXISTS accounts_by_country ON accounts(country, trophies DESC, user_id)");
    // The friends board reads only the accounts with a social identity, however few.
    setUpExec(
        "CREATE INDEX IF NOT EXISTS social_by_trophies ON accounts(trophies DESC, user_id)"
        " WHERE social_id IS NOT NULL");
    setUpExec(
        "CREATE TABLE IF NOT EXISTS matches("
        " match_id TEXT PRIMARY KEY, player1 TEXT NOT NULL, player2 TEXT NOT NULL, state TEXT NOT NULL,"
        " score1 INTEGER NOT NULL, score2 INTEGER NOT NULL, winner TEXT, created INTEGER NOT NULL,"
        " finished INTEGER NOT NULL)");
    setUpExec(
        "CREATE TABLE IF NOT EXISTS rewards("
        " match_id TEXT NOT NULL, user_id TEXT NOT NULL, record TEXT NOT NULL, PRIMARY KEY(match_id, user_id))");
}

void Storage::setUpExec(const std::string& sql) {
    if (const SetUpFault& fault = setUpFault()) fault(vSetUpStatement);
    ++vSetUpStatement;
    exec(sql.c_str());
}

int Storage::userVersion() {
    Statement s(vDb, "PRAGMA user_version");
    s.step();
    return static_cast<int>(s.integer(0));
}

Storage::~Storage() {
    if (vCheckpointer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(vStopMutex);
            vStopping = true;
        }
        vStopSignal.notify_all();
        vCheckpointer.join();
    }
    sqlite3_close(vDb);
}

void Storage::startCheckpointer(std::chrono::milliseconds every, int64_t journalLimitBytes) {
    if (vCheckpointer.joinable() || vFile.empty() || vFile.string().front() == ':') return;
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(vFile.c_str(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(own);
        return;  // commits keep checkpointing as SQLite does by default
    }
    // A connection learns that the database keeps a write-ahead log when it first reads
    // it; until then a checkpoint on it does nothing at all.
    sqlite3_exec(own, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // The log file is cut back to the limit whenever the log starts again from its
    // beginning.
    std::string limit = "PRAGMA journal_size_limit=" + std::to_string(std::max<int64_t>(0, journalLimitBytes));
    exec(limit.c_str());
    exec("PRAGMA wal_autocheckpoint=0");
    vJournalLimit = journalLimitBytes;
    // Each commit reports how many pages the log holds (the hook replaces SQLite's own
    // automatic checkpoint, which is off).
    sqlite3_wal_hook(
        vDb,
        [](void* self, sqlite3*, const char*, int pages) {
            static_cast<Storage*>(self)->vJournalPages = pages;
            return SQLITE_OK;
        },
        this);
    vCheckpointer = std::thread([this, own, every] {
        std::unique_lock<std::mutex> lock(vStopMutex);
        while (!vStopSignal.wait_for(lock, every, [this] { return vStopping; })) {
            lock.unlock();
            {
                // A passive checkpoint copies what it can without waiting for the writer.
                std::lock_guard<std::mutex> copying(vCopyMutex);
                sqlite3_wal_checkpoint_v2(own, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
            lock.lock();
        }
        sqlite3_close(own);
    });
}

void Storage::keepJournalWithinLimit() {
    if (vJournalLimit <= 0 || vJournalPages * PAGE_BYTES <= vJournalLimit) return;
    // The log starts again from its beginning only when a write finds it copied whole,
    // which the checkpointer's copies never achieve while writes keep coming. This thread
    // is the only writer: the little that the checkpointer has not copied yet is copied
    // here, before this write, which then starts the log again. A copy of the checkpointer
    // under way is waited for (two copies cannot run at once).
    std::lock_guard<std::mutex> copying(vCopyMutex);
    sqlite3_wal_checkpoint_v2(vDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    vJournalPages = 0;
}

void Storage::exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(vDb, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) throw Busy("database busy: " + msg);
        throw std::runtime_error(std::string("database: ") + msg);
    }
}

bool Storage::hasColumn(const char* table, const char* column) {
    Statement s(vDb, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    s.bind(std::string(table)).bind(std::string(column));
    return s.step();
}

void Storage::begin() {
    keepJournalWithinLimit();
    exec("BEGIN IMMEDIATE");
    vInTransaction = true;
    vPendingCounts.clear();
}

void Storage::commit() {
    exec("COMMIT");
    vInTransaction = false;
    for (const CountChange& c : vPendingCounts) applyCount(c.country, c.trophies, c.n);
    vPendingCounts.clear();
}

void Storage::rollback() {
    vInTransaction = false;
    vPendingCounts.clear();
    exec("ROLLBACK");
}

void Storage::countOnBoards(const std::string& country, int trophies, int n) {
    if (vInTransaction) {
        vPendingCounts.push_back({country, trophies, n});
    } else {
        applyCount(country, trophies, n);
    }
}

void Storage::applyCount(const std::string& country, int trophies, int n) {
    vWorld.add(trophies, n);
    TrophyCounts& c = vCountries[country];
    c.add(trophies, n);
    if (c.total() == 0) vCountries.erase(country);
}

void Storage::loadBoardCounts() {
    Statement s(vDb, "SELECT country, trophies, count(*) FROM accounts GROUP BY country, trophies");
    while (s.step()) applyCount(s.text(0), static_cast<int>(s.integer(1)), static_cast<int>(s.integer(2)));
}

TrophyCounts* Storage::countsOf(const BoardScope& scope) {
    if (scope.socialOnly) return nullptr;
    if (scope.country.empty()) return &vWorld;
    auto it = vCountries.find(scope.country);
    return it == vCountries.end() ? nullptr : &it->second;
}

Storage::Transaction::Transaction(Storage& storage) : vStorage(storage) {
    vStorage.begin();
    vOpen = true;
}

Storage::Transaction::~Transaction() {
    if (!vOpen) return;
    try {
        vStorage.rollback();
    } catch (...) {
        // The transaction is gone with the failed statement that ended it.
    }
}

void Storage::Transaction::commit() {
    vStorage.commit();
    vOpen = false;
}

int Storage::abortOpenMatches(int64_t nowMs) {
    Statement s(vDb,
                "UPDATE matches SET state = 'aborted', finished = ? WHERE state IN ('found', 'created', 'started')");
    s.bind(nowMs).step();
    return sqlite3_changes(vDb);
}

std::optional<Account> Storage::loadAccount(const std::string& userId) {
    Statement s(vDb, "SELECT data, device_id, social_id, dev_user FROM accounts WHERE user_id = ?");
    s.bind(userId);
    if (!s.step()) return std::nullopt;
    Json data = Json::parse(s.text(0), nullptr, false);
    if (!data.is_object()) throw std::runtime_error("damaged account record " + userId);
    Account a = Account::fromStored(userId, data);
    a.deviceId = s.text(1);
    a.socialId = s.text(2);
    a.devUser = s.text(3);
    return a;
}

std::optional<std::string> Storage::lookupUser(const char* sql, const std::string& key) {
    Statement s(vDb, sql);
    s.bind(key);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

std::optional<std::string> Storage::userByDevice(const std::string& id) {
    return lookupUser("SELECT user_id FROM accounts WHERE device_id = ?", id);
}
std::optional<std::string> Storage::userBySocial(const std::string& id) {
    return lookupUser("SELECT user_id FROM accounts WHERE social_id = ?", id);
}
std::optional<std::string> Storage::userByDev(const std::string& name) {
    return lookupUser("SELECT user_id FROM accounts WHERE dev_user = ?", name);
}

void Storage::insertAccount(const Account& a) {
    if (!vInTransaction) keepJournalWithinLimit();
    Statement s(vDb,
                "INSERT INTO accounts(user_id, device_id, social_id, dev_user, data, display_name, country, level,"
                " trophies) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(a.userId)
        .bindOrNull(a.deviceId)
        .bindOrNull(a.socialId)
        .bindOrNull(a.devUser)
        .bind(a.toStored().dump())
        .bind(a.displayName)
        .bind(a.country)
        .bind(int64_t{a.level})
        .bind(int64_t{a.trophies})
        .step();
    countOnBoards(a.country, a.trophies, 1);
}

void Storage::saveAccount(const Account& a) {
    if (!vInTransaction) keepJournalWithinLimit();
    // The row as it stands: where the account is on the boards, and its identity.
    Statement before(vDb, "SELECT country, trophies, device_id, social_id, dev_user FROM accounts WHERE user_id = ?");
    before.bind(a.userId);
    if (!before.step()) return;  // no such account: nothing to update
    std::string wasCountry = before.text(0);
    int wasTrophies = static_cast<int>(before.integer(1));
    bool sameIdentity = before.text(2) == a.deviceId && before.text(3) == a.socialId && before.text(4) == a.devUser;
    bool sameStanding = wasCountry == a.country && wasTrophies == a.trophies;
    if (sameIdentity && sameStanding) {
        // Most writes change the account's data alone: the indexed columns stay out of the
        // statement, so that their indexes are not written again (a write costs the journal
        // a page or two instead of one per index).
        Statement s(vDb, "UPDATE accounts SET data = ?, display_name = ?, level = ? WHERE user_id = ?");
        s.bind(a.toStored().dump()).bind(a.displayName).bind(int64_t{a.level}).bind(a.userId).step();
        return;
    }
    Statement s(vDb,
                "UPDATE accounts SET device_id = ?, social_id = ?, dev_user = ?, data = ?, display_name = ?,"
                " country = ?, level = ?, trophies = ? WHERE user_id = ?");
    s.bindOrNull(a.deviceId)
        .bindOrNull(a.socialId)
        .bindOrNull(a.devUser)
        .bind(a.toStored().dump())
        .bind(a.displayName)
        .bind(a.country)
        .bind(int64_t{a.level})
        .bind(int64_t{a.trophies})
        .bind(a.userId)
        .step();
    if (!sameStanding) {
        countOnBoards(wasCountry, wasTrophies, -1);
        countOnBoards(a.country, a.trophies, 1);
    }
}

void Storage::saveMatch(const MatchRecord& m) {
    if (!vInTransaction) keepJournalWithinLimit();
    Statement s(vDb,
                "INSERT INTO matches(match_id, player1, player2, state, score1, score2, winner, created, finished)"
                " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(match_id) DO UPDATE SET state = excluded.state,"
                " score1 = excluded.score1, score2 = excluded.score2, winner = excluded.winner,"
                " finished = excluded.finished");
    s.bind(m.matchId)
        .bind(m.player1)
        .bind(m.player2)
        .bind(m.state)
        .bind(int64_t{m.score1})
        .bind(int64_t{m.score2})
        .bindOrNull(m.winner)
        .bind(m.created)
        .bind(m.finished)
        .step();
}

std::optional<MatchRecord> Storage::loadMatch(const std::string& matchId) {
    Statement s(
        vDb,
        "SELECT player1, player2, state, score1, score2, winner, created, finished FROM matches WHERE match_id = ?");
    s.bind(matchId);
    if (!s.step()) return std::nullopt;
    MatchRecord m;
    m.matchId = matchId;
    m.player1 = s.text(0);
    m.player2 = s.text(1);
    m.state = s.text(2);
    m.score1 = static_cast<int>(s.integer(3));
    m.score2 = static_cast<int>(s.integer(4));
    m.winner = s.text(5);
    m.created = s.integer(6);
    m.finished = s.integer(7);
    return m;
}

void Storage::saveReward(const std::string& matchId, const std::string& userId, const Json& record) {
    if (!vInTransaction) keepJournalWithinLimit();
    Statement s(vDb, "INSERT OR IGNORE INTO rewards(match_id, user_id, record) VALUES(?, ?, ?)");
    s.bind(matchId).bind(userId).bind(record.dump()).step();
}

std::optional<Json> Storage::loadReward(const std::string& matchId, const std::string& userId) {
    Statement s(vDb, "SELECT record FROM rewards WHERE match_id = ? AND user_id = ?");
    s.bind(matchId).bind(userId);
    if (!s.step()) return std::nullopt;
    Json j = Json::parse(s.text(0), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

std::vector<BoardRow> Storage::board(const BoardScope& scope, int count) {
    // The filter is a fixed clause chosen by the scope; the values are bound.
    const char* sql =
        scope.socialOnly
            ? "SELECT user_id, display_name, country, trophies, level FROM accounts WHERE social_id IS NOT NULL"
              " ORDER BY trophies DESC, user_id LIMIT ?"
        : scope.country.empty()
            ? "SELECT user_id, display_name, country, trophies, level FROM accounts"
              " ORDER BY trophies DESC, user_id LIMIT ?"
            : "SELECT user_id, display_name, country, trophies, level FROM accounts WHERE country = ?"
              " ORDER BY trophies DESC, user_id LIMIT ?";
    Statement s(vDb, sql);
    if (!scope.socialOnly && !scope.country.empty()) s.bind(scope.country);
    s.bind(int64_t{count});
    std::vector<BoardRow> rows;
    while (s.step()) {
        BoardRow row = readRow(s);
        // The list starts at the top: a row shares the rank of the row before it when it
        // holds as many trophies, and is otherwise ranked by its place.
        bool tie = !rows.empty() && rows.back().trophies == row.trophies;
        row.rank = tie ? rows.back().rank : static_cast<int64_t>(rows.size()) + 1;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<BoardRow> Storage::boardEntry(const BoardScope& scope, const std::string& userId) {
    Statement me(vDb,
                 "SELECT user_id, display_name, country, trophies, level, social_id IS NOT NULL FROM accounts"
                 " WHERE user_id = ?");
    me.bind(userId);
    if (!me.step()) return std::nullopt;
    BoardRow row = readRow(me);
    if (scope.socialOnly && me.integer(5) == 0) return std::nullopt;
    if (!scope.socialOnly && !scope.country.empty() && row.country != scope.country) return std::nullopt;
    if (TrophyCounts* counts = countsOf(scope)) {
        row.rank = counts->above(row.trophies) + 1;
        return row;
    }
    // The friends board, which keeps no counts: the accounts with a social identity and
    // more trophies, read from their own index.
    Statement s(vDb, "SELECT count(*) FROM accounts WHERE social_id IS NOT NULL AND trophies > ?");
    s.bind(int64_t{row.trophies});
    s.step();
    row.rank = s.integer(0) + 1;
    return row;
}

}  // namespace srv
