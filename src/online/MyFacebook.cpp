/*
 * Turns the answer of a sign-in provider into one text for the caller that waits for it. getLogin
 * stores the callback, then takes one of three routes: the development token from the settings,
 * NOT_SUPPORTED, or a provider request whose answer arrives through onFacebookEvent.
 */
#include "online/MyFacebook.h"

#include "app/Global.h"
#include "runtime/settings/Settings.h"

namespace {
const std::string TOKEN_PREFIX = "token:";
}

MyFacebook::MyFacebook() : MyFacebook(SocialSignIn::fromSettings()) {}

MyFacebook::MyFacebook(std::unique_ptr<SocialSignIn> provider) : vProvider(std::move(provider)) {
    // A null provider is replaced here, so later calls through vProvider need no null check.
    if (!vProvider) vProvider = std::make_unique<DesktopSocialSignIn>();
}

std::string MyFacebook::developerToken() {
    const rt::Settings* s = rt::Settings::current();
    return s ? s->get("social-dev-token") : "";
}

bool MyFacebook::isToken(const std::string& message) { return message.rfind(TOKEN_PREFIX, 0) == 0; }

std::string MyFacebook::tokenOf(const std::string& message) {
    // "token:ab:c" loses its first 6 characters and gives "ab:c"; a message without the prefix
    // gives an empty text.
    return isToken(message) ? message.substr(TOKEN_PREFIX.size()) : "";
}

bool MyFacebook::initSocialExtension() {
    if (!vProvider->isSupported()) return false;
    vInitExtensionDone = true;
    return true;
}

void MyFacebook::getLogin(OnlineCallback<void(const std::string&)> callback) {
    vLoginCallback = std::move(callback);
    if (Global::vDev && !developerToken().empty()) {
        vLoginCallback(TOKEN_PREFIX + developerToken());
        return;
    }
    if (!initSocialExtension()) {
        vLoginCallback(NOT_SUPPORTED);
        return;
    }
    vProvider->requestToken([this](bool ok, const std::string& text) { onFacebookEvent(ok, text); });
}

void MyFacebook::onFacebookEvent(bool ok, const std::string& tokenOrError) {
    // The token is a credential: only the outcome is traced.
    Global::myTrace(std::string("*** onFacebookEvent e=") + (ok ? "logged in" : tokenOrError));
    vLoginCallback(ok ? TOKEN_PREFIX + tokenOrError : tokenOrError);
}
