#pragma once
// The program's settings. Each setting has a compiled-in default; `settings.json` in
// the data directory, then environment variables named after the program (ProgramInfo),
// then command-line flags override it, in that order. For the program "game", a setting
// named "server-host" is read from the file key "server-host", the variable
// GAME_SERVER_HOST and the flag --server-host=VALUE (or --server-host VALUE). The data
// directory itself comes from the defaults, the environment and the flags only, since the
// file lives inside it.
//
// The runtime defines its own settings (data-dir, assets-dir, headless); the program and
// its layers define theirs with define() before load(). A secret setting's value is
// never printed: --help shows only whether it is set.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/events/Lifetime.h"

namespace rt {

class FolderLock;

class Settings : public Lifetime {
public:
    enum class Source { Default, File, Environment, Flag };

    struct Spec {
        std::string name;
        std::string defaultValue;
        std::string help;
        bool secret = false;
        bool boolean = false;  // a bare --name means true
        bool listed = true;    // shown by --help (a setting nothing reads yet is accepted unlisted)
    };

    // What load() decided: go on, or exit at once with the given code and output.
    struct Outcome {
        bool exit = false;
        int exitCode = 0;
        std::string output;  // for standard output (--help, --version)
        std::string error;   // for standard error
    };

    // A set with the runtime's own settings already defined (set the ProgramInfo first).
    Settings();

    void define(Spec spec);
    // Shows or hides a defined setting in --help; it is read the same either way.
    void setListed(const std::string& name, bool listed);
    bool defined(const std::string& name) const;

    // Reads the file, the environment (a list of "NAME=value" texts, as in environ)
    // and the arguments (argv[0] is skipped).
    [[nodiscard]] Outcome load(const std::vector<std::string>& args, const std::vector<std::string>& environment);
    [[nodiscard]] Outcome load(int argc, char** argv);

    std::string get(const std::string& name) const;
    bool getBool(const std::string& name) const;
    // NaN when the value is not a number.
    double getNumber(const std::string& name) const;
    Source source(const std::string& name) const;
    void set(const std::string& name, std::string value, Source source = Source::Flag);

    // The data directory: the data-dir setting, else $XDG_DATA_HOME/<program>, else
    // ~/.local/share/<program> (as resolved by load()); the folder claimed by load() when
    // claimDataDirOnLoad() was asked.
    std::string dataDir() const;
    // Asks load() to hold the data folder for this process's life (FolderLock), before it
    // reads the settings file there. A folder given by data-dir that another process holds
    // is an error; the default one, when held, gives way to the first free folder beside it
    // ("<program>-2", "<program>-3", ...), made on first use and kept for the next time, so
    // that a second game of the same user plays as a player of its own.
    void claimDataDirOnLoad() { claim_ = true; }
    std::string helpText() const;
    static std::string versionText();

    ~Settings() override;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The settings of the current host, which the runtime and the game read (data and
    // assets folders, the program's own settings); start-up sets them after load(). A destroyed
    // set stops being current. setCurrent throws std::logic_error without a current host.
    [[nodiscard]] static const Settings* current();
    static void setCurrent(const Settings* settings);

private:
    struct Entry {
        Spec spec;
        std::string value;
        Source source = Source::Default;
    };
    Entry* find(const std::string& name);
    const Entry* find(const std::string& name) const;
    static std::string envName(const std::string& name);
    void readFile(const std::string& path);
    // The claim of load(); an error text when the game cannot go on.
    std::string claimDataDir();

    std::vector<Entry> entries_;
    std::map<std::string, std::string> env_;
    bool claim_ = false;
    std::unique_ptr<FolderLock> held_;
};

}  // namespace rt
