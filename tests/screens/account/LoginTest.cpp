// The login screen: what each stored login leads to, a new guest from the account choice to
// the hub, a fresh id that the backend says is taken, a stored guest whose sign-in keeps
// failing, the social sign-in refused or cancelled, and the funnel events, each reported
// once per run.
#include <set>
#include "app/ScreenLinks.h"
#include "app/Store.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/MyFacebook.h"
#include "online/Online_User.h"
#include "runtime/host/Host.h"
#include "runtime/store/SecretStore.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Login.h"
#include "screens/account/Settings.h"
#include "screens/match/Tutorial.h"

namespace accounttest {
namespace {

struct Named : MenuXXX {
    std::string name;
    explicit Named(std::string n) : name(std::move(n)) {}
};

struct LoginTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        ScreenRegistry::add("Tutorial", [] { return rt::make<Named>("Tutorial"); });
        connect();
    }
    std::string shownName() const {
        auto named = screen<Named>();
        return named ? named->name : (screen<account::Login>() ? "Login" : (screen<Home>() ? "Home" : ""));
    }
    // Answers the last guest sign-in and the account load that follows it.
    void answerGuest(bool newPlayer) {
        rig->answer(lastOf(".DeviceAuthenticationRequest"), {{"@class", ".AuthenticationResponse"},
                                                             {"userId", "U1"},
                                                             {"displayName", "Guest 1"},
                                                             {"newPlayer", newPlayer},
                                                             {"scriptData", onlinetest::serverConfig()}});
        rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U1"));
        advance(100);
    }
    void chooseAccount() {
        store::write("login_type", "tutorialdone");
        open("Login");
        advance(500);  // the buttons are drawn
    }
};

