/*
 * Keeps named text values, each with the source that last wrote it, and converts them to boolean
 * or number only when they are read. A load checks the command line first but holds its flags
 * back, settles the data folder from the environment and flags, then reads the file there and
 * writes environment and flag values over it. Priority comes purely from that order of writes,
 * since a later write replaces an earlier one. Settings must be defined before loading: an unknown
 * flag ends the start, while an unknown key in the file is only traced.
 */
#include "runtime/settings/Settings.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "runtime/files/FolderLock.h"
#include "runtime/host/Host.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/platform/Trace.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

extern char** environ;

namespace rt {

namespace {

// Any other text, empty or misspelt, counts as false, so callers that must refuse such text ask
// isBoolText first.
bool isTrue(const std::string& v) {
    std::string l = strings::lowerAscii(std::string(trimBlanks(v)));
    return l == "true" || l == "1" || l == "yes" || l == "on";
}

// Case and surrounding blanks do not matter: " Off " passes, while empty text does not, so
// "--headless=" is refused.
bool isBoolText(const std::string& v) {
    std::string l = strings::lowerAscii(std::string(trimBlanks(v)));
    return isTrue(v) || l == "false" || l == "0" || l == "no" || l == "off";
}
}  // namespace

Settings::Settings() {
    // The name is copied into the help texts here, whereas envName asks for it at each call.
    const std::string name = programInfo().name;
    define({"data-dir", "",
            "Folder of the local store, secrets, logs and settings.json "
            "(default: $XDG_DATA_HOME/" +
                name + ", else ~/.local/share/" + name + ")"});
    define({"assets-dir", "",
            "Folder of the program's data (default: the assets folder next to "
            "the program or in the source tree)"});
    define({"headless", "false", "Run without a window or sound device", false, true});
}

void Settings::define(Spec spec) {
    if (Entry* e = find(spec.name)) {
        e->spec = spec;
        // A value that came from a file, variable or flag outlives a second definition; only an
        // untouched default follows the new one.
        if (e->source == Source::Default) e->value = spec.defaultValue;
        return;
    }
    Entry e;
    // Copied before the next line moves the spec away.
    e.value = spec.defaultValue;
    e.spec = std::move(spec);
    entries_.push_back(std::move(e));
}

void Settings::setListed(const std::string& name, bool listed) {
    if (Entry* e = find(name)) e->spec.listed = listed;
}

bool Settings::defined(const std::string& name) const { return find(name) != nullptr; }

// The pointer goes into a vector, so it holds only until define() appends another entry.
Settings::Entry* Settings::find(const std::string& name) {
    for (auto& e : entries_) {
        if (e.spec.name == name) return &e;
    }
    return nullptr;
}

const Settings::Entry* Settings::find(const std::string& name) const { return const_cast<Settings*>(this)->find(name); }

// For a program "my-game", "data-dir" gives MY_GAME_DATA_DIR, and an empty name gives the bare
// prefix MY_GAME_ that the help text shows.
std::string Settings::envName(const std::string& name) {
    std::string n;
    for (char c : programInfo().name + "_")
        n += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char c : name) n += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n;
}

// An unknown name reads as empty text, just like a setting that is empty; defined() tells them
// apart.
std::string Settings::get(const std::string& name) const {
    const Entry* e = find(name);
    return e ? e->value : std::string();
}

bool Settings::getBool(const std::string& name) const { return isTrue(get(name)); }

double Settings::getNumber(const std::string& name) const {
    std::string v = get(name);
    if (trimBlanks(v).empty()) return NaN;
    return toNumber(v);
}

Settings::Source Settings::source(const std::string& name) const {
    const Entry* e = find(name);
    return e ? e->source : Source::Default;
}

// An unknown name is ignored, and the value is not checked against the setting's kind; load()
// checks flags and variables before they get here.
void Settings::set(const std::string& name, std::string value, Source source) {
    if (Entry* e = find(name)) {
        e->value = std::move(value);
        e->source = source;
    }
}

