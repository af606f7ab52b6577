/*
 * Decides on entry what to show: a session already signed in gets the button list, otherwise init
 * may sign in a test account by itself, and failing that the list appears. The test sign-ins run
 * through loginPseudo, and its result reaches onLogin, which launches the hub or shows an error
 * box and then the list again. showMenu builds its texts and buttons from the session as it is at
 * that moment, so a method that changes the session calls it again. Callbacks of the boxes hold a
 * weak pointer, because the screen may be gone when the player answers.
 */
#include "screens/account/MenuDev.h"

#include <sstream>

#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SimpleButton.h"
#include "app/SimpleText.h"
#include "online/Login.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "screens/ScreenKit.h"
#include "screens/account/AccountKit.h"
#include "screens/account/AccountScreens.h"

std::vector<std::string> MenuDev::testAccounts() {
    std::vector<std::string> names;
    std::stringstream list(account::setting("test-accounts"));
    // Empty parts are dropped, so "a,,b" gives a and b, but spaces around a name are kept. The
    // order matters: the first two names are the ones the sign-in methods use.
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) names.push_back(name);
    return names;
}

std::string MenuDev::testPassword() { return account::setting("test-password"); }

void MenuDev::init() {
    goWait();
    Online* session = screenkit::server();
    if (session && session->isLogged()) {
        showMenu(0);
        return;
    }
    auto names = testAccounts();
    // The account named by the start-up setting, else the first when signing in by itself.
    const bool first = !Global::vAutologName.empty() && names.size() > 0 && Global::vAutologName == names[0];
    // With the accounts "a,b" and the start-up name "b", first is false and second is true. The
    // second account then wins even when vAutolog is set; a name that matches neither leaves the
    // choice to vAutolog.
    const bool second = !first && !Global::vAutologName.empty() && names.size() > 1 && Global::vAutologName == names[1];
    if (second) {
        Global::vAutolog = false;
        loginTestAccount2();
    } else if (first || Global::vAutolog) {
        // The flag is cleared before the sign-in, so it starts one attempt only. The start-up name
        // is not cleared: it still matches if init runs again without a signed-in session.
        Global::vAutolog = false;
        loginTestAccount1();
    } else {
        showMenu(0);
    }
}

void MenuDev::showMenu(int mode) {
    removeChildren();
    vMode = mode;
    // Mode -1 leaves the screen empty while an answer is awaited, so no button can be pressed
    // meanwhile.
    if (mode == -1) return;
    const double x = Global::vSize.x * 0.5;
    auto text = [this, x](const std::string& label, double y) { SimpleText::create(*this, label, x, y, 1); };
    auto button = [this, x](const std::string& label, double y, void (MenuDev::*handler)(), double scale = 1) {
        SimpleButton::create(
            *this, label, x, y, [this, handler](const rt::Value*) { (this->*handler)(); }, rt::Value(), false, scale);
    };
    Online* session = screenkit::server();
    bool logged = session && session->isLogged();
    // The login type is read apart from the signed-in state: a session that is signed out but
    // still of type "Guest" gets the button to sign in under its name.
    bool guest = session && session->vLoginType == "Guest";
    text("Vex Lane", 50);
    text(Global::vVersion, 70);
    if (logged) {
        Online_User* u = session->vUser.get();
        text("Logged as : " + session->getDisplayName(), 120);
        text("Level " + std::to_string(u->vLevel) + " (xp:" + std::to_string(u->vXP) + ")", 150);
        button("Logout", 180, &MenuDev::logout);
        if (guest) button("Delete Guest account", 250, &MenuDev::logoutGuestDelete);
        button("Splash", 580, &MenuDev::goSplash, 1.5);
        button("Demo Solo", 800, &MenuDev::goDemoSolo);
    } else {
        if (guest) button("Log as " + session->vDisplayName, 130, &MenuDev::loginGuest);
        button("Go Login", 330, &MenuDev::loginGuest);
        button("Demo Offline", 800, &MenuDev::goDemoOffline);
    }
    button("Options", 860, &MenuDev::goOptions);
}

void MenuDev::goWait() { showMenu(-1); }

void MenuDev::loginTestAccount1() {
    auto names = testAccounts();
    // An empty name stands for a missing account; loginPseudo treats it as a failed sign-in.
    loginPseudo(names.empty() ? "" : names[0]);
}

void MenuDev::loginTestAccount2() {
    auto names = testAccounts();
    loginPseudo(names.size() < 2 ? "" : names[1]);
}

void MenuDev::loginPseudo(const std::string& name) {
    goWait();
    Online* session = screenkit::server();
    if (!session || name.empty()) {
        // goWait has already emptied the screen, so this case takes the same way as a refused
        // sign-in: the error box, then the list.
        onLogin(false);
        return;
    }
    session->login({rt::Owner(this), [this](bool ok) { onLogin(ok); }}, name, testPassword());
}

void MenuDev::onLogin(bool success) {
    if (success) {
        goSplash();
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(this, "Login Error", [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<MenuDev>(weak.lock())) self->showMenu(0);
    });
}

void MenuDev::loginGuest() { screenkit::launch("Login"); }

void MenuDev::logout() {
    ::Login::resetSO("");
    if (auto* session = screenkit::server()) session->logout();
    // Drawn after the session's logout, so that the list is chosen from the new state.
    showMenu(0);
}

void MenuDev::logoutGuestDelete() {
    Online* session = screenkit::server();
    std::string name = session ? session->vDisplayName : "";
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(
        this, "Le compte " + Global::escapeHtml(name) + " ne sera plus accessible. Confirmer ?",
        [weak](bool yes, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<MenuDev>(weak.lock())) self->logoutGuestDeleteConfirm(yes);
        },
        MsgBox::TYPE_YESNO);
}

void MenuDev::logoutGuestDeleteConfirm(bool yes) {
    // The list was not removed when the box opened, so a "no" needs no redraw.
    if (!yes) return;
    ::Login::resetSO("");
    if (auto* session = screenkit::server()) session->logout();
    showMenu(0);
}

void MenuDev::goDemoSolo() {
    Online_User* u = screenkit::user();
    // A missing user and an empty team description get the same message, and the list stays in
    // place.
    if (!u || u->getTeamDesc().empty()) {
        screenkit::message(this, "Votre \xC3\xA9quipe n'est pas compl\xC3\xA8te.");
        return;
    }
    screenkit::launch("DemoSolo");
}

void MenuDev::goDemoOffline() { screenkit::launch("DemoOffline"); }

void MenuDev::goOptions() { screenkit::launch("MenuOptions"); }

void MenuDev::goSplash() { screenkit::launch("Home"); }

void MenuDev::startReplay(const std::string& text) {
    // The replay text is handed over before the launch, so that it is set when the replay screen
    // starts. The link is a callable that may be unbound.
    if (AccountLinks::vSetReplay) AccountLinks::vSetReplay(text);
    screenkit::launch("InstantReplay");
}
