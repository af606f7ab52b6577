// The settings: the sound, music and aiming switches from an empty store, the name entry
// (too short, refused, accepted), the social link's three outcomes, and the way out of the
// full-screen form.
#include "app/Store.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/MyFacebook.h"
#include "online/Online_User.h"
#include "runtime/display/Stage.h"
#include "runtime/input/InputRouter.h"
#include "runtime/text/TextField.h"
#include "runtime/window/TextInputFocus.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Login.h"
#include "screens/account/Settings.h"

namespace accounttest {
namespace {

struct SettingsTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        connect();
        signIn(onlinetest::accountDetails("U1"));
    }
    std::shared_ptr<Settings> openSettings() {
        openPopup("Settings");
        return popup<Settings>();
    }
    // Starts the social link from the settings popup with a provider that hands out a token.
    std::shared_ptr<Settings> link() {
        Global::vMyFacebook = std::make_shared<MyFacebook>(std::make_unique<FakeSignIn>(true, "TOKEN9"));
        auto settings = openSettings();
        EXPECT_TRUE(press("btConnectFacebook"));
        return settings;
    }
    void answerLink(const Json& members) {
        Json answer = {{"@class", ".AuthenticationResponse"}, {"scriptData", onlinetest::serverConfig()}};
        answer.update(members);
        rig->answer(lastOf(".FacebookConnectRequest"), answer);
        advance(100);
    }
};

TEST_F(SettingsTest, SwitchesStartOnAndToggleFromAnEmptyStore) {
    auto settings = openSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_SETTINGS);
    EXPECT_FALSE(settings->vScreen->btSFX->visible());
    struct Case {
        const char* name;
        std::function<std::shared_ptr<rt::MovieClip>()> button;
        const char* key;
        double first, second;
    };
    auto& s = *settings;
    const Case cases[] = {
        {"sound", [&s] { return s.vScreen->btSound; }, "sound", 0, 1},
        {"music", [&s] { return s.vScreen->btMusic; }, "music", 0, 1},
        {"aiming", [&s] { return s.vScreen->btErgoNormal; }, "ergo", -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = c.button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->currentFrame(), 1) << "absent counts as on (or normal)";
        ASSERT_TRUE(press(button->name()));
        EXPECT_EQ(store::value(c.key).toNumber(), c.first);
        EXPECT_EQ(c.button()->currentFrame(), 2);
        ASSERT_TRUE(press(button->name()));
        EXPECT_EQ(store::value(c.key).toNumber(), c.second);
        EXPECT_EQ(c.button()->currentFrame(), 1);
    }
    // The reversed aiming was on between the two presses; the other button follows the style.
    EXPECT_FALSE(Global::vErgoReverse);
    EXPECT_EQ(settings->vScreen->btErgoReverse->currentFrame(), 2);
}

TEST_F(SettingsTest, TheSocialStatusFollowsTheStoredLogin) {
    auto settings = openSettings();
    EXPECT_NE(find("btConnectFacebook"), nullptr);
    EXPECT_EQ(settings->vScreen->txtFacebookStatus->text(), Global::getText("txtFacebookNotConnected"));
    root->quitPopup();
    advance(600);
    ::Login::saveSOFacebook("TOKEN");
    settings = openSettings();
    EXPECT_EQ(find("btConnectFacebook"), nullptr);
    EXPECT_EQ(settings->vScreen->txtFacebookStatus->text(), Global::getText("txtFacebookConnected"));
    EXPECT_EQ(settings->vScreen->txtVersion->text(), "v" + Global::vVersion);
}

