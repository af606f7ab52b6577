/*
 * Issues and checks signed sign-in tokens without keeping a list of them. A token is the hex of
 * its payload (user, name and expiry, split by newlines), a dot, and the hex of the payload's HMAC
 * under `vSecret`. `verify` undoes these steps in reverse, so both methods must agree on the
 * layout, and a changed secret voids the tokens issued before.
 */
#include "server/SocialProvider.h"

#include "server/Crypto.h"

namespace srv {
namespace {

// Takes lower-case digits only, so `Crypto::hex` must write them that way. "4a" gives 4 * 16 + 10
// = 74; an odd length or another character gives nothing.
std::optional<std::string> unhex(const std::string& s) {
    if (s.size() % 2) return std::nullopt;
    std::string out;
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = val(s[i]), lo = val(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

}  // namespace

bool SocialProvider::validUser(const std::string& user) {
    if (user.empty() || user.size() > 32) return false;
    for (char c : user) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                  c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> SocialProvider::issue(const std::string& user, const std::string& name, int64_t nowMs,
                                                 int64_t lifetimeMs) const {
    // A newline in either field would shift the payload's separators.
    if (!validUser(user) || name.size() > 64 || name.find('\n') != std::string::npos) return std::nullopt;
    std::string payload = user + "\n" + name + "\n" + std::to_string(nowMs + lifetimeMs);
    return Crypto::hex(payload) + "." + Crypto::hex(Crypto::hmac(vSecret, payload));
}

std::optional<SocialIdentity> SocialProvider::verify(const std::string& token, int64_t nowMs) const {
    if (token.size() > 1024) return std::nullopt;
    auto dot = token.find('.');
    if (dot == std::string::npos) return std::nullopt;
    auto payload = unhex(token.substr(0, dot));
    if (!payload) return std::nullopt;
    // The signature is checked before the fields are read, so the parsing below sees only payloads
    // signed with this secret.
    if (!Crypto::equalsConstantTime(token.substr(dot + 1), Crypto::hex(Crypto::hmac(vSecret, *payload)))) {
        return std::nullopt;
    }
    auto a = payload->find('\n');
    auto b = payload->find('\n', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos) return std::nullopt;
    std::string user = payload->substr(0, a);
    std::string name = payload->substr(a + 1, b - a - 1);
    int64_t expiry = 0;
    try {
        expiry = std::stoll(payload->substr(b + 1));
    } catch (...) {
        return std::nullopt;
    }
    // A token still counts in the millisecond of its expiry.
    if (expiry < nowMs || !validUser(user)) return std::nullopt;
    return SocialIdentity{"local:" + user, name};
}

}  // namespace srv