std::string Settings::dataDir() const {
    // A held folder wins over the setting, so changing data-dir after a claim does not move the
    // program elsewhere.
    if (held_) return held_->dir();
    std::string d = get("data-dir");
    if (!d.empty()) return d;
    auto xdg = env_.find("XDG_DATA_HOME");
    const std::string& program = programInfo().name;
    // A relative XDG_DATA_HOME is skipped, as the XDG convention asks, and HOME is tried next.
    if (xdg != env_.end() && !xdg->second.empty() && xdg->second[0] == '/') return xdg->second + "/" + program;
    auto home = env_.find("HOME");
    if (home != env_.end() && !home->second.empty()) return home->second + "/.local/share/" + program;
    return "." + program;
}

std::string Settings::claimDataDir() {
    // Released first, so that dataDir() answers from the settings again and a repeated load can
    // take the same folder.
    held_.reset();
    const std::string base = dataDir();
    const bool chosen = source("data-dir") != Source::Default;
    // A few folders beside the default one; more games of one user at once are not expected.
    const int tries = chosen ? 1 : 16;
    // For base "/d/game" this tries /d/game, then /d/game-2, up to /d/game-16.
    for (int i = 1; i <= tries; ++i) {
        std::string dir = i == 1 ? base : base + "-" + std::to_string(i);
        FolderLock::Result r = FolderLock::hold(dir);
        if (r.outcome == FolderLock::Outcome::Held) {
            if (i > 1) trace("settings: " + base + " is in use by another running game; playing from " + dir);
            held_ = std::move(r.lock);
            return "";
        }
        // Only a folder in use leads on to the next one; a folder that fails ends the search with
        // its own error.
        if (r.outcome == FolderLock::Outcome::Failed) return "the data folder cannot be used: " + r.error;
    }
    if (chosen) return "the data folder " + base + " is in use by another running " + programInfo().name;
    return "the data folders " + base + " to " + base + "-" + std::to_string(tries) + " are all in use";
}

std::string Settings::versionText() { return programInfo().name + " " + programInfo().version; }

std::string Settings::helpText() const {
    std::ostringstream out;
    out << "Usage: " << programInfo().name << " [options]\n\n"
        << "Options (defaults, then settings.json in the data folder, then " << envName("") << "* variables,\n"
        << "then these flags):\n"
        << "  --help                 show this text\n"
        << "  --version              show the version\n";
    for (const auto& e : entries_) {
        if (!e.spec.listed) continue;
        std::string flag = "--" + e.spec.name + (e.spec.boolean ? "[=BOOL]" : "=VALUE");
        out << "  " << flag;
        // Help starts at column 25: "--headless[=BOOL]" has 17 characters and gets 6 spaces, while
        // a flag of 23 or more puts its help on the next line.
        if (flag.size() < 23) out << std::string(23 - flag.size(), ' ');
        else out << "\n" << std::string(25, ' ');
        out << e.spec.help;
        if (e.spec.secret) out << " (secret; never shown)";
        else if (!e.spec.defaultValue.empty()) out << " (default: " << e.spec.defaultValue << ")";
        out << " [" << envName(e.spec.name) << "]\n";
    }
    return out.str();
}

void Settings::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // no file: nothing to override
    // With exceptions turned off, malformed JSON comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        trace("settings: " + path + " is not a JSON object; its values are ignored");
        return;
    }
    for (const auto& [key, value] : j.items()) {
        Entry* e = find(key);
        if (!e) {
            trace("settings: unknown setting \"" + key + "\" in " + path);
            continue;
        }
        // By now the folder has been chosen, and this file was found through it.
        if (key == "data-dir") {
            trace("settings: data-dir cannot be set inside the data folder; ignored");
            continue;
        }
        std::string v;
        if (value.is_string()) v = value.get<std::string>();
        else if (value.is_boolean()) v = value.get<bool>() ? "true" : "false";
        else if (value.is_number()) v = numberToText(value.get<double>());
        else {
            trace("settings: \"" + key + "\" in " + path + " must be a text, number or boolean");
            continue;
        }
        set(key, v, Source::File);
    }
}

