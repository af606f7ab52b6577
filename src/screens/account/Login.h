#pragma once
// The login screen. It signs the player in from the login stored on the device without
// asking (a stored guest with its device id, a stored social login with its token), shows
// the account choice right after the tutorial (play as a guest, or sign in with the social
// network), stores the login once a sign-in succeeds and opens the hub (or the settings when
// the account still needs a name). On a first run, with nothing stored, it opens the tutorial.
//
// The stored-login helpers (`::Login`, in the online layer) hold the class name there; this
// screen extends them, so that Login::resetSO and the others read as one class here.
#include <memory>
#include <set>
#include <string>

#include "app/MenuXXX.h"
#include "online/Login.h"

namespace symbols {
class SettingsScreen;
}

namespace account {

class Login : public MenuXXX, public ::Login {
public:
    // How many fresh guest ids are tried when the backend answers that a new guest already
    // exists, before the player is told that the sign-in failed.
    static constexpr int MAX_NEW_GUEST_TRIES = 3;

    Login() = default;

    std::string vGuestUniqueId;
    std::string vGuestOS = "W8";
    bool vGuestNewAccount = false;
    std::shared_ptr<symbols::SettingsScreen> vScreen;
    std::string vFacebookToken;
    // Fresh guest ids tried since the player chose to play as a guest.
    int vGuestTries = 0;

    // The funnel actions already reported during this run. Their seconds count from the
    // previous funnel step, the tutorial's own steps included (Tutorial::vFunnelTimer).
    static inline std::set<std::string> vStatsDone;
    // The account choice follows failed sign-ins of the stored login: its guest button signs
    // a stored guest in again rather than making a new one, so that the account is kept.
    bool vAfterFailure = false;

    void init() override;
    void doLogin();
    void goChooseAccount();
    void onChoiceGuest(rt::Event* event = nullptr);
    void onChoiceFacebook(rt::Event* event = nullptr);
    void onFacebookMsg(const std::string& message);
    void onLoginGuest(const std::string& displayName, bool newPlayer);
    void onLoginFaceboook(bool success);
    void onLogin(bool success);
    void goSplash();
    void cleanScreen();
    void doStats(const std::string& action);

private:
    // An OK box on this screen whose closing runs init again (while the screen lives).
    void messageThenInit(const std::string& key);
    void startNewGuest();
    // The stored login (the guest of vGuestUniqueId, or the social login) signed in through
    // `send`: after the pause that failed sign-ins ask for, or, from the third failure in a
    // row, the error and the account choice instead.
    void signInStored(void (Login::*send)());
    // Signs in through `send` once the pause after failed sign-ins is over.
    void signInAfterPause(void (Login::*send)());
    void sendGuestSignIn();
    void sendSocialSignIn();
    // Repeated failures of the stored login: the error, then the account choice.
    void failedThenChoose();
    std::shared_ptr<rt::DisplayObject> vWaiting;
};

}  // namespace account
