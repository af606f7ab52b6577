#pragma once
// The login stored on the device: `login_type`, `login_id` and `login_os` in the local
// store (Global::SO_ID), and the social access token under `login_token` in the user's
// secrets file, never in the plain store and never traced. These static helpers are the
// only readers and writers of the four keys; the login screen adds its behaviour to this
// class.
#include <string>

class Login {
public:
    static constexpr const char* NO_GUEST_ID = "SO_NoGuestId";

    static bool isFacebookLogged();
    static std::string getSOGuestId();
    static void onTutorialDone();
    static bool isTutorialDone();
    static void saveSOFacebook(const std::string& token);
    static void resetSO(const std::string& type = "");
    // Stores a guest login; called once the guest's sign-in has succeeded, so that a new
    // identifier never replaces a working one before it is known to work.
    static void saveSOGuest(const std::string& guestId, const std::string& os);

    // Readers of the stored values (empty when absent).
    static std::string getSOType();
    static std::string getSOOs();
    static std::string getSOToken();
};
