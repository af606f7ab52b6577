/*
 * Fills the server's settings from the command line, the environment and settings.json, and prints
 * the help. One table describes each option: its names, its help, its kind and the function that
 * stores it. parse first splits the flags to find the data directory, since settings.json lies
 * there, then applies the file, the environment and the flags in that order, so a later source
 * overwrites an earlier one. The values go through apply, which checks the text by its kind before
 * storing it. Limits that are too small are raised at the end.
 */
#include "server/ServerSettings.h"

#include "server/Credentials.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace srv {
namespace {

using nlohmann::json;

// Chooses the check in apply. Text and Path need only be non-empty, Int is a whole number from 0
// to 100000000, Seconds is above 0 and at most a day (86400), Rate is above 0 and at most 1e9, and
// Flag is a word toBool knows.
enum class Kind { Text, Path, Int, Seconds, Rate, Flag };

// One setting and the ways to give it. Entries live in the table of options() and are pointed to
// while parse runs.
struct Option {
    const char* flag;  // without the leading dashes
    // The port's entry holds PORT, so its variable is BROBS_BACKEND_PORT.
    const char* env;   // after BROBS_BACKEND_
    // Null for the data directory alone: settings.json is found through it and so cannot name it.
    const char* key;   // member of settings.json, or null
    // Placeholder for the value in the help text; null for the on/off options, which may stand
    // without a value.
    const char* arg;
    const char* help;
    Kind kind;
    // Converts the text again and stores it without checks of its own, so it must be called
    // through apply, after the value has passed.
    std::function<void(ServerSettings&, const std::string&)> set;
};

// Accepts these lower-case words only. On any other text it returns false and leaves out as it
// was, so a setting is not changed by a bad value.
bool toBool(const std::string& v, bool& out) {
    if (v == "1" || v == "true" || v == "yes" || v == "on") return out = true, true;
    if (v == "0" || v == "false" || v == "no" || v == "off") return out = false, true;
    return false;
}

// Parses and range-checks one value; returns an error text or "".
std::string apply(const Option& o, ServerSettings& s, const std::string& value) {
    switch (o.kind) {
        case Kind::Int: {
            char* end = nullptr;
            long v = std::strtol(value.c_str(), &end, 10);
            // The end pointer must reach the end of the text, so 80x is refused at the x. An empty
            // text needs its own test, as its end is reached at once. A number too large for long
            // comes back as the largest long and fails the upper bound.
            if (value.empty() || *end != '\0' || v < 0 || v > 100000000) return "bad number";
            break;
        }
        case Kind::Seconds:
        case Kind::Rate: {
            char* end = nullptr;
            double v = std::strtod(value.c_str(), &end);
            // strtod also reads inf and nan, which isfinite turns away. Zero is refused as well: a
            // timeout of 0 would expire at once, and a rate of 0 would never refill and is a
            // divisor in RateLimit.
            if (value.empty() || *end != '\0' || !std::isfinite(v) || v <= 0 ||
                v > (o.kind == Kind::Rate ? 1e9 : 86400)) {
                return o.kind == Kind::Rate ? "bad rate" : "bad number of seconds";
            }
            break;
        }
        case Kind::Flag: {
            // The parsed value is dropped here; this is only the check, and the option's own
            // function parses it again.
            bool b = false;
            if (!toBool(value, b)) return "expected true or false";
            break;
        }
        case Kind::Text:
        case Kind::Path:
            if (value.empty()) return "empty value";
            break;
    }
    // Reached only when the check passed, so a refused value leaves the setting as it was.
    o.set(s, value);
    return "";
}

// Built once on the first call and never changed, so pointers to its entries stay valid. A new
// option needs only an entry here to be read from the flags, the environment and, with a key,
// settings.json, and to appear in the help, which follows the order of the table.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"data-dir", "DATA_DIR", nullptr, "DIR",
         "data directory: database, secrets, certificates, settings.json\n"
         "(default $XDG_DATA_HOME/brobs-backend, else ~/.local/share/brobs-backend)",
         Kind::Path, [](ServerSettings& s, const std::string& v) { s.dataDir = v; }},
        {"host", "HOST", "host", "ADDR", "address to listen on (default 127.0.0.1)", Kind::Text,
         [](ServerSettings& s, const std::string& v) { s.host = v; }},
        {"port", "PORT", "port", "N", "port to listen on; 0 picks a free port and prints it (default 8443)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.port = std::atoi(v.c_str()); }},
        {"dev", "DEV", "dev", nullptr,
         "developer mode: enables the developer accounts of the configuration file, their\n"
         "test gifts, and the local social provider, which hands out sign-in tokens to\n"
         "requests from this machine only (GET /social/token?user=ID&name=NAME), for\n"
         "names not yet linked to an account",
         Kind::Flag, [](ServerSettings& s, const std::string& v) { toBool(v, s.dev); }},
        {"config", "CONFIG", "config", "FILE",
         "server configuration file: match rules, level and price tables, rewards,\n"
         "matchmaking, developer accounts (default <data dir>/server-config.json,\n"
         "written with the built-in values on first start)",
         Kind::Path, [](ServerSettings& s, const std::string& v) { s.configFile = v; }},
        {"matchmaking-timeout", "MATCHMAKING_TIMEOUT", "matchmakingTimeout", "SEC",
         "seconds a search may wait before MatchNotFound (default 30)", Kind::Seconds,
         [](ServerSettings& s, const std::string& v) { s.matchmakingTimeoutSec = std::atof(v.c_str()); }},
        {"leaver-timeout", "LEAVER_TIMEOUT", "leaverTimeout", "SEC",
         "seconds an opponent may stay silent before a leaver check ends the match (default 75)", Kind::Seconds,
         [](ServerSettings& s, const std::string& v) { s.leaverTimeoutSec = std::atof(v.c_str()); }},
        {"create-timeout", "CREATE_TIMEOUT", "createTimeout", "SEC",
         "seconds seat 1 has to create a found match (default 15)", Kind::Seconds,
         [](ServerSettings& s, const std::string& v) { s.createTimeoutSec = std::atof(v.c_str()); }},
        {"handshake-timeout", "HANDSHAKE_TIMEOUT", "handshakeTimeout", "SEC",
         "seconds a new connection has, from its first byte, to finish TLS and the upgrade\n"
         "and to answer the challenge (default 10)",
         Kind::Seconds, [](ServerSettings& s, const std::string& v) { s.handshakeTimeoutSec = std::atof(v.c_str()); }},
        {"signin-timeout", "SIGNIN_TIMEOUT", "signInTimeout", "SEC",
         "seconds a new connection has to sign a player in (default 120)", Kind::Seconds,
         [](ServerSettings& s, const std::string& v) { s.signInTimeoutSec = std::atof(v.c_str()); }},
        {"write-timeout", "WRITE_TIMEOUT", "writeTimeout", "SEC",
         "seconds a message (other than quick chat) may wait to be written to a client\n"
         "before that client is dropped, however the messages before it trickled out\n"
         "(default 10)",
         Kind::Seconds, [](ServerSettings& s, const std::string& v) { s.writeTimeoutSec = std::atof(v.c_str()); }},
        {"drop-grace", "DROP_GRACE", "dropGrace", "SEC",
         "seconds after a player drops out of a match before the match is judged; when both\n"
         "players drop within it the match ends without a winner (default 2)",
         Kind::Seconds, [](ServerSettings& s, const std::string& v) { s.dropGraceSec = std::atof(v.c_str()); }},
        {"max-connections", "MAX_CONNECTIONS", "maxConnections", "N",
         "connections served at once; more are closed as they come (default 4096). It is\n"
         "lowered to what the process's limit of open files allows, less a reserve for\n"
         "the database and the rest; the log says so at the start",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.maxConnections = std::strtoul(v.c_str(), nullptr, 10); }},
        {"connections-per-address", "CONNECTIONS_PER_ADDRESS", "connectionsPerAddress", "N",
         "connections one network address may hold at once; more are closed as they come\n"
         "(default 64)",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) {
             // The text has passed the Int check, so the conversion cannot fail or overflow. A 0
             // gets through here and is raised to 1 at the end of parse.
             s.connectionsPerAddress = std::strtoul(v.c_str(), nullptr, 10);
         }},
        {"unsigned-per-address", "UNSIGNED_PER_ADDRESS", "unsignedPerAddress", "N",
         "connections of one network address that have not signed a player in yet\n"
         "(handshakes included); more are closed as they come (default 16)",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.unsignedPerAddress = std::strtoul(v.c_str(), nullptr, 10); }},
        {"exempt-loopback", "EXEMPT_LOOPBACK", "exemptLoopback", nullptr,
         "connections from this machine (loopback addresses) are not held to the two\n"
         "per-address caps above nor to the allowance of --address-kb-rate; for tests and\n"
         "load runs that start many clients here (default off)",
         Kind::Flag, [](ServerSettings& s, const std::string& v) { toBool(v, s.exemptLoopback); }},
        {"send-queue", "SEND_QUEUE", "sendQueueBytes", "BYTES",
         "bytes of messages that may wait for a client that does not read; a client further\n"
         "behind is dropped (default 1048576)",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.maxQueuedBytes = std::strtoul(v.c_str(), nullptr, 10); }},
        {"accounts-per-connection", "ACCOUNTS_PER_CONNECTION", "accountsPerConnection", "N",
         "new accounts (guest or social) one connection may make (default 3)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.accountsPerConnection = std::atoi(v.c_str()); }},
        {"accounts-per-address", "ACCOUNTS_PER_ADDRESS", "accountsPerAddress", "N",
         "new accounts one network address may make per hour, spread over the hour\n"
         "(default 60)",
         Kind::Int, [](ServerSettings& s, const std::string& v) { s.accountsPerAddress = std::atoi(v.c_str()); }},
        {"max-frame", "MAX_FRAME", "maxFrameBytes", "BYTES",
         "largest WebSocket message of a connection that has signed a player in; a larger\n"
         "one ends the connection. The game's largest is about 0.5 KB (default 4096, at\n"
         "least 1024)",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.maxFrameBytes = std::strtoul(v.c_str(), nullptr, 10); }},
        {"unsigned-frame", "UNSIGNED_FRAME", "unsignedFrameBytes", "BYTES",
         "largest WebSocket message of a connection that has not signed a player in yet; a\n"
         "larger one ends the connection (default 4096, at least 1024)",
         Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.unsignedFrameBytes = std::strtoul(v.c_str(), nullptr, 10); }},
        {"max-pending", "MAX_PENDING", "maxPendingRequests", "N",
         "requests a connection may have unanswered before the server stops reading it (default 32)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.maxPendingRequests = std::strtoul(v.c_str(), nullptr, 10); }},
        {"chat-per-second", "CHAT_PER_SECOND", "chatPerSecond", "N",
         "quick-chat messages a player may send per second, after a burst of 4; the rest\n"
         "are refused (default 2)",
         Kind::Rate, [](ServerSettings& s, const std::string& v) { s.chatPerSecond = std::atof(v.c_str()); }},
        {"request-rate", "REQUEST_RATE", "requestRate", "N",
         "requests a player may send per second, after a burst (--request-burst); a request\n"
         "counts once for each KB of its text begun. The rest are answered with the error\n"
         "{\"request\": \"TOO_FAST\"} and not handled, and the connection is not read until\n"
         "the allowance has refilled (default 20)",
         Kind::Rate, [](ServerSettings& s, const std::string& v) { s.requestsPerSecond = std::atof(v.c_str()); }},
        {"request-burst", "REQUEST_BURST", "requestBurst", "N",
         "requests a player may send at once before the rate above holds (default 100)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.requestBurst = std::atoi(v.c_str()); }},
        {"unsigned-rate", "UNSIGNED_RATE", "unsignedRequestRate", "N",
         "requests a connection that has not signed a player in may send per second, after a\n"
         "burst (--unsigned-burst), counted as above (default 1)",
         Kind::Rate,
         [](ServerSettings& s, const std::string& v) { s.unsignedRequestsPerSecond = std::atof(v.c_str()); }},
        {"unsigned-burst", "UNSIGNED_BURST", "unsignedRequestBurst", "N",
         "requests a connection that has not signed a player in may send at once (default 8)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.unsignedRequestBurst = std::atoi(v.c_str()); }},
        {"address-kb-rate", "ADDRESS_KB_RATE", "addressKbRate", "N",
         "KB per second that the connections of one address (one IPv6 /64) may send\n"
         "together, whatever players they sign in, after a burst of four seconds' worth.\n"
         "Every message counts once for each KB of its text begun (a message of 1 KB or\n"
         "less once). Past it the address's messages are refused as too fast and its\n"
         "connections are read one after the other as it refills (default 128)",
         Kind::Rate, [](ServerSettings& s, const std::string& v) { s.addressKbPerSecond = std::atof(v.c_str()); }},
        {"write-cost", "WRITE_COST", "writeCost", "N",
         "how many requests a request that writes to the database counts as (default 4)", Kind::Int,
         [](ServerSettings& s, const std::string& v) { s.writeCost = std::atoi(v.c_str()); }},
        {"journal-limit", "JOURNAL_LIMIT", "journalLimitMB", "MB",
         "size of the database's write-ahead log (backend.db-wal) past which the next write\n"
         "copies what is left of it into the database and starts it again from its\n"
         "beginning, however steadily writes come; the file is cut back to this size then\n"
         "(default 64)",
         Kind::Int, [](ServerSettings& s, const std::string& v) { s.journalLimitMb = std::atoi(v.c_str()); }},
        {"quiet", "QUIET", "quiet", nullptr, "log only errors", Kind::Flag,
         [](ServerSettings& s, const std::string& v) { toBool(v, s.quiet); }},
    };
    return table;
}

// Used when neither the flag nor the variable names a directory. A variable that is set but empty
// counts as not set. With HOME=/home/ann and no XDG_DATA_HOME it gives
// /home/ann/.local/share/brobs-backend; with neither, a directory relative to the working
// directory.
std::filesystem::path defaultDataDir(const ServerSettings::EnvLookup& env) {
    if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) return std::filesystem::path(*xdg) / "brobs-backend";
    if (auto home = env("HOME"); home && !home->empty()) {
        return std::filesystem::path(*home) / ".local/share/brobs-backend";
    }
    return "brobs-backend-data";
}

}  // namespace

