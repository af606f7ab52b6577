// The database's set-up and the upgrades of its schema: a set-up cut short at any statement,
// by a failure or by a kill, leaves a database that the next start opens and brings up to
// date with every account, match and reward intact; on a new file, on databases made the way
// earlier versions of the backend made them, and on one whose upgrade an earlier version
// left half done.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/Account.h"
#include "server/Storage.h"
#include "support/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using srv::Storage;

// Runs `sql` (statements separated by semicolons) on the database file `file`.
void runSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message << "\n" << sql;
}

int64_t queryInt(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    int64_t value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

srv::Account account(const std::string& id, const std::string& name, const std::string& country, int trophies,
                     int level) {
    srv::Account a;
    a.userId = id;
    a.displayName = name;
    a.deviceId = "UI_DEVICE_" + id;
    a.country = country;
    a.trophies = a.maxTrophies = trophies;
    a.level = level;
    a.gold = 1000 + trophies;
    return a;
}

const std::vector<srv::Account>& accounts() {
    static const std::vector<srv::Account> all = {account("u1", "Ana", "FR", 40, 3), account("u2", "Bo", "DE", 120, 5),
                                                  account("u3", "Cy", "FR", 75, 4)};
    return all;
}

// The tables of the first version, as it made them.
const char* FIRST_VERSION =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE IF NOT EXISTS accounts("
    " user_id TEXT PRIMARY KEY, device_id TEXT UNIQUE, social_id TEXT UNIQUE, dev_user TEXT UNIQUE,"
    " data TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS matches("
    " match_id TEXT PRIMARY KEY, player1 TEXT NOT NULL, player2 TEXT NOT NULL, state TEXT NOT NULL,"
    " score1 INTEGER NOT NULL, score2 INTEGER NOT NULL, winner TEXT, created INTEGER NOT NULL,"
    " finished INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS rewards("
    " match_id TEXT NOT NULL, user_id TEXT NOT NULL, record TEXT NOT NULL, PRIMARY KEY(match_id, user_id));";

const char* FILL_BOARD_COLUMNS =
    "UPDATE accounts SET display_name = coalesce(json_extract(data, '$.displayName'), ''),"
    " country = coalesce(json_extract(data, '$.country'), ''),"
    " level = coalesce(json_extract(data, '$.level'), 1),"
    " trophies = coalesce(json_extract(data, '$.trophies'), 0)";

// The upgrade to the boards' columns, statement by statement, as the versions that recorded
// no schema version ran it (each on its own, outside any transaction).
const std::vector<std::string>& boardColumns() {
    static const std::vector<std::string> statements = {
        "ALTER TABLE accounts ADD COLUMN display_name TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE accounts ADD COLUMN country TEXT NOT NULL DEFAULT ''",
        "ALTER TABLE accounts ADD COLUMN level INTEGER NOT NULL DEFAULT 1",
        "ALTER TABLE accounts ADD COLUMN trophies INTEGER NOT NULL DEFAULT 0",
        FILL_BOARD_COLUMNS,
        "CREATE INDEX IF NOT EXISTS accounts_by_trophies ON accounts(trophies DESC, user_id)",
        "CREATE INDEX IF NOT EXISTS accounts_by_country ON accounts(country, trophies DESC, user_id)",
        std::string("CREATE INDEX IF NOT EXISTS social_by_trophies ON accounts(trophies DESC, user_id)") +
            " WHERE social_id IS NOT NULL"};
    return statements;
}

// A database of the first version with three accounts, a finished match and its rewards,
// then the first `upgraded` statements of the upgrade to the boards' columns.
void firstVersion(const fs::path& file, std::size_t upgraded) {
    std::string sql = FIRST_VERSION;
    for (const srv::Account& a : accounts()) {
        sql += "INSERT INTO accounts(user_id, device_id, data) VALUES(" + quoted(a.userId) + ", " + quoted(a.deviceId) +
               ", " + quoted(a.toStored().dump()) + ");";
    }
    sql +=
        "INSERT INTO matches VALUES('m1', 'u1', 'u2', 'finished', 2, 1, 'u1', 1000, 2000);"
        "INSERT INTO rewards VALUES('m1', 'u1', '{\"gold\":50}');";
    for (std::size_t i = 0; i < upgraded; ++i) sql += boardColumns()[i] + ";";
    runSql(file, sql);
}

// The databases a start may find, and how each is made.
struct Fixture {
    const char* name;
    std::function<void(const fs::path&)> make;  // empty: no file
    bool hasAccounts;
};

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"a new file", {}, false},
        {"the first version", [](const fs::path& f) { firstVersion(f, 0); }, true},
        {"the first version with one board column added", [](const fs::path& f) { firstVersion(f, 1); }, true},
        {"the first version with the board columns added, not filled", [](const fs::path& f) { firstVersion(f, 4); },
         true},
        {"the boards' columns, no version recorded", [](const fs::path& f) { firstVersion(f, boardColumns().size()); },
         true},
    };
    return all;
}

