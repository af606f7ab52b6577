#pragma once
// The settings panel. From the hub's settings button it is a popup: the player's name, the
// state of the social link (with a button to link), the sound and music switches, the two
// aiming styles, the language list, the version, a mail to the support and the game's
// pages. As a full screen it runs three account flows: linking a social account at once
// (from an invitation), choosing a name after a new social account was made, and choosing
// between the current account and another one the social account already belongs to.
#include <memory>
#include <string>

#include "app/MenuXXX.h"

namespace symbols {
class SettingsScreen;
}

class Settings : public MenuXXX {
public:
    static constexpr int FRAME_SETTINGS = 1;
    static constexpr int FRAME_PSEUDO = 2;
    static constexpr int FRAME_CHOICE = 3;
    static constexpr int PSEUDO_MIN_LENGTH = 5;
    // The longest name the backend keeps, in characters.
    static constexpr int PSEUDO_MAX_LENGTH = 16;

    // Open straight into the social link (the hub's and the leaderboard's invitations).
    static inline bool vFacebookDirect = false;
    // Open straight into the name entry (a social sign-in made a new player).
    static inline bool vAskPseudo = false;

    Settings();

    std::shared_ptr<symbols::SettingsScreen> vScreen;
    std::string vFacebookToken;
    std::string vNewPseudo;
    // The other account that the social account belongs to (shown on the choice).
    std::string vOtherUserId;

    void init() override;
    void showScreen(int frame);
    void cleanScreen();
    void showMenu();
    void toggleSounds(rt::Event* event = nullptr);
    void toggleMusic(rt::Event* event = nullptr);
    void toggleErgo(rt::Event* event = nullptr);
    void refreshSoundButton();
    void refreshErgo();
    void doConnectFacebook(rt::Event* event = nullptr);
    void onFacebookMsg(const std::string& message);
    void onFacebookLink(bool success, bool newPlayer, const std::string& userId, const std::string& displayName);
    void onFaceboookLogin(bool success = true);
    void chooseFacebook(rt::Event* event = nullptr);
    // The answer of the sign-in to the other account that chooseFacebook asked for, with the
    // token it used. The session owns it: it runs whether this panel is still open or not.
    static void onChosenFacebook(const std::string& token, bool success);
    void chooseGuest(rt::Event* event = nullptr);
    void askPseudo();
    void onPseudo(rt::Event* event = nullptr);
    void onNewPseudo();
    // Gives the name entry the keyboard focus (when it is on the stage).
    void focusPseudo();
    // What is wrong with a trimmed name, as the language key the player is shown; empty
    // when it may be sent (the backend's own display-name rule, shared with it).
    static std::string pseudoProblem(const std::string& name);
    void goSplash();
    void goLogin();
    void resetLogin();
    void SendMail(rt::Event* event = nullptr);
    void goFacebook(rt::Event* event = nullptr);
    void goTwitter(rt::Event* event = nullptr);
    void goQuit(rt::Event* event = nullptr);
    void rasterizeImages(torvik::mcToBitmapQueue&) override {}

private:
    void listen(const std::shared_ptr<rt::MovieClip>& button, void (Settings::*handler)(rt::Event*));
    void unlisten(const std::shared_ptr<rt::MovieClip>& button);
    void openUrl(const std::string& url);
};