TEST_F(SettingsTest, TheNameEntryRefusesShortNamesAndKeepsTheOldNameWhenRefused) {
    Settings::vAskPseudo = true;
    open("Settings");
    auto settings = screen<Settings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_PSEUDO);
    EXPECT_FALSE(Settings::vAskPseudo);
    // The entry has the keyboard: typed text goes to it without a touch, up to the longest
    // name the backend keeps.
    EXPECT_EQ(stage->focus(), settings->vScreen->txtPseudo);
    EXPECT_EQ(settings->vScreen->txtPseudo->maxChars(), 16);

    // Keys as the window gives them: a click anywhere but on the entry takes the keyboard.
    rt::TextInputFocus keys(*stage);
    auto click = [&](const std::string& name) {
        rt::DisplayObject* target = find(name);
        ASSERT_NE(target, nullptr) << name;
        rt::Point at = centreOf(*target);
        keys.pointerDown(at.x, at.y);
        press(*target);
    };
    keys.text("  Abcd ");
    click("btOk");
    EXPECT_EQ(settings->vScreen->txtPseudo->text(), "Abcd");
    EXPECT_EQ(boxText(), Global::getText("txtPseudoLengthMin"));
    EXPECT_EQ(lastOf(".ChangeUserDetailsRequest"), Json());
    EXPECT_EQ(keys.focused(), nullptr);
    ASSERT_TRUE(answerBox());
    advance(500);
    // The box read, the keyboard is back in the entry.
    EXPECT_EQ(keys.focused(), settings->vScreen->txtPseudo);
    keys.text("e");
    EXPECT_EQ(settings->vScreen->txtPseudo->text(), "Abcde");

    // A name of five characters, one of them outside ASCII.
    settings->vScreen->txtPseudo->setText("Zo\xC3\xABla");
    ASSERT_TRUE(press("btOk"));
    EXPECT_EQ(settings->vScreen, nullptr) << "the panel goes while the request runs";
    rig->answerError(lastOf(".ChangeUserDetailsRequest"), {{"displayName", "TAKEN"}});
    advance(100);
    EXPECT_EQ(boxText(), Global::getText("txtErrorOccured"));
    EXPECT_EQ(online().vDisplayName, "Player");
    ASSERT_TRUE(answerBox());
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_PSEUDO);

    // Too long for the backend, or without enough characters that show: refused here.
    struct Refused {
        std::string name, key;
    };
    const Refused refused[] = {
        {"Abcdefghijklmnopq", "txtPseudoLengthMax"},                                           // 17 characters
        {"ab\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B", "txtPseudoInvalid"},                        // zero-width spaces
        {"\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4\xE3\x85\xA4", "txtPseudoInvalid"},  // fillers
        {"Abc\tdef", "txtPseudoInvalid"},
        {"Ze\xCC\x81\xCC\x81\xCC\x81ro", "txtPseudoInvalid"},  // three accents stacked on one letter
        {"Zo<b>la", "txtPseudoInvalid"},                       // markup
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.key);
        settings->vScreen->txtPseudo->setText(r.name);
        ASSERT_TRUE(press("btOk"));
        EXPECT_EQ(boxText(), Global::fillText(Global::getText(r.key), {{"#", "16"}}));
        EXPECT_EQ(lastOf(".ChangeUserDetailsRequest").value("displayName", ""), "Zo\xC3\xABla") << "nothing more sent";
        ASSERT_TRUE(answerBox());
    }

    settings->vScreen->txtPseudo->setText("Zorro");
    ASSERT_TRUE(press("btOk"));
    Json change = lastOf(".ChangeUserDetailsRequest");
    EXPECT_EQ(change.value("displayName", ""), "Zorro");
    rig->answer(change, {{"@class", ".ChangeUserDetailsResponse"}});
    advance(500);
    EXPECT_EQ(online().vDisplayName, "Zorro");
    EXPECT_NE(screen<Home>(), nullptr);
}

// Return in the name entry (the window's Return and keypad Enter both come this way) does
// what its button does: a name too short is refused in a box, which has the keyboard until it
// is read; a good name is sent.
TEST_F(SettingsTest, ReturnSubmitsTheNameEntryAsItsButtonDoes) {
    Settings::vAskPseudo = true;
    open("Settings");
    auto settings = screen<Settings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->vScreen, nullptr);
    rt::TextInputFocus keys(*stage);
    ASSERT_EQ(keys.focused(), settings->vScreen->txtPseudo);
    keys.text("Abc");
    keys.enter();
    EXPECT_EQ(boxText(), Global::getText("txtPseudoLengthMin"));
    EXPECT_EQ(keys.focused(), nullptr);
    keys.text("x");
    keys.enter();  // nothing: the entry behind the box has no focus
    EXPECT_EQ(settings->vScreen->txtPseudo->text(), "Abc");
    ASSERT_TRUE(answerBox());
    advance(500);
    EXPECT_EQ(boxText(), "") << "one box for one Return";
    EXPECT_EQ(lastOf(".ChangeUserDetailsRequest"), Json());

    ASSERT_EQ(keys.focused(), settings->vScreen->txtPseudo);
    keys.text("de");
    keys.enter();
    EXPECT_EQ(lastOf(".ChangeUserDetailsRequest").value("displayName", ""), "Abcde");
    EXPECT_EQ(settings->vScreen, nullptr) << "the panel goes while the request runs, as after the button";
    keys.enter();
    int sent = 0;
    for (const Json& r : rig->requests()) sent += r.value("@class", "") == ".ChangeUserDetailsRequest";
    EXPECT_EQ(sent, 1);
}

