#pragma once
// A developer screen (opened by Home::goMenuDebug, which no control of the game calls): a
// plain list of texts and buttons to sign in quickly with the test accounts, sign out,
// forget a guest login, and open the demos, the developer options and the hub. The test
// accounts and their shared password are build settings ("test-accounts", "test-password").
#include <string>
#include <vector>

#include "app/MenuXXX.h"

class MenuDev : public MenuXXX {
public:
    MenuDev() = default;

    int vMode = 0;

    // The test accounts' names from the build settings (comma-separated), and their password.
    static std::vector<std::string> testAccounts();
    static std::string testPassword();

    void init() override;
    void rasterizeImages(torvik::mcToBitmapQueue&) override {}
    void showMenu(int mode = 0);
    void goWait();
    void loginTestAccount1();
    void loginTestAccount2();
    void loginPseudo(const std::string& name);
    void onLogin(bool success);
    void loginGuest();
    void logout();
    void logoutGuestDelete();
    void logoutGuestDeleteConfirm(bool yes);
    void goDemoSolo();
    void goDemoOffline();
    void goOptions();
    void goSplash();
    void startReplay(const std::string& text);
};
