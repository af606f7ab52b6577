#include "screens/account/Settings.h"

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/LangChoice.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "display/Toolz.h"
#include "names/DisplayName.h"
#include "online/Login.h"
#include "online/MyFacebook.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/input/KeyboardEvent.h"
#include "runtime/text/TextField.h"
#include "screens/ScreenKit.h"
#include "screens/account/AccountKit.h"
#include "screens/account/Home.h"
#include "screens/match/Matchmaking.h"

using screenkit::bold;
using screenkit::posOf;
using screenkit::server;
using screenkit::setHtml;
using screenkit::setHtmlToFit;
using screenkit::sound;

namespace {

// The name entry's OK button at its drawn size: the art is already the size of the panel's
// other round buttons, and smaller it would be hard to hit with a finger.
constexpr double OK_SCALE = 1;

// The switch frames: 1 on or chosen, 2 off or not chosen.
int switchFrame(bool on) { return on ? 1 : 2; }

// The session holds no usable account after a change of account: the player is told, then the
// login screen signs the stored login in again. The box opens on the current screen, since
// the panel may be gone.
void unexpectedErrorThenLogin() {
    screenkit::message(screenkit::currentScreen(), "Unexpected error",
                       [](bool, const MsgBox::ArgsPtr&) { screenkit::launch("Login"); });
}

}  // namespace

Settings::Settings() { vNewPseudo = ""; }

void Settings::init() {
    // As a full screen (not over the hub) the panel gets the game's background behind it.
    if (Global::vRoot && Global::vRoot->vMenu.get() == this) {
        // The panel fills the screen: the hub's bars would lie over its top and bottom, and
        // over its quit button. The hub brings them back.
        if (Global::vTopBar) Global::vTopBar->hide();
        if (auto bg = symbols::BG_Textured::create()) {
            bg->setX(Global::vSize.x * 0.5);
            bg->setY(Global::vSize.y * 0.5);
            addChildAt(bg, 0);
        }
    }
    if (vAskPseudo) {
        vAskPseudo = false;
        askPseudo();
        return;
    }
    if (vFacebookDirect) {
        vFacebookDirect = false;
        doConnectFacebook(nullptr);
        return;
    }
    showMenu();
    screenkit::pageView("Settings");
}

void Settings::showScreen(int frame) {
    cleanScreen();
    vScreen = symbols::SettingsScreen::create();
    if (!vScreen) return;
    vScreen->gotoAndStop(frame);
    vScreen->setX(Global::vSize.x * 0.5);
    vScreen->setY(Global::vSize.y * 0.5);
    addChild(vScreen);
    auto quit = rt::make<ButtonGrafBitmap>(rt::ArtLibrary::create("MenuButton_Quit"));
    addButton(*vScreen, quit, posOf(vScreen->mcQuit), [this](rt::Event& e) { goQuit(&e); })->setName("btQuit");
}

void Settings::cleanScreen() {
    if (vScreen && vScreen->parent()) vScreen->parent()->removeChild(vScreen.get());
    vScreen = nullptr;
}

void Settings::listen(const std::shared_ptr<rt::MovieClip>& button, void (Settings::*handler)(rt::Event*)) {
    if (!button) return;
    button->addEventListener(input::pressType(), rt::Owner(static_cast<const rt::Lifetime*>(this)),
                             [this, handler](rt::Event& e) { (this->*handler)(&e); });
}

void Settings::unlisten(const std::shared_ptr<rt::MovieClip>& button) {
    if (button) button->removeEventListener(input::pressType(), rt::Owner(static_cast<const rt::Lifetime*>(this)));
}

