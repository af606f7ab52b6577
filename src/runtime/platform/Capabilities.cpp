/*
 * Answers questions about the device from uname(), the locale variables and the program's version,
 * reading them afresh on each call.
 */
#include "runtime/platform/Capabilities.h"

#include "runtime/platform/ProgramInfo.h"
#include "util/Strings.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace rt {

std::string Capabilities::os() {
    struct utsname u {};
    if (::uname(&u) != 0) return "Linux";
    std::string release = u.release;
    // Cuts the distribution's suffix: "6.1.0-18-amd64" becomes "6.1.0". Without a dash the whole
    // release is kept.
    auto dash = release.find('-');
    return "Linux " + release.substr(0, dash);
}

// Drops encoding and modifier, then the region: "pt_BR.UTF-8" gives "pt". Chinese keeps its
// region: "zh_HK" gives "zh-TW", while plain "zh" gives "zh-CN". Names that are not two or three
// letters give "en".
std::string Capabilities::languageFromLocale(const std::string& locale) {
    std::string l = locale.substr(0, locale.find_first_of(".@"));
    if (l.empty() || l == "C" || l == "POSIX") return "en";
    std::string lang = strings::lowerAscii(l.substr(0, l.find_first_of("_-")));
    if (lang.size() < 2 || lang.size() > 3 ||
        !std::all_of(lang.begin(), lang.end(), [](unsigned char c) { return std::isalpha(c); }))
        return "en";
    if (lang == "zh") {
        std::string region = l.size() > 3 ? l.substr(3) : "";
        return (region == "TW" || region == "HK" || region == "MO") ? "zh-TW" : "zh-CN";
    }
    return lang;
}

std::string Capabilities::language() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable set to an empty string counts as unset.
        if (v && *v) return languageFromLocale(v);
    }
    return "en";
}

std::string Capabilities::version() {
    std::string v = programInfo().version;
    std::replace(v.begin(), v.end(), '.', ',');
    return "LNX " + v;
}

}  // namespace rt