Settings::Outcome Settings::load(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    Outcome out;
    auto fail = [&](const std::string& msg) {
        out.exit = true;
        out.exitCode = 2;
        out.error = programInfo().name + ": " + msg + " (see --help)\n";
        return out;
    };
    // Flags first, so that --help, --version and errors answer before any file is read.
    std::vector<std::pair<std::string, std::string>> flags;
    // Arguments are judged left to right: an error before --help is reported instead of the help.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out.exit = true;
            out.output = helpText();
            return out;
        }
        if (a == "--version") {
            out.exit = true;
            out.output = versionText() + "\n";
            return out;
        }
        if (a.rfind("--", 0) != 0 || a.size() == 2) return fail("unexpected argument \"" + a + "\"");
        std::string name = a.substr(2), value;
        bool hasValue = false;
        // Only the first '=' splits, so "--assets-dir=/a=b" gives "/a=b"; an empty value after '='
        // still counts as given.
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        const Entry* e = find(name);
        if (!e) return fail("unknown option --" + name);
        if (!hasValue) {
            if (e->spec.boolean) {
                // "--headless off" takes the next argument, while "--headless --data-dir x" leaves
                // it and means true.
                bool next = i + 1 < args.size() && isBoolText(args[i + 1]);
                value = next ? args[++i] : "true";
            } else {
                if (i + 1 >= args.size()) return fail("option --" + name + " needs a value");
                // Taken as it stands, even if it begins with dashes.
                value = args[++i];
            }
        }
        if (e->spec.boolean && !isBoolText(value)) return fail("option --" + name + " takes true or false");
        // Repeated flags are all kept; applied in order, the last one wins.
        flags.emplace_back(name, value);
    }

    env_.clear();
    for (const auto& kv : environment) {
        auto eq = kv.find('=');
        if (eq != std::string::npos) env_[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    auto envValue = [&](const std::string& name) -> std::optional<std::string> {
        auto it = env_.find(envName(name));
        if (it == env_.end()) return std::nullopt;
        return it->second;
    };

    // The data folder first: it holds the settings file.
    if (auto v = envValue("data-dir")) set("data-dir", *v, Source::Environment);
    for (const auto& [name, value] : flags) {
        if (name == "data-dir") set(name, value, Source::Flag);
    }
    // Claimed before reading, because the claim may settle on another folder, whose own
    // settings.json then counts.
    if (claim_) {
        std::string error = claimDataDir();
        if (!error.empty()) return fail(error);
    }
    readFile(dataDir() + "/settings.json");
    for (auto& e : entries_) {
        if (auto v = envValue(e.spec.name)) {
            // A bad boolean in a variable leaves the earlier value in place, unlike a bad flag,
            // which stops the start.
            if (e.spec.boolean && !isBoolText(*v)) {
                trace("settings: " + envName(e.spec.name) + " takes true or false; ignored");
                continue;
            }
            e.value = *v;
            e.source = Source::Environment;
        }
    }
    // This includes data-dir again, since the loop above may have put the variable's value back
    // over the flag's.
    for (const auto& [name, value] : flags) set(name, value, Source::Flag);
    return out;
}

Settings::Outcome Settings::load(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    return load(args, environment);
}

// Defined here, where FolderLock is a complete type, as the unique_ptr holding it needs for
// deletion.
Settings::~Settings() = default;

const Settings* Settings::current() {
    Host* host = Host::current();
    return host ? host->settings() : nullptr;
}

void Settings::setCurrent(const Settings* settings) { Host::require("Settings::setCurrent").setSettings(settings); }

}  // namespace rt