void Settings::showMenu() {
    sound(&SoundList::onSlide);
    showScreen(FRAME_SETTINGS);
    if (!vScreen) return;
    Online* session = server();
    setHtml(vScreen->txtName, bold(Global::escapeHtml(session ? session->vDisplayName : "")));
    if (session && session->isFacebookLinked()) {
        setHtmlToFit(vScreen->txtFacebookStatus, bold(Global::getText("txtFacebookConnected")));
    } else {
        setHtmlToFit(vScreen->txtFacebookStatus, bold(Global::getText("txtFacebookNotConnected")));
        addButton(*vScreen, rt::ArtLibrary::create("FacebookButton"), posOf(vScreen->mcButton), [this](rt::Event& e) {
            doConnectFacebook(&e);
        })->setName("btConnectFacebook");
    }
    auto lang = rt::make<LangChoice>();
    lang->setName("mcLangChoice");
    lang->setX(posOf(vScreen->mcLang).x);
    lang->setY(posOf(vScreen->mcLang).y);
    vScreen->addChild(lang);
    if (vScreen->txtVersion) vScreen->txtVersion->setText((Global::vServerPreviewFlag ? "v" : "p") + Global::vVersion);
    if (vScreen->btSFX) vScreen->btSFX->setVisible(false);
    listen(vScreen->btMusic, &Settings::toggleMusic);
    listen(vScreen->btSound, &Settings::toggleSounds);
    listen(vScreen->btMail, &Settings::SendMail);
    listen(vScreen->btFacebook, &Settings::goFacebook);
    listen(vScreen->btTwitter, &Settings::goTwitter);
    refreshSoundButton();
    listen(vScreen->btErgoNormal, &Settings::toggleErgo);
    listen(vScreen->btErgoReverse, &Settings::toggleErgo);
    refreshErgo();
}

void Settings::refreshSoundButton() {
    if (!vScreen) return;
    if (vScreen->btMusic) vScreen->btMusic->gotoAndStop(switchFrame(!store::value("music").looseEquals(0)));
    if (vScreen->btSound) vScreen->btSound->gotoAndStop(switchFrame(!store::value("sound").looseEquals(0)));
}

namespace {

// Absent counts as on: the first toggle turns it off.
void toggleStored(const std::string& key) {
    if (store::value(key).isNullish()) store::write(key, 1);
    store::write(key, 1 - store::value(key).toNumber());
}

}  // namespace

void Settings::toggleSounds(rt::Event*) {
    toggleStored("sound");
    if (Global::vSound) Global::vSound->refreshConfig();
    sound(&SoundList::onButton);
    refreshSoundButton();
}

void Settings::toggleMusic(rt::Event*) {
    toggleStored("music");
    if (Global::vSound) Global::vSound->refreshConfig();
    sound(&SoundList::onButton);
    refreshSoundButton();
    sound(&SoundList::afterToggleMusic);
}

void Settings::toggleErgo(rt::Event*) {
    rt::Value ergo = store::value("ergo");
    store::write("ergo", ergo.isNullish() ? -1.0 : -ergo.toNumber());
    Global::vErgoReverse = store::value("ergo").toNumber() < 0;
    refreshErgo();
}

void Settings::refreshErgo() {
    if (!vScreen) return;
    if (vScreen->btErgoNormal) vScreen->btErgoNormal->gotoAndStop(switchFrame(!Global::vErgoReverse));
    if (vScreen->btErgoReverse) vScreen->btErgoReverse->gotoAndStop(switchFrame(Global::vErgoReverse));
}

void Settings::doConnectFacebook(rt::Event*) {
    sound(&SoundList::onButton);
    cleanScreen();
    // A development build with a configured developer token gets it at once from the
    // wrapper, without any sign-in window.
    if (!Global::vMyFacebook) Global::vMyFacebook = std::make_shared<MyFacebook>();
    Global::vMyFacebook->getLogin({rt::Owner(this), [this](const std::string& m) { onFacebookMsg(m); }});
}

void Settings::onFacebookMsg(const std::string& message) {
    if (MyFacebook::isToken(message)) {
        vFacebookToken = MyFacebook::tokenOf(message);
        Global::addLogTrace("Facebook token:");
        cleanScreen();
        if (auto* session = server())
            session->linkFacebook(
                {rt::Owner(this), [this](bool ok, bool isNew, const std::string& id,
                                         const std::string& name) { onFacebookLink(ok, isNew, id, name); }},
                vFacebookToken);
        return;
    }
    Global::addLogTrace("onFacebookMsg:" + message);
    vFacebookDirect = false;
    if (message == MyFacebook::NOT_SUPPORTED) {
        // This game has no social sign-in: the player is told so, and the account is as it
        // was, so the settings show again instead of a sign-in anew that would change nothing.
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::message(this, Global::getText("txtFacebookUnavailable"), [weak](bool, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<Settings>(weak.lock())) self->showMenu();
        });
        return;
    }
    screenkit::launch("Login");
}