TEST_F(SettingsTest, LinkingANewSocialAccountStoresItAndAsksForAName) {
    link();
    EXPECT_EQ(lastOf(".FacebookConnectRequest").value("accessToken", ""), "TOKEN9");
    EXPECT_EQ(traced("TOKEN9"), 0);
    answerLink({{"userId", "U1"}, {"displayName", "Player"}, {"newPlayer", true}});
    EXPECT_EQ(store::value("login_type").toString(), "facebook");
    rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U1"));
    advance(200);
    auto settings = popup<Settings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_PSEUDO);
}

// The link succeeded but the account cannot be loaded: the player is told, and the login
// screen signs the stored social login in again.
TEST_F(SettingsTest, ALinkedAccountThatCannotBeLoadedIsSaidAndSignedInAgain) {
    link();
    answerLink({{"userId", "U1"}, {"displayName", "Player"}, {"newPlayer", true}});
    rig->answerError(lastOf(".AccountDetailsRequest"), {{"request", "TOO_FAST"}});
    advance(100);
    EXPECT_EQ(boxText(), "Unexpected error");
    auto signIns = [&] {
        int n = 0;
        for (const auto& r : rig->requests()) n += r.value("@class", "") == ".FacebookConnectRequest";
        return n;
    };
    int before = signIns();
    ASSERT_TRUE(answerBox());
    advance(300);
    EXPECT_NE(screen<account::Login>(), nullptr);
    EXPECT_EQ(signIns(), before + 1);
    EXPECT_EQ(lastOf(".FacebookConnectRequest").value("accessToken", ""), "TOKEN9");
}

TEST_F(SettingsTest, ASocialAccountOfAnotherPlayerOffersTheChoice) {
    auto settings = link();
    answerLink({{"userId", "U2"}, {"displayName", "Other <b>"}, {"newPlayer", false}});
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_CHOICE);
    EXPECT_NE(settings->vScreen->txtFacebookAlreadyLinked->text().find("Other <b>"), std::string::npos)
        << "the name shows as written, not as markup";
    EXPECT_NE(find("btChooseGuest"), nullptr);
    EXPECT_TRUE(store::value("login_type").isUndefined()) << "nothing stored before the choice";
    EXPECT_EQ(online().vUser->vUserId, "U1") << "the device keeps the current account until the choice";
    advance(300);
    size_t before = rig->requests().size();
    ASSERT_TRUE(press("btChooseFacebook"));
    // The choice signs in with the social account (no linking): the backend moves then.
    auto sent = rig->requests();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().value("@class", ""), ".FacebookConnectRequest");
    EXPECT_EQ(sent.back().value("accessToken", ""), "TOKEN9");
    EXPECT_FALSE(sent.back().contains("doNotLinkToCurrentPlayer"));
    EXPECT_TRUE(store::value("login_type").isUndefined()) << "stored once the sign-in succeeded";
    answerLink({{"userId", "U2"}, {"displayName", "Other"}, {"newPlayer", false}});
    rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U2", "Other"));
    advance(500);
    EXPECT_EQ(store::value("login_type").toString(), "facebook");
    EXPECT_EQ(online().vUser->vUserId, "U2");
    EXPECT_NE(screen<Home>(), nullptr);
}