// Everything the database held is there, the boards rank by the accounts' trophies, and the
// schema version is recorded.
void expectWhole(const fs::path& file, const Fixture& fixture) {
    {
        Storage db(file);
        if (fixture.hasAccounts) {
            for (const srv::Account& a : accounts()) {
                std::optional<srv::Account> loaded = db.loadAccount(a.userId);
                ASSERT_TRUE(loaded) << a.userId;
                EXPECT_EQ(loaded->displayName, a.displayName);
                EXPECT_EQ(loaded->trophies, a.trophies);
                EXPECT_EQ(loaded->gold, a.gold);
                EXPECT_EQ(db.userByDevice(a.deviceId), a.userId);
            }
            std::vector<srv::BoardRow> world = db.board({}, 10);
            ASSERT_EQ(world.size(), 3u);
            EXPECT_EQ(world[0].displayName, "Bo");
            EXPECT_EQ(world[0].trophies, 120);
            EXPECT_EQ(world[1].userId, "u3");
            EXPECT_EQ(world[1].level, 4);
            EXPECT_EQ(db.boardEntry({"FR", false}, "u1")->rank, 2);
            std::optional<srv::MatchRecord> match = db.loadMatch("m1");
            ASSERT_TRUE(match);
            EXPECT_EQ(match->winner, "u1");
            EXPECT_TRUE(db.loadReward("m1", "u1"));
        }
        // The database takes new accounts as usual.
        db.insertAccount(account("u9", "Di", "ES", 500, 9));
        EXPECT_EQ(db.board({}, 1).at(0).userId, "u9");
    }
    EXPECT_EQ(queryInt(file, "PRAGMA user_version"), Storage::SCHEMA_VERSION);
    EXPECT_EQ(queryInt(file, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'"), 1);
}

// How many statements the set-up of `fixture` runs.
int countStatements(const fs::path& dir, const Fixture& fixture) {
    fs::path file = dir / "count.db";
    fs::remove(file);
    if (fixture.make) fixture.make(file);
    int count = 0;
    Storage::setSetUpFaultForTests([&count](int) { ++count; });
    { Storage db(file); }
    Storage::setSetUpFaultForTests({});
    return count;
}

struct StorageSetUp : ::testing::Test {
    testsupport::TempFolder folder{"brobs-storage-test"};
    void TearDown() override { Storage::setSetUpFaultForTests({}); }
    // The database of `fixture` in a folder of its own: a copy of the one made first.
    fs::path databaseOf(const Fixture& fixture) {
        fs::path dir = folder.path() / std::to_string(++vMade);
        fs::create_directories(dir);
        fs::path file = dir / "backend.db";
        if (!fixture.make) return file;
        fs::path& made = vMadeOnce[fixture.name];
        if (made.empty()) {
            made = folder.path() / ("fixture-" + std::to_string(vMadeOnce.size()) + ".db");
            fixture.make(made);
        }
        fs::copy_file(made, file);
        return file;
    }
    int vMade = 0;
    std::map<std::string, fs::path> vMadeOnce;
};

TEST_F(StorageSetUp, ASetUpThatFailsAtAnyStatementIsDoneAgainWholeByTheNextStart) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        int statements = countStatements(folder.path(), fixture);
        ASSERT_GT(statements, 5);
        for (int cut = 0; cut < statements; ++cut) {
            SCOPED_TRACE("fails at statement " + std::to_string(cut));
            fs::path file = databaseOf(fixture);
            Storage::setSetUpFaultForTests([cut](int n) {
                if (n == cut) throw std::runtime_error("database: disk I/O error");
            });
            EXPECT_THROW(Storage{file}, std::runtime_error);
            Storage::setSetUpFaultForTests({});
            // Nothing of the cut set-up stays: no version is recorded, and nothing holds the
            // file (the next start writes to it).
            EXPECT_EQ(queryInt(file, "PRAGMA user_version"), 0);
            expectWhole(file, fixture);
        }
    }
}

TEST_F(StorageSetUp, ASetUpKilledAtAnyStatementIsDoneAgainWholeByTheNextStart) {
    for (const Fixture& fixture : fixtures()) {
        SCOPED_TRACE(fixture.name);
        int statements = countStatements(folder.path(), fixture);
        for (int cut = 0; cut < statements; ++cut) {
            SCOPED_TRACE("killed before statement " + std::to_string(cut));
            fs::path file = databaseOf(fixture);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The set-up runs in a process of its own, killed outright before the statement.
                Storage::setSetUpFaultForTests([cut](int n) {
                    if (n == cut) ::kill(::getpid(), SIGKILL);
                });
                try {
                    Storage db(file);
                } catch (...) {
                }
                std::_Exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            expectWhole(file, fixture);
        }
    }
}

TEST_F(StorageSetUp, AnUpToDateDatabaseIsOpenedWithoutWritingAndANewerOneIsRefused) {
    fs::path file = folder.path() / "backend.db";
    firstVersion(file, 0);
    { Storage db(file); }
    // A start on an up-to-date database writes nothing of the schema again.
    int statements = 0;
    Storage::setSetUpFaultForTests([&statements](int) { ++statements; });
    { Storage db(file); }
    Storage::setSetUpFaultForTests({});
    EXPECT_EQ(statements, 3);  // the connection's own settings
    // A database that a newer backend wrote is left as it is, with the reason.
    runSql(file, "PRAGMA user_version = " + std::to_string(Storage::SCHEMA_VERSION + 1));
    try {
        Storage db(file);
        ADD_FAILURE() << "a newer database was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("written by a newer brobs-backend"), std::string::npos) << e.what();
    }
    EXPECT_EQ(queryInt(file, "PRAGMA user_version"), Storage::SCHEMA_VERSION + 1);
    EXPECT_EQ(queryInt(file, "SELECT count(*) FROM accounts"), 3);
}

}  // namespace