void Settings::onFacebookLink(bool success, bool newPlayer, const std::string& userId, const std::string& displayName) {
    if (!success) {
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::message(this, "Unexpected error", [weak](bool, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<Settings>(weak.lock())) self->showMenu();
        });
        return;
    }
    Online* session = server();
    bool sameAccount = session && session->vUser && session->vUser->vUserId == userId;
    if (newPlayer || sameAccount) {
        ::Login::saveSOFacebook(vFacebookToken);
        if (session) session->reloadUser({rt::Owner(this), [this](bool ok) { onFaceboookLogin(ok); }}, userId);
        return;
    }
    vOtherUserId = userId;
    if (vFacebookDirect) {
        vFacebookDirect = false;
        chooseFacebook(nullptr);
        return;
    }
    showScreen(FRAME_CHOICE);
    if (!vScreen) return;
    setHtmlToFit(vScreen->txtFacebookAlreadyLinked,
                 Global::fillText(Global::getText("txtFacebookAlreadyLinked"), {{"#", displayName}}));
    auto other = rt::make<ButtonTextBitmap>("Menu_TextButtonMini", Global::escapeHtml(displayName));
    addButton(*vScreen, other, posOf(vScreen->mcButtonFacebook), [this](rt::Event& e) {
        chooseFacebook(&e);
    })->setName("btChooseFacebook");
    auto current =
        rt::make<ButtonTextBitmap>("Menu_TextButtonMini", Global::escapeHtml(session ? session->vDisplayName : ""));
    addButton(*vScreen, current, posOf(vScreen->mcButtonGuest), [this](rt::Event& e) {
        chooseGuest(&e);
    })->setName("btChooseGuest");
}

void Settings::onFaceboookLogin(bool success) {
    if (success) return askPseudo();
    // The linked account could not be loaded: the stored login is now the social one.
    unexpectedErrorThenLogin();
}

void Settings::chooseFacebook(rt::Event*) {
    cleanScreen();
    Online* session = server();
    if (!session) return;
    // The backend still serves the current account: a sign-in with the social account moves
    // both sides to the other account. Its answer belongs to the session, not to this panel,
    // which the player may close before it comes: the device keeps the account the session
    // moved to whatever is on the screen then.
    std::string token = vFacebookToken;
    session->loginFacebook({rt::Owner(session), [token](bool ok) { onChosenFacebook(token, ok); }}, token);
}

void Settings::onChosenFacebook(const std::string& token, bool success) {
    if (success) {
        ::Login::saveSOFacebook(token);
        Home::vAccountFirstTime = false;
        // A search for an opponent that the player started meanwhile ends before its screen
        // goes, so that the backend seats no one who is no longer waiting.
        if (auto* search = dynamic_cast<Matchmaking*>(screenkit::currentScreen())) search->stopSearch();
        // The hub of the account the session now holds, in place of whatever shows the old one.
        screenkit::launch("Home");
        return;
    }
    // The move failed: the stored login is still the current one; signed in again, the device
    // and the backend show the same account.
    unexpectedErrorThenLogin();
}

void Settings::chooseGuest(rt::Event*) {
    cleanScreen();
    if (auto* session = server()) session->logout();
    screenkit::launch("Login");
}

void Settings::askPseudo() {
    sound(&SoundList::onSlide);
    showScreen(FRAME_PSEUDO);
    if (!vScreen) return;
    setHtmlToFit(vScreen->txtChoosePseudo, bold(Global::getText("txtChoosePseudo")));
    setHtmlToFit(vScreen->txtPseudoLengthMin, bold(Global::getText("txtPseudoLengthMin")));
    if (vScreen->txtPseudo) {
        vScreen->txtPseudo->setType("input");
        // Typing stops at the longest name the backend keeps.
        vScreen->txtPseudo->setMaxChars(names::MAX_CHARACTERS);
        // Return in the entry submits it, as its button does.
        auto onReturn = [this](rt::Event& e) {
            if (static_cast<rt::KeyboardEvent&>(e).keyCode == rt::Keyboard::ENTER) onPseudo(&e);
        };
        vScreen->txtPseudo->addEventListener(rt::KeyboardEvent::KEY_DOWN,
                                             rt::Owner(static_cast<const rt::Lifetime*>(this)), onReturn);
        focusPseudo();
    }
    auto ok = rt::ArtLibrary::create("MenuButton_Ok");
    addButton(
        *vScreen, ok, posOf(vScreen->mcButton), [this](rt::Event& e) { onPseudo(&e); }, OK_SCALE)
        ->setName("btOk");
}

