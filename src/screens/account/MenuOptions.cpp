/*
 * Builds a list of test buttons whose labels are fixed when drawn, so the setting changes redraw
 * it to show the new value. The gifts share one path: gift replaces the list with a loading text,
 * sends the request and leaves for the main menu when the answer comes. The sign-in test ends in
 * onFacebookMsg, which passes the result to a mail and to a box.
 */
#include "screens/account/MenuOptions.h"

#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SimpleButton.h"
#include "app/SimpleText.h"
#include "app/Store.h"
#include "online/MyFacebook.h"
#include "online/MyShare.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/platform/ProgramInfo.h"
#include "screens/ScreenKit.h"
#include "screens/account/AccountKit.h"

namespace {

constexpr int ADD_LEVELS = 5;
constexpr int GIFT_GOLD = 1000;

}  // namespace

void MenuOptions::init() { showMenu(0); }

void MenuOptions::showMenu(int) {
    removeChildren();
    const double x = Global::vSize.x * 0.5;
    auto button = [this, x](const std::string& label, double y, void (MenuOptions::*handler)()) {
        SimpleButton::create(*this, label, x, y, [this, handler](const rt::Value*) { (this->*handler)(); });
    };
    SimpleText::create(*this, "Options", x, 50, 1);
    SimpleText::create(*this, "Runtime : " + rt::Capabilities::version(), x, 90, 1);
    SimpleText::create(*this, "Runtime : " + rt::programInfo().version, x, 130, 1);
    SimpleText::create(*this,
                       std::string("Vis\xC3\xA9"
                                   "e : ") +
                           (Global::vAiming ? "true" : "false"),
                       x, 230, 1);
    button("Changer", 260, &MenuOptions::changeAiming);
    // The gifts are for an account, so their buttons appear only when there is a user.
    if (screenkit::user()) {
        button("Ajouter 5 level", 500, &MenuOptions::tempAddLevel);
        button("Ajouter 1000 HC", 550, &MenuOptions::tempGiveMoney);
        button("Tonnes de cartes", 600, &MenuOptions::tempGiveFullCards);
    }
    button("Test Share", 700, &MenuOptions::testShare);
    button("Test Facebook", 750, &MenuOptions::testFacebook);
    button("Retour", 860, &MenuOptions::goBack);
}

void MenuOptions::changeAiming() {
    Global::vAiming = !Global::vAiming;
    // The global holds the value for the running program, and the store receives the same value
    // under "aiming".
    store::write("aiming", Global::vAiming);
    showMenu(0);
}

void MenuOptions::changePerso() {
    int count = static_cast<int>(Global::vPersoTab.size());
    // Steps to the next entry and wraps: with 3 entries, 2 is followed by 0. An empty table gives
    // 0, which also avoids a modulo by zero.
    Global::vPersoType = count > 0 ? (Global::vPersoType + 1) % count : 0;
    store::write("persotype", Global::vPersoType);
    showMenu(0);
}

void MenuOptions::gift(const std::string& todo, int value) {
    // Removes the buttons before the request goes out, so a second press cannot send the gift
    // twice. The answer's flag is not read: success and failure both lead back to the main menu.
    goWait();
    if (auto* session = screenkit::server())
        session->tempUpdate({rt::Owner(this), [this](bool) { goBack(); }}, todo, value, "", "");
}

void MenuOptions::tempAddLevel() {
    Online_User* u = screenkit::user();
    // The value sent is the current level plus the step, not the step alone: level 7 sends 12, and
    // with no user it is 5.
    gift("xp", (u ? u->vLevel : 0) + ADD_LEVELS);
}

void MenuOptions::tempGiveMoney() { gift("money", GIFT_GOLD); }

void MenuOptions::tempGiveFullCards() { gift("fullcards", 0); }

void MenuOptions::goWait() {
    removeChildren();
    SimpleText::create(*this, "Loading", Global::vSize.x * 0.5, Global::vSize.y * 0.5, 1);
}

void MenuOptions::goBack() {
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

void MenuOptions::testShare() {
    vShare = rt::make<MyShare>(1, "");
    addChild(vShare);
}

void MenuOptions::testFacebook() {
    // The wrapper is created on first use and kept in the global, so later sign-ins use the same
    // object.
    if (!Global::vMyFacebook) Global::vMyFacebook = std::make_shared<MyFacebook>();
    Global::vMyFacebook->getLogin({rt::Owner(this), [this](const std::string& m) { onFacebookMsg(m); }});
}

void MenuOptions::onFacebookMsg(const std::string& message) {
    // A token is a credential: neither the mail nor the box carries it, only its length
    // (the mail) or its kind (the box). An error text is sent and shown as it is.
    bool token = MyFacebook::isToken(message);
    std::string body = token ? "token:" + Online::mask(MyFacebook::tokenOf(message)) : message;
    std::string address = account::setting("developer-email");
    account::openUrl(address.empty() ? "" : account::mailto(address, FACEBOOK_MAIL_SUBJECT, body),
                     "the developer mail");
    // Only the box gets the escaped form of an error text; the mail body is built from the
    // unescaped one.
    screenkit::message(this, token ? "token:" : Global::escapeHtml(message));
}

void MenuOptions::goOptions() { screenkit::launch("DemoSolo"); }
