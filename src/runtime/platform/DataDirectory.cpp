/*
 * Works out the data folder anew on each call, so a folder chosen later takes effect at once for
 * later callers.
 */
#include "runtime/platform/DataDirectory.h"

#include <cstdlib>

#include "runtime/host/Host.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/settings/Settings.h"

namespace rt {

namespace {
// A type of its own, by which the host's state is looked up; an empty dir means none was chosen.
struct ChosenDataDirectory {
    std::string dir;
};
}  // namespace

std::string dataDirectory() {
    if (Host* host = Host::current()) {
        const std::string& chosen = host->state<ChosenDataDirectory>().dir;
        if (!chosen.empty()) return chosen;
        if (const Settings* s = host->settings()) return s->dataDir();
    }
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string& name = programInfo().name;
    // A relative XDG_DATA_HOME is ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + name;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + name;
    // Without HOME, a hidden folder in the working directory: ".app" for the name "app".
    return "." + name;
}

void setDataDirectory(std::string dir) {
    Host::require("setDataDirectory").state<ChosenDataDirectory>().dir = std::move(dir);
}

}  // namespace rt