void Settings::onPseudo(rt::Event*) {
    sound(&SoundList::onButton);
    if (!vScreen || !vScreen->txtPseudo) return;
    std::string name = torvik::Toolz::trim(vScreen->txtPseudo->text());
    std::string problem = pseudoProblem(name);
    if (!problem.empty()) {
        vScreen->txtPseudo->setText(name);
        // The box has the keyboard's attention: the entry behind it takes nothing meanwhile.
        if (rt::Stage* st = stage()) st->setFocus(nullptr);
        // Once the player has read why, the keyboard is back in the entry.
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::message(this, Global::fillText(Global::getText(problem), {{"#", std::to_string(PSEUDO_MAX_LENGTH)}}),
                           [weak](bool, const MsgBox::ArgsPtr&) {
                               if (auto self = std::dynamic_pointer_cast<Settings>(weak.lock())) self->focusPseudo();
                           });
        return;
    }
    cleanScreen();
    vNewPseudo = name;
    if (auto* session = server())
        session->setNewPseudo({rt::Owner(this),
                               [this](bool ok) {
                                   if (ok) return onNewPseudo();
                                   // The backend refused the name (taken, invalid, no answer):
                                   // the entry opens again, the player keeps the old name.
                                   std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
                                   screenkit::message(
                                       this, Global::getText("txtErrorOccured"), [weak](bool, const MsgBox::ArgsPtr&) {
                                           if (auto self = std::dynamic_pointer_cast<Settings>(weak.lock()))
                                               self->askPseudo();
                                       });
                               }},
                              name);
}

void Settings::focusPseudo() {
    // The player types at once: the entry takes the keyboard focus.
    rt::Stage* st = stage();
    if (st && vScreen && vScreen->txtPseudo) st->setFocus(vScreen->txtPseudo);
}

std::string Settings::pseudoProblem(const std::string& name) {
    size_t length = account::textLength(name);
    if (length < PSEUDO_MIN_LENGTH) return "txtPseudoLengthMin";
    if (length > PSEUDO_MAX_LENGTH) return "txtPseudoLengthMax";
    // The backend's own rule: the name it would refuse is refused here before it is sent.
    if (!names::validDisplayName(name)) return "txtPseudoInvalid";
    return "";
}

void Settings::onNewPseudo() {
    if (auto* session = server()) session->vDisplayName = vNewPseudo;
    if (vFacebookDirect) {
        vFacebookDirect = false;
        screenkit::launch("Login");
        return;
    }
    sound(&SoundList::onSlide);
    screenkit::launch("Home");
}

void Settings::goSplash() { screenkit::launch("Home"); }

void Settings::goLogin() { screenkit::launch("Login"); }

void Settings::resetLogin() {
    ::Login::resetSO("tutorial");
    screenkit::launch("Login");
}

void Settings::SendMail(rt::Event*) {
    std::string address = account::setting("support-email");
    account::openUrl(address.empty() ? "" : account::mailto(address), "the support mail");
}

void Settings::goFacebook(rt::Event*) { account::openUrl(account::setting("facebook-page"), "the Facebook page"); }

void Settings::goTwitter(rt::Event*) { account::openUrl(account::setting("twitter-page"), "the Twitter page"); }

void Settings::goQuit(rt::Event*) {
    if (vScreen) {
        for (const auto& button :
             {std::static_pointer_cast<rt::MovieClip>(vScreen->btMusic),
              std::static_pointer_cast<rt::MovieClip>(vScreen->btSound),
              std::static_pointer_cast<rt::MovieClip>(vScreen->btMail), vScreen->btFacebook, vScreen->btTwitter})
            unlisten(button);
    }
    sound(&SoundList::onButton);
    if (!Global::vRoot) return;
    // Opened as a full screen (an invitation, the name entry) there is no popup to close:
    // the player goes back to the main flow instead of staying on an empty screen.
    if (Global::vRoot->vMenu.get() == this) {
        Global::vRoot->goMainMenu();
        return;
    }
    Global::vRoot->quitPopup(0.3, false);
}
