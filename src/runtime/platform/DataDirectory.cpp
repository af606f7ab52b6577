#include "runtime/platform/DataDirectory.h"

#include <cstdlib>

#include "runtime/settings/Settings.h"

namespace rt {

namespace {
std::string& chosen() {
    static std::string dir;
    return dir;
}
}  // namespace

std::string dataDirectory() {
    if (!chosen().empty()) return chosen();
    if (const Settings* s = Settings::current()) return s->dataDir();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/brobs";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/brobs";
    return ".brobs";
}

void setDataDirectory(std::string dir) { chosen() = std::move(dir); }

}  // namespace rt