// The player chooses the other account, then taps beside the popup before the answer comes:
// the popup is gone, but the device follows the session all the same. The stored login, the
// session and the hub name the other account, and the next start signs it in.
TEST_F(SettingsTest, TheChosenAccountIsKeptWhenThePopupClosesBeforeTheAnswer) {
    ::Login::saveSOGuest("UI_GUEST0000001", "IOS");
    open("Home");
    link();
    answerLink({{"userId", "U2"}, {"displayName", "Other"}, {"newPlayer", false}});
    advance(300);
    ASSERT_TRUE(press("btChooseFacebook"));
    stage->input().mouseDown(4, 4);  // beside the panel: the backdrop closes the popup
    stage->input().mouseUp(4, 4);
    advance(1000);
    ASSERT_EQ(popup<Settings>(), nullptr) << "the popup is gone before the answer";
    answerLink({{"userId", "U2"}, {"displayName", "Other"}, {"newPlayer", false}});
    rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U2", "Other"));
    advance(500);
    EXPECT_EQ(online().vUser->vUserId, "U2");
    EXPECT_EQ(store::value("login_type").toString(), "facebook");
    EXPECT_EQ(::Login::getSOToken(), "TOKEN9");
    auto hub = screen<Home>();
    ASSERT_NE(hub, nullptr);
    auto profile = std::dynamic_pointer_cast<symbols::ProfileGraf>(hub->layerMenu->getChildByName("mcProfile"));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->txtName->text(), "Other") << "the hub shows the account the session holds";
    // The next start signs the chosen account in.
    size_t before = rig->requests().size();
    open("Login");
    auto sent = rig->requests();
    ASSERT_GT(sent.size(), before);
    EXPECT_EQ(sent.back().value("@class", ""), ".FacebookConnectRequest");
    EXPECT_EQ(sent.back().value("accessToken", ""), "TOKEN9");
}

// The other account's sign-in fails: the stored login stays the current one and the login
// screen signs it in again, so that device and backend keep the same account.
TEST_F(SettingsTest, AFailedMoveToTheOtherAccountKeepsTheCurrentOne) {
    ::Login::saveSOGuest("UI_GUEST0000001", "IOS");
    link();
    answerLink({{"userId", "U2"}, {"displayName", "Other"}, {"newPlayer", false}});
    advance(300);
    ASSERT_TRUE(press("btChooseFacebook"));
    rig->answerError(lastOf(".FacebookConnectRequest"), {{"accessToken", "NOTAUTHORIZED"}});
    advance(100);
    EXPECT_EQ(boxText(), "Unexpected error");
    EXPECT_EQ(store::value("login_type").toString(), "guest");
    EXPECT_EQ(online().vUser->vUserId, "U1");
    ASSERT_TRUE(answerBox());
    advance(300);
    EXPECT_NE(screen<account::Login>(), nullptr) << "the login screen signs the stored guest in again";
    EXPECT_EQ(lastOf(".DeviceAuthenticationRequest").value("deviceId", ""), "UI_GUEST0000001");
}

TEST_F(SettingsTest, AFailedLinkSaysSoAndShowsTheSettingsAgain) {
    auto settings = link();
    rig->answerError(lastOf(".FacebookConnectRequest"), {{"accessToken", "NOTACCEPTED"}});
    advance(100);
    EXPECT_EQ(boxText(), "Unexpected error");
    ASSERT_TRUE(answerBox());
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_SETTINGS);
}

// A game without social sign-in: the social button says so, and the popup stays open with
// the settings, the account as it was (no sign-in anew).
TEST_F(SettingsTest, WithoutSocialSignInTheSocialButtonSaysSoAndThePopupStays) {
    open("Home");
    auto settings = openSettings();
    ASSERT_NE(settings, nullptr);
    size_t sent = rig->requests().size();
    ASSERT_TRUE(press("btConnectFacebook"));
    EXPECT_EQ(boxText(), Global::getText("txtFacebookUnavailable"));
    ASSERT_TRUE(answerBox());
    EXPECT_EQ(popup<Settings>(), settings) << "the popup stays open";
    ASSERT_NE(settings->vScreen, nullptr);
    EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_SETTINGS);
    EXPECT_NE(find("btConnectFacebook"), nullptr);
    EXPECT_EQ(pending(), "");
    EXPECT_EQ(rig->requests().size(), sent) << "nothing was sent";
}

TEST_F(SettingsTest, QuittingTheFullScreenFormGoesBackToTheMainFlow) {
    Settings::vAskPseudo = true;
    open("Settings");
    ASSERT_TRUE(press("btQuit"));
    advance(300);
    EXPECT_NE(screen<Home>(), nullptr);
}

}  // namespace
}  // namespace accounttest