// Wraps getenv as a lookup function, so parse can be given another source of variables. An unset
// variable gives nullopt and an empty one an empty string, a difference parse relies on. The value
// is copied, as the pointer from getenv may not stay valid when the environment changes.
ServerSettings::EnvLookup ServerSettings::processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

// Worked out on each call instead of being stored, so the default follows whatever data directory
// parse settled on.
std::filesystem::path ServerSettings::effectiveConfigFile() const {
    return configFile.empty() ? dataDir / "server-config.json" : configFile;
}

// Stops at the first error and reports it with its source. Values applied before the error stay in
// the object, so the settings are to be used only when the result is ok. The environment comes in
// as a function, and the arguments are expected without the program's name, since the first one is
// already read as a flag.
ServerSettings::Parsed ServerSettings::parse(const std::vector<std::string>& args, const EnvLookup& env) {
    Parsed result;
    // Flags are split first so that the data directory (where settings.json lives) is known.
    std::vector<std::pair<const Option*, std::string>> flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help ends the parsing at once: later arguments, the environment and settings.json are
        // not looked at, so it works even when the file is damaged.
        if (a == "--help" || a == "-h") {
            result.help = true;
            result.ok = true;
            return result;
        }
        // Options start with two dashes; a bare word or a single dash, apart from -h, is an error.
        if (a.rfind("--", 0) != 0) {
            result.error = "unexpected argument: " + a;
            return result;
        }
        std::string name = a.substr(2);
        std::optional<std::string> value;
        // Cuts at the first equals sign: --port=9000 gives the name port and the value 9000, and a
        // value may hold further equals signs. With --host= the value is empty but present, so the
        // next argument is not taken for it, and apply refuses it later.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Option* opt = nullptr;
        for (const Option& o : options()) {
            if (name == o.flag) opt = &o;
        }
        if (!opt) {
            result.error = "unknown flag: --" + name;
            return result;
        }
        if (!value) {
            // An on/off option never takes the next argument: --dev alone means true, and turning
            // it off needs --dev=false. With --dev false, the word false would be an unexpected
            // argument.
            if (opt->kind == Kind::Flag) {
                value = "true";
            } else if (i + 1 < args.size()) {
                // Moves the loop's index on so that the value is not read as a flag itself. It is
                // taken even when it begins with dashes.
                value = args[++i];
            } else {
                result.error = "--" + name + " needs a value";
                return result;
            }
        }
        // Kept in the order given and applied last, so of a repeated flag the last one wins.
        flags.emplace_back(opt, *value);
    }

    // The data directory is settled ahead of the other options, with the same precedence: the
    // default, then the variable, then the flag. settings.json cannot take part, as its place
    // depends on the result.
    dataDir = defaultDataDir(env);
    if (auto v = env("BROBS_BACKEND_DATA_DIR"); v && !v->empty()) dataDir = *v;
    for (auto& [opt, value] : flags) {
        // Taken unchecked for now; the flag passes through apply with the others below, where an
        // empty value is refused.
        if (opt->kind == Kind::Path && std::string(opt->flag) == "data-dir") dataDir = value;
    }

    std::filesystem::path settingsFile = dataDir / "settings.json";
    // The file is optional: without it the defaults stand until the environment and the flags are
    // applied.
    if (std::filesystem::exists(settingsFile)) {
        // The last argument turns exceptions off: broken JSON gives a discarded value, which is no
        // object, so bad syntax and a wrong top-level type end in the same error.
        json j = json::parse(Credentials::readFile(settingsFile), nullptr, false);
        if (!j.is_object()) {
            result.error = "settings file is not a JSON object: " + settingsFile.string();
            return result;
        }
        // Goes through the table and not through the file, so a member no option knows is passed
        // over without an error.
        for (const Option& o : options()) {
            if (!o.key || !j.contains(o.key)) continue;
            const json& v = j[o.key];
            // Brings each JSON type to the text form the flags use, so one check serves them all:
            // the number 9000, the string "9000" and the flag --port 9000 all reach apply as 9000.
            // A string is taken without its quotes, which dump would add.
            std::string text = v.is_string() ? v.get<std::string>() : v.dump();
            if (std::string err = apply(o, *this, text); !err.empty()) {
                result.error = settingsFile.string() + ": " + o.key + ": " + err;
                return result;
            }
        }
    }
    for (const Option& o : options()) {
        // Already settled above, where an empty variable counts as not set. Other variables that
        // are set but empty do reach apply and are refused.
        if (std::string(o.flag) == "data-dir") continue;
        if (auto v = env(std::string("BROBS_BACKEND_") + o.env)) {
            if (std::string err = apply(o, *this, *v); !err.empty()) {
                result.error = std::string("BROBS_BACKEND_") + o.env + ": " + err;
                return result;
            }
        }
    }
    // Last and therefore strongest: with port 9000 in settings.json, 9001 in the environment and
    // --port 9002, the server gets 9002.
    for (auto& [opt, value] : flags) {
        if (std::string err = apply(*opt, *this, value); !err.empty()) {
            result.error = std::string("--") + opt->flag + ": " + err;
            return result;
        }
    }
    // The Int check lets through numbers up to 100000000, so the port needs its own bound, tested
    // once the sources have been merged. 0 passes and asks for a free port.
    if (port > 65535) {
        result.error = "--port: out of range";
        return result;
    }
    // Too small a value is raised, not refused. This must come before the clamp below, which needs
    // an upper bound no lower than 1024: a maxFrameBytes of 500 makes both limits 1024, and one of
    // 2000 lowers an unsigned limit of 4096 to 2000.
    if (maxFrameBytes < 1024) maxFrameBytes = 1024;
    // The challenge's answer (up to 1 KB) must fit.
    unsignedFrameBytes = std::clamp<std::size_t>(unsignedFrameBytes, 1024, maxFrameBytes);
    // From here on a 0, which the Int check accepts, becomes the smallest workable value. A cap of
    // 0 on requests or connections would leave no room for a single one.
    if (maxPendingRequests < 1) maxPendingRequests = 1;
    if (maxConnections < 1) maxConnections = 1;
    if (connectionsPerAddress < 1) connectionsPerAddress = 1;
    if (unsignedPerAddress < 1) unsignedPerAddress = 1;
    // At least 65536 bytes, so that a client slow for a moment is not dropped over a few waiting
    // messages.
    if (maxQueuedBytes < 64 * 1024) maxQueuedBytes = 64 * 1024;
    // A request is let through only when its allowance holds a whole token, so a burst below 1
    // could never admit one.
    if (requestBurst < 1) requestBurst = 1;
    if (unsignedRequestBurst < 1) unsignedRequestBurst = 1;
    // At 0, a request that writes to the database would cost nothing and escape the allowance.
    if (writeCost < 1) writeCost = 1;
    if (journalLimitMb < 1) journalLimitMb = 1;
    result.ok = true;
    return result;
}