TEST_F(LoginTest, TheStoredLoginDecidesWhatHappens) {
    struct Case {
        const char* name;
        std::function<void()> store;
        std::string screen;   // the screen shown after the answer-less start
        std::string request;  // the sign-in request sent ("" none)
        std::string member, value;
    };
    const Case cases[] = {
        {"first run", [] {}, "Tutorial", "", "", ""},
        {"cleared", [] { store::write("login_type", ""); }, "Tutorial", "", "", ""},
        {"guest",
         [] {
             store::write("login_type", "guest");
             store::write("login_id", "UI_STORED000001");
             store::write("login_os", "IOS");
         },
         "Login", ".DeviceAuthenticationRequest", "deviceId", "UI_STORED000001"},
        {"guest without id", [] { store::write("login_type", "guest"); }, "Tutorial", "", "", ""},
        {"social", [] { ::Login::saveSOFacebook("TOKEN:WITH:COLONS"); }, "Login", ".FacebookConnectRequest",
         "accessToken", "TOKEN:WITH:COLONS"},
        {"tutorial done", [] { store::write("login_type", "tutorialdone"); }, "Login", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto so = rt::SharedObject::getLocal(Global::SO_ID);
        so->data = nlohmann::json::object();
        so->flush();
        c.store();
        size_t before = rig->requests().size();
        open("Login");
        EXPECT_EQ(shownName(), c.screen);
        auto sent = rig->requests();
        if (std::string(c.name) == "guest without id") {
            EXPECT_EQ(store::value("login_type").toString(), "");
        }
        if (c.request.empty()) {
            for (size_t i = before; i < sent.size(); ++i)
                EXPECT_NE(sent[i].value("@class", ""), ".DeviceAuthenticationRequest");
            continue;
        }
        ASSERT_GT(sent.size(), before);
        EXPECT_EQ(sent.back().value("@class", ""), c.request);
        EXPECT_EQ(sent.back().value(c.member, ""), c.value);
    }
    EXPECT_EQ(traced("TOKEN:WITH:COLONS"), 0) << "the token is never traced";
    EXPECT_EQ(traced("UI_STORED000001"), 0) << "the device id is never traced";
}

TEST_F(LoginTest, ANewGuestFromTheAccountChoiceReachesTheHub) {
    // The tutorial's last funnel step was 4 s ago: the account choice's seconds count from it.
    Tutorial::vFunnelTimer = rt::getTimer() - 4000;
    chooseAccount();
    auto login = screen<account::Login>();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(login->vScreen, nullptr);
    EXPECT_EQ(login->vScreen->currentFrame(), 38);
    EXPECT_TRUE(Home::vAccountFirstTime);
    EXPECT_EQ(analytics->count("event Funnel|ChooseAccount Start|Timer|4"), 1);

    ASSERT_TRUE(press("btChoiceGuest"));
    Json auth = lastOf(".DeviceAuthenticationRequest");
    std::string id = auth.value("deviceId", "");
    EXPECT_EQ(id.rfind("UI_", 0), 0u);
    EXPECT_EQ(auth.value("deviceOS", ""), "IOS");
    // Stored before the answer, so that the account the backend makes is never lost.
    EXPECT_EQ(store::value("login_type").toString(), "guest");
    EXPECT_EQ(store::value("login_id").toString(), id);
    EXPECT_EQ(login->vScreen, nullptr);

    answerGuest(true);
    advance(500);
    auto home = screen<Home>();
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(Home::vAccountFirstTime) << "the welcome is played once";
    EXPECT_EQ(analytics->countStarting("event Funnel|ChooseAccount goGuest|Timer|"), 1);
    EXPECT_EQ(analytics->count("view Login"), 1);
    EXPECT_EQ(analytics->count("view Home"), 1);
}

TEST_F(LoginTest, AFreshGuestIdThatIsTakenIsReplacedThenReported) {
    chooseAccount();
    std::vector<std::string> ids;
    ASSERT_TRUE(press("btChoiceGuest"));
    for (int i = 0; i < account::Login::MAX_NEW_GUEST_TRIES; ++i) {
        ids.push_back(lastOf(".DeviceAuthenticationRequest").value("deviceId", ""));
        answerGuest(false);
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "each try has a new id";
    EXPECT_EQ(lastOf(".DeviceAuthenticationRequest").value("deviceId", ""), ids.back()) << "no fourth try";
    EXPECT_EQ(boxText(), "Sign-in failed. Please try again.");
    EXPECT_EQ(store::value("login_type").toString(), "tutorialdone");
    EXPECT_FALSE(online().isLogged());
    ASSERT_TRUE(answerBox());
    auto login = screen<account::Login>();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(login->vScreen, nullptr) << "back on the account choice";
}

TEST(LoginBackOff, ThePauseDoublesAfterEachFailureUpToAMinute) {
    const double expected[] = {0, 1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int failures = 0; failures < 10; ++failures)
        EXPECT_EQ(::Login::retryDelay(failures), expected[failures]) << failures;
    EXPECT_EQ(::Login::retryDelay(1000), 60);
}

// A stored guest that the backend keeps refusing: no sign-in loop. The login screen waits
// 1 s, then 2 s before trying again; at the third failure it shows the error and the account
// choice, whose guest button signs the same guest in again after the next pause (4 s).
TEST_F(LoginTest, AStoredGuestThatKeepsFailingBacksOffThenOffersTheAccountChoice) {
    store::write("login_type", "guest");
    store::write("login_id", "UI_STORED000001");
    store::write("login_os", "IOS");
    auto attempts = [&] {
        int n = 0;
        for (const auto& r : rig->requests()) n += r.value("@class", "") == ".DeviceAuthenticationRequest";
        return n;
    };
    auto refuse = [&] {
        rig->answerError(lastOf(".DeviceAuthenticationRequest"), {{"deviceId", "INVALID"}});
        advance(50);  // the session opens the login screen again
    };
    open("Login");
    ASSERT_EQ(attempts(), 1);
    refuse();
    advance(800);
    EXPECT_EQ(attempts(), 1) << "nothing before the pause of 1 s";
    advance(300);
    ASSERT_EQ(attempts(), 2);
    refuse();
    advance(1800);
    EXPECT_EQ(attempts(), 2) << "nothing before the pause of 2 s";
    advance(300);
    ASSERT_EQ(attempts(), 3);
    refuse();
    advance(500);
    EXPECT_EQ(boxText(), Global::getText("txtLoginError"));
    advance(5000);
    EXPECT_EQ(attempts(), 3) << "no sign-in by itself after the third failure";
    auto closeErrorThenChoose = [&] {
        ASSERT_TRUE(answerBox());
        advance(500);
        auto login = screen<account::Login>();
        ASSERT_NE(login, nullptr);
        ASSERT_NE(login->vScreen, nullptr) << "the account choice";
        ASSERT_TRUE(press("btChoiceGuest"));
    };
    // The guest button keeps the stored guest: the same id (the pause of 4 s is over).
    closeErrorThenChoose();
    ASSERT_EQ(attempts(), 4);
    EXPECT_EQ(lastOf(".DeviceAuthenticationRequest").value("deviceId", ""), "UI_STORED000001");
    // A fourth failure: the error and the choice again; the guest now waits 8 s.
    refuse();
    advance(500);
    EXPECT_EQ(boxText(), Global::getText("txtLoginError"));
    closeErrorThenChoose();
    EXPECT_EQ(attempts(), 4) << "the pause after four failures is not over";
    EXPECT_NE(find("mcWaiting"), nullptr);
    advance(8000);
    ASSERT_EQ(attempts(), 5);
    EXPECT_EQ(lastOf(".DeviceAuthenticationRequest").value("deviceId", ""), "UI_STORED000001");
    answerGuest(false);
    advance(500);
    EXPECT_NE(screen<Home>(), nullptr);
    EXPECT_EQ(::Login::signInFailures(), 0) << "a success ends the count";
    EXPECT_EQ(store::value("login_id").toString(), "UI_STORED000001");
}

// Every sign-in of the stored login that does not end with the account loaded counts for the
// pause, whatever the backend answered: a sign-in without the server's configuration (the
// session opens the login screen again at once), an account it cannot load, and a stored
// social login as well as a stored guest.
TEST_F(LoginTest, EverySignInThatDoesNotReachTheAccountBacksOff) {
    struct Row {
        const char* name;
        bool social;
        bool configured;  // the answer carries the configuration (then the account load fails)
    };
    const Row rows[] = {{"guest, no configuration", false, false},
                        {"guest, account not loaded", false, true},
                        {"social, no configuration", true, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ::Login::onSignInDone();
        if (r.social) {
            ::Login::saveSOFacebook("TOKEN5");
        } else {
            ::Login::saveSOGuest("UI_STORED000002", "IOS");
        }
        const std::string cls = r.social ? ".FacebookConnectRequest" : ".DeviceAuthenticationRequest";
        auto attempts = [&] {
            int n = 0;
            for (const auto& q : rig->requests()) n += q.value("@class", "") == cls;
            return n;
        };
        auto fail = [&] {
            Json answer = {{"@class", ".AuthenticationResponse"}, {"userId", "U1"}, {"displayName", "Player"}};
            if (r.configured) answer["scriptData"] = onlinetest::serverConfig();
            rig->answer(lastOf(cls), answer);
            if (r.configured) rig->answerError(lastOf(".AccountDetailsRequest"), {{"request", "TOO_FAST"}});
            advance(50);  // the login screen again
        };
        int before = attempts();
        open("Login");
        ASSERT_EQ(attempts(), before + 1);
        fail();
        advance(800);
        EXPECT_EQ(attempts(), before + 1) << "nothing before the pause of 1 s";
        advance(300);
        ASSERT_EQ(attempts(), before + 2);
        if (r.social) {
            EXPECT_EQ(lastOf(cls).value("accessToken", ""), "TOKEN5");
        }
        fail();
        advance(1800);
        EXPECT_EQ(attempts(), before + 2) << "nothing before the pause of 2 s";
        advance(300);
        ASSERT_EQ(attempts(), before + 3);
        fail();
        advance(500);
        EXPECT_EQ(boxText(), Global::getText("txtLoginError"));
        advance(5000);
        EXPECT_EQ(attempts(), before + 3) << "no sign-in by itself after the third failure";
        ASSERT_TRUE(answerBox());
        advance(500);
        auto login = screen<account::Login>();
        ASSERT_NE(login, nullptr);
        EXPECT_NE(login->vScreen, nullptr) << "the account choice";
    }
}

TEST_F(LoginTest, SocialSignInCancelledOrRefusedEndsOnTheAccountChoice) {
    struct Case {
        const char* name;
        bool providerOk;
        bool backendAccepts;
    };
    const Case cases[] = {{"cancelled", false, false}, {"refused by the backend", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Global::vMyFacebook = std::make_shared<MyFacebook>(std::make_unique<FakeSignIn>(c.providerOk, "TOKEN1"));
        chooseAccount();
        ASSERT_TRUE(press("btChoiceFacebook"));
        if (c.providerOk) {
            Json connect = lastOf(".FacebookConnectRequest");
            EXPECT_EQ(connect.value("accessToken", ""), "TOKEN1");
            rig->answerError(connect, {{"accessToken", "NOTACCEPTED"}});
            advance(100);
        }
        EXPECT_EQ(boxText(), Global::getText("txtFacebookCancelled"));
        EXPECT_EQ(store::value("login_type").toString(), "tutorialdone");
        EXPECT_EQ(rt::SecretStore().get("login_token"), std::nullopt) << "a refused token is not kept";
        ASSERT_TRUE(answerBox());
        ASSERT_NE(screen<account::Login>(), nullptr);
        EXPECT_NE(screen<account::Login>()->vScreen, nullptr);
    }
    // Each funnel step once per run, however often the player goes through it.
    EXPECT_EQ(analytics->countStarting("event Funnel|ChooseAccount goFacebook|"), 1);
    EXPECT_EQ(analytics->countStarting("event Funnel|ChooseAccount FacebookFail|"), 1);
    EXPECT_EQ(analytics->countStarting("event Funnel|ChooseAccount FacebookSuccess|"), 1);
}

TEST_F(LoginTest, AKnownSocialPlayerGoesHomeAndANewOneChoosesAName) {
    for (bool newPlayer : {false, true}) {
        SCOPED_TRACE(newPlayer ? "new" : "known");
        Global::vMyFacebook = std::make_shared<MyFacebook>(std::make_unique<FakeSignIn>(true, "TOKEN2"));
        chooseAccount();
        ASSERT_TRUE(press("btChoiceFacebook"));
        rig->answer(lastOf(".FacebookConnectRequest"), {{"@class", ".AuthenticationResponse"},
                                                        {"userId", "U7"},
                                                        {"displayName", "Social"},
                                                        {"newPlayer", newPlayer},
                                                        {"scriptData", onlinetest::serverConfig()}});
        rig->answer(lastOf(".AccountDetailsRequest"), onlinetest::accountDetails("U7"));
        advance(500);
        EXPECT_EQ(store::value("login_type").toString(), "facebook");
        EXPECT_EQ(rt::SecretStore().get("login_token").value_or(""), "TOKEN2");
        if (newPlayer) {
            auto settings = screen<Settings>();
            ASSERT_NE(settings, nullptr) << "the name entry opens as a screen";
            ASSERT_NE(settings->vScreen, nullptr);
            EXPECT_EQ(settings->vScreen->currentFrame(), Settings::FRAME_PSEUDO);
            EXPECT_FALSE(Settings::vAskPseudo);
        } else {
            EXPECT_NE(screen<Home>(), nullptr);
            EXPECT_FALSE(Home::vAccountFirstTime);
        }
    }
}

}  // namespace
}  // namespace accounttest
