/*
 * Reads build settings, builds mailto addresses, opens links and counts characters for the account
 * screens. The functions keep no state of their own.
 */
#include "screens/account/AccountKit.h"

#include <cctype>

#include "app/Global.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/settings/Settings.h"

namespace account {

std::string setting(const std::string& name) {
    const rt::Settings* settings = rt::Settings::current();
    return settings && settings->defined(name) ? settings->get(name) : "";
}

// Each part present takes the next separator: subject "A b" with body "c" ends in
// "?subject=A%20b&body=c", and a body alone starts with "?".
std::string mailto(const std::string& address, const std::string& subject, const std::string& body) {
    auto encode = [](const std::string& text) {
        constexpr const char* hex = "0123456789ABCDEF";
        std::string out;
        // Unsigned bytes keep the table index in range and isalnum defined for non-ASCII text.
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string url = "mailto:" + address;
    std::string sep = "?";
    if (!subject.empty()) {
        url += sep + "subject=" + encode(subject);
        sep = "&";
    }
    if (!body.empty()) url += sep + "body=" + encode(body);
    return url;
}

void openUrl(const std::string& url, const std::string& what) {
    if (url.empty() || url == "mailto:") {
        Global::addLogTrace("openUrl: no address for " + what);
        return;
    }
    rt::PlatformServices::urlOpener().open(url);
}

size_t textLength(const std::string& text) {
    size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte "é" adds 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace account