// Built from the same table parse reads, so the names, variables and members shown are the ones
// accepted. Only the introduction is written by hand.
std::string ServerSettings::helpText() {
    std::ostringstream out;
    out << "Usage: brobs-backend [flags]\n\n"
           "The local backend of brobs: accounts, squads, shop, leaderboards, matchmaking and\n"
           "the match relay over a WebSocket over TLS at wss://HOST:PORT/ws/<API key>.\n\n"
           "One backend runs on a data directory at a time: it holds the lock file\n"
           "backend.lock there for as long as it runs.\n\n"
           "On its first start it writes into the data directory the app secret (app-secret,\n"
           "readable by the owner only), the API key (api-key), a CA certificate (ca.pem) and\n"
           "a server certificate for 127.0.0.1 and localhost, and prints what the game's\n"
           "settings must point at.\n\n"
           "Each setting is taken, in rising order of precedence, from the built-in default,\n"
           "the data directory's settings.json (member in brackets), the environment variable\n"
           "BROBS_BACKEND_<NAME>, and the flag.\n\nFlags:\n"
           "  --help, --version\n      print this text, or the version, and quit\n";
    for (const Option& o : options()) {
        // Gives "  --port N" for an option with a value and "  --dev" for one without.
        std::string head = std::string("  --") + o.flag + (o.arg ? std::string(" ") + o.arg : "");
        out << head << "\n";
        std::string help = o.help;
        // The help texts hold their own line breaks; splitting there lets each line be indented by
        // six spaces under its flag.
        std::istringstream lines(help);
        std::string line;
        while (std::getline(lines, line)) out << "      " << line << "\n";
        out << "      [env BROBS_BACKEND_" << o.env;
        // Left out for the data directory, which settings.json cannot set.
        if (o.key) out << ", settings.json \"" << o.key << "\"";
        out << "]\n";
    }
    out << "  --help\n      this text\n";
    return out.str();
}

}  // namespace srv
