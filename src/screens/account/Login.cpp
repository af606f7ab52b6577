/*
 * Chooses the way into the game from the stored login type. A stored guest or social login is sent
 * to the backend, a finished tutorial leads to the account choice, and anything else opens the
 * tutorial. The answers come back to onLoginGuest and onLoginFaceboook, which open the next screen
 * or show an error whose closing runs init again. Because init reads the store afresh, what is
 * saved or reset before an error decides where the player lands next. The guest id and system name
 * must be set before a guest request is sent.
 */
#include "screens/account/Login.h"

#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/TopBar.h"
#include "app/Waiting.h"
#include "art/ArtClasses.h"
#include "online/MyFacebook.h"
#include "online/Online.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/host/Host.h"
#include "runtime/store/SharedObject.h"
#include "screens/ScreenKit.h"
#include "screens/account/Home.h"
#include "screens/account/Settings.h"
#include "screens/match/Tutorial.h"

using screenkit::bold;
using screenkit::message;
using screenkit::posOf;
using screenkit::server;
using screenkit::setHtmlToFit;

namespace account {

namespace {

constexpr int CHOICE_FRAME = 38;

// A value that is not a string counts as present but gives an empty text, so callers that need the
// text test it for being empty.
std::string storedText(const nlohmann::json& data, const char* key, bool& present) {
    auto it = data.find(key);
    present = it != data.end() && !it->is_null();
    return present && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

void Login::init() {
    screenkit::pageView("Login");
    doLogin();
}

void Login::doLogin() {
    auto so = rt::SharedObject::getLocal(Global::SO_ID);
    vGuestOS = "IOS";
    bool present = false;
    std::string type = storedText(so->data, "login_type", present);
    Global::addLogTrace("login_type=" + type);
    Main::addLoadingInfo("Login type:" + type);

    if (type == "guest") {
        bool hasId = false;
        std::string id = storedText(so->data, "login_id", hasId);
        // The device id signs the guest in: the trace shows only whether one is stored.
        Global::addLogTrace(std::string("login_id=") + (id.empty() ? "null" : Online::mask(id)));
        // A guest login without an id cannot be sent. The store is reset and init starts over,
        // which relies on the reset taking the guest type away, or it would come back here.
        if (id.empty()) {
            resetSO("");
            init();
            return;
        }
        vGuestUniqueId = id;
        std::string os = getSOOs();
        // Without a stored system name the default set at the top of doLogin stays.
        if (!os.empty()) vGuestOS = os;
        signInStored(&Login::sendGuestSignIn);
        return;
    }
    if (type == "facebook") {
        signInStored(&Login::sendSocialSignIn);
        return;
    }
    if (type == "tutorialdone") {
        Global::addLogTrace("Ask Guest or Facebook");
        goChooseAccount();
        return;
    }
    if (Global::vRoot) Global::vRoot->launchMenu("Tutorial", 0.01);
}

void Login::goChooseAccount() {
    if (Global::vTopBar) Global::vTopBar->hide();
    // Assumes a new account for now. onLoginFaceboook clears the flag again when the social
    // account turns out to exist already.
    Home::vAccountFirstTime = true;
    Global::vHitPoints = true;
    // Removes an earlier choice or spinner first, so coming back here does not stack two screens.
    cleanScreen();
    if (Global::vRoot) Global::vRoot->removeLoading();

    // The background is found by name and kept from one visit to the next, at index 0 so that it
    // stays behind.
    if (!getChildByName("mcBackground")) {
        if (auto bg = symbols::BG_Textured::create()) {
            bg->setName("mcBackground");
            bg->setX(Global::vSize.x * 0.5);
            bg->setY(Global::vSize.y * 0.5);
            addChildAt(bg, 0);
        }
    }
    vScreen = symbols::SettingsScreen::create();
    if (!vScreen) return;
    vScreen->gotoAndStop(CHOICE_FRAME);
    vScreen->setX(Global::vSize.x * 0.5);
    vScreen->setY(Global::vSize.y * 0.5);
    addChild(vScreen);

    const std::pair<std::shared_ptr<rt::TextField>, const char*> texts[] = {
        {vScreen->txtIntroInvite, "txtIntroInvite"},
        {vScreen->txtIntroQuestion, "txtIntroQuestion"},
        {vScreen->txtIntroAdvice, "txtIntroAdvice"},
        {vScreen->txtIntroBenefits, "txtIntroBenefits"},
        {vScreen->txtIntroBenefitsContents, "txtIntroBenefitsContents"},
        {vScreen->txtIntroNoPost, "txtIntroNoPost"},
    };
    for (const auto& [field, key] : texts) setHtmlToFit(field, bold(Global::getText(key)));

    auto facebook = rt::ArtLibrary::create("FacebookButton");
    auto button =
        addButton(*vScreen, facebook, posOf(vScreen->mcButtonFacebook), [this](rt::Event& e) { onChoiceFacebook(&e); });
    button->setName("btChoiceFacebook");
    auto guest = rt::make<ButtonTextBitmap>("Menu_TextButtonDoubleLine", Global::getText("txtIntroGuest"));
    button = addButton(*vScreen, guest, posOf(vScreen->mcButtonGuest), [this](rt::Event& e) { onChoiceGuest(&e); });
    button->setName("btChoiceGuest");
    doStats("ChooseAccount Start");
}

void Login::onChoiceGuest(rt::Event*) {
    cleanScreen();
    std::string stored = getSOGuestId();
    // Both conditions are needed: without an earlier failure, or without a usable stored id, the
    // choice makes a new guest.
    if (vAfterFailure && isGuestId(stored)) {
        // The stored guest failed to sign in: it is signed in again (after the pause), not
        // replaced, so that its account is never lost.
        vGuestNewAccount = false;
        // The id and system name are put back in the fields because sendGuestSignIn takes them
        // from there.
        vGuestUniqueId = stored;
        vGuestOS = getSOOs().empty() ? "IOS" : getSOOs();
        signInAfterPause(&Login::sendGuestSignIn);
    } else {
        vGuestNewAccount = true;
        // The count starts at 0 for this choice, and startNewGuest raises it to 1 before the first
        // request.
        vGuestTries = 0;
        startNewGuest();
    }
    doStats("ChooseAccount goGuest");
}

void Login::signInStored(void (Login::*send)()) {
    // Once the failures reach the limit no request is sent, and the player is asked instead.
    if (signInFailures() >= FAILURES_BEFORE_CHOICE) return failedThenChoose();
    signInAfterPause(send);
}

// The wait is in milliseconds, and zero or less sends at once. A wait of 4200 is traced as 5 s
// because the seconds are rounded up.
void Login::signInAfterPause(void (Login::*send)()) {
    double wait = retryWait();
    if (wait <= 0) return (this->*send)();
    Global::addLogTrace("sign-in again in " + std::to_string(static_cast<int>(std::ceil(wait / 1000))) + " s");
    // Behind the loading screen when it is shown; on the account choice's background a
    // spinner says that something is under way.
    if (!Global::vLoading && !vWaiting) {
        vWaiting = rt::make<Waiting>(Global::vSize.x * 0.5, Global::vSize.y * 0.5);
        vWaiting->setName("mcWaiting");
        addChild(vWaiting);
    }
    // The request is put together when the pause ends, so it uses the id, system name or token
    // that is current at that moment.
    rt::callLater(wait, rt::Owner(this), [this, send] { (this->*send)(); });
}

void Login::sendGuestSignIn() {
    if (auto* session = server())
        session->loginGuestAccount(
            {rt::Owner(this), [this](const std::string& name, bool newPlayer) { onLoginGuest(name, newPlayer); }},
            vGuestOS, vGuestUniqueId);
}

void Login::sendSocialSignIn() {
    // The token signs the player in: it is read from the secrets file here and never traced.
    if (auto* session = server())
        session->loginFacebook({rt::Owner(this), [this](bool ok) { onLoginFaceboook(ok); }}, getSOToken());
}

void Login::failedThenChoose() {
    // The error box is shown once in this screen's life, and later failures go straight to the
    // choice. The flag also makes the guest button there retry the stored guest.
    if (vAfterFailure) return goChooseAccount();
    vAfterFailure = true;
    if (Global::vRoot) Global::vRoot->removeLoading();
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    message(this, Global::getText("txtLoginError"), [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<Login>(weak.lock())) self->goChooseAccount();
    });
}

// A new guest: a fresh device id, stored before the request so that the account the backend
// creates for it is never lost, then the sign-in.
void Login::startNewGuest() {
    ++vGuestTries;
    vGuestUniqueId = Online::getUniqueId();
    vGuestOS = "IOS";
    saveSOGuest(vGuestUniqueId, vGuestOS);
    if (auto* session = server())
        session->loginGuestAccount(
            {rt::Owner(this), [this](const std::string& name, bool newPlayer) { onLoginGuest(name, newPlayer); }},
            vGuestOS, vGuestUniqueId);
}

void Login::onChoiceFacebook(rt::Event*) {
    cleanScreen();
    // The social login object is made on first use and then shared through Global.
    if (!Global::vMyFacebook) Global::vMyFacebook = std::make_shared<MyFacebook>();
    Global::vMyFacebook->getLogin({rt::Owner(this), [this](const std::string& m) { onFacebookMsg(m); }});
    doStats("ChooseAccount goFacebook");
}

void Login::onFacebookMsg(const std::string& message) {
    if (MyFacebook::isToken(message)) {
        // The whole rest of the message is the token: a token may itself hold ':'.
        vFacebookToken = MyFacebook::tokenOf(message);
        // Saved before the backend has accepted it. If the sign-in is refused, onLoginFaceboook
        // changes the stored state before init reads it again.
        saveSOFacebook(vFacebookToken);
        if (auto* session = server())
            session->loginFacebook({rt::Owner(this), [this](bool ok) { onLoginFaceboook(ok); }}, vFacebookToken);
        doStats("ChooseAccount FacebookSuccess");
        return;
    }
    Global::addLogTrace("onFacebookMsg:" + message);
    messageThenInit("txtFacebookCancelled");
    doStats("ChooseAccount FacebookFail");
}

void Login::onLoginGuest(const std::string& displayName, bool newPlayer) {
    Global::addLogTrace("onLoginGuest DisplayName=" + displayName + " New=" + (newPlayer ? "true" : "false"));
    // A new guest was asked for, so an existing account is not accepted here. For a stored guest
    // the flag is false and the same answer is the normal one.
    if (vGuestNewAccount && !newPlayer) {
        // The fresh id already belonged to an account: another fresh id is tried, since
        // signing in again with this one would meet the same answer for ever.
        if (auto* session = server()) session->logout();
        // With a limit of 3, the answers to tries 1 and 2 start another one and the answer to try
        // 3 gives up.
        if (vGuestTries < MAX_NEW_GUEST_TRIES) {
            startNewGuest();
            return;
        }
        vGuestNewAccount = false;
        // Called before the message, since closing the box runs init, which picks its path from
        // the stored type.
        onTutorialDone();
        messageThenInit("txtLoginError");
        return;
    }
    saveSOGuest(vGuestUniqueId, vGuestOS);
    // A player who was on the way to connect a social account goes on to the settings rather than
    // to the hub.
    if (Settings::vFacebookDirect) {
        if (Global::vRoot) Global::vRoot->launchMenu("Settings", 0.01);
        return;
    }
    goSplash();
}

void Login::onLoginFaceboook(bool success) {
    Main::addLoadingInfo(std::string("onLoginFaceboook:") + (success ? "true" : "false"));
    if (!success) {
        onTutorialDone();
        messageThenInit("txtFacebookCancelled");
        return;
    }
    // The token field is empty when a stored login was used, because sendSocialSignIn reads the
    // token from the store. The test keeps that stored token from being replaced by an empty one.
    if (!vFacebookToken.empty()) saveSOFacebook(vFacebookToken);
    // A new social account goes to the settings with the name question set, and vAccountFirstTime
    // is left as it was for the hub to use later.
    if (server() && server()->vFacebookNewPlayer) {
        Settings::vAskPseudo = true;
        if (Global::vRoot) Global::vRoot->launchMenu("Settings", 0.01);
        return;
    }
    Home::vAccountFirstTime = false;
    goSplash();
}

void Login::onLogin(bool success) {
    if (success) {
        goSplash();
        return;
    }
    // The stored login is dropped before the message, so that init does not send the same login
    // again.
    resetSO("");
    messageThenInit("txtLoginError");
}

void Login::goSplash() {
    if (Global::vRoot) Global::vRoot->launchMenu("Home", 0.01);
}

void Login::cleanScreen() {
    // The parent is checked because the object may already have been taken off this screen, and
    // removeChild is meant for a present child.
    if (vScreen && vScreen->parent() == this) removeChild(vScreen);
    vScreen = nullptr;
    if (vWaiting && vWaiting->parent() == this) removeChild(vWaiting);
    vWaiting = nullptr;
}

void Login::doStats(const std::string& action) {
    // A repeated action returns before the timer is touched, so it does not shorten the next
    // step's time.
    if (!vStatsDone.insert(action).second) return;
    int now = rt::getTimer();
    // Rounds to the nearest second: 2400 ms gives 2 and 2600 ms gives 3.
    int seconds = static_cast<int>(std::floor((now - Tutorial::vFunnelTimer) / 1000.0 + 0.5));
    // Moved to now, so the next step counts from this one and not from the start.
    Tutorial::vFunnelTimer = now;
    screenkit::event("Funnel", action, "Timer", seconds);
}

void Login::messageThenInit(const std::string& key) {
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    message(this, Global::getText(key), [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<Login>(weak.lock())) self->init();
    });
}

}  // namespace account
