#pragma once
// Where a social access token comes from. The desktop has no social network: its provider
// answers that sign-in is not available, so the sign-in flows show their cancelled text and
// guests keep working. The local backend's development provider (brobs-backend --dev) is
// the other implementation: it hands out tokens that only that backend accepts.
#include <functional>
#include <memory>
#include <string>

class SocialSignIn {
public:
    // ok: the access token; not ok: an error text for the traces.
    using Done = std::function<void(bool ok, const std::string& tokenOrError)>;

    virtual ~SocialSignIn() = default;
    virtual bool isSupported() const = 0;
    // Asks for a token; `done` is called once, from the frame cycle.
    virtual void requestToken(Done done) = 0;

    // The provider the settings choose: "social-app-id" = "local" is the development
    // provider of the backend the session talks to, anything else the desktop one.
    static std::unique_ptr<SocialSignIn> fromSettings();
};

class DesktopSocialSignIn : public SocialSignIn {
public:
    bool isSupported() const override { return false; }
    void requestToken(Done done) override;
};

// Asks the local backend for a development token over HTTPS ("/social/token?user=&name="),
// trusting the same CA file as the backend connection.
class DevSocialSignIn : public SocialSignIn {
public:
    DevSocialSignIn(std::string host, std::string port, std::string caFile, std::string user, std::string name);
    ~DevSocialSignIn() override;
    bool isSupported() const override { return true; }
    void requestToken(Done done) override;

    // A user id the provider accepts: letters, digits, '.', '_' and '-', 1 to 32 of them.
    static std::string plainUser(const std::string& text);

    struct Fetch;

private:
    std::string vHost, vPort, vCaFile, vUser, vName;
    std::shared_ptr<Fetch> vFetch;
};
