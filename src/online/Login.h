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
    // True for an identifier of the form the game makes: "UI_" and 12 of [0-9A-Z].
    static bool isGuestId(const std::string& id);

    // Sign-ins that failed in a row during this run: every sign-in, guest or social, that did
    // not end with the account loaded (refused, answered without the server's configuration,
    // or its account not readable). The login screen waits before it signs the stored login
    // in again, twice as long after each failure (1 s, 2 s, 4 s … up to a minute), and from
    // the third failure on it tells the player and offers the account choice instead of
    // trying again by itself.
    static constexpr int FAILURES_BEFORE_CHOICE = 3;
    static constexpr double RETRY_FIRST_SECONDS = 1;
    static constexpr double RETRY_MAX_SECONDS = 60;
    static void onSignInFailed();
    static void onSignInDone();
    static int signInFailures() { return vFailures; }
    // The pause after that many failures in a row (0 for none), in seconds.
    static double retryDelay(int failures);
    // Milliseconds before the stored login may be signed in again (0: now).
    static double retryWait();

private:
    static inline int vFailures = 0;
    static inline double vFailedAt = 0;  // runtime clock (ms) of the last failure
};
