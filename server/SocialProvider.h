#pragma once
// The server's own local social provider, which stands in for the social network in
// developer mode: it issues access tokens signed with the server's social secret and
// accepts only tokens it issued itself.
#include <cstdint>
#include <optional>
#include <string>

namespace srv {

struct SocialIdentity {
    std::string socialId;  // "local:" + the provider's user id
    std::string name;
};

class SocialProvider {
public:
    explicit SocialProvider(std::string secret) : vSecret(std::move(secret)) {}
    // `user`: 1 to 32 letters, digits, '.', '_' or '-'; `name`: a display name (may be
    // empty). Returns no token for a bad user id. A token lives long: a name that is
    // linked to an account gets no new one, so the game keeps signing in with its own.
    std::optional<std::string> issue(const std::string& user, const std::string& name, int64_t nowMs,
                                     int64_t lifetimeMs = 30LL * 24 * 3600 * 1000) const;
    std::optional<SocialIdentity> verify(const std::string& token, int64_t nowMs) const;
    static bool validUser(const std::string& user);

private:
    std::string vSecret;
};

}  // namespace srv
