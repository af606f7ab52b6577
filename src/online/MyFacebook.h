#pragma once
// The social sign-in wrapper: obtains an access token for the player and turns the outcome
// into one text for its caller: "token:" followed by the token, or an error text that does
// not begin with "token:" ("Facebook not supported" when this device offers no social
// sign-in). The token comes from a provider (SocialSignIn), chosen from the settings.
#include <functional>
#include <memory>
#include <string>

#include "online/OnlineCallback.h"
#include "online/SocialSignIn.h"

class MyFacebook {
public:
    static constexpr const char* NOT_SUPPORTED = "Facebook not supported";

    MyFacebook();
    explicit MyFacebook(std::unique_ptr<SocialSignIn> provider);

    OnlineCallback<void(const std::string&)> vLoginCallback;
    static inline bool vInitExtensionDone = false;

    // Starts a token request; the callback is called once per outcome (at once when the
    // answer is known at once). Of two requests before an outcome, the last caller hears it.
    void getLogin(OnlineCallback<void(const std::string&)> callback);
    // The provider's outcome.
    void onFacebookEvent(bool ok, const std::string& tokenOrError);
    bool initSocialExtension();

    // The token that the "social-dev-token" setting gives a development build.
    static std::string developerToken();

    // The first piece of a wrapper message and the token after "token:", whole: a token
    // may itself hold ':'.
    static bool isToken(const std::string& message);
    static std::string tokenOf(const std::string& message);

private:
    std::unique_ptr<SocialSignIn> vProvider;
};
