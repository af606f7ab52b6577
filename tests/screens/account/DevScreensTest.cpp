// The loading screen's layout, and the developer screens: the options' gifts and aiming
// switch, the developer menu's guest removal, automatic test sign-in and solo demo check.
#include "app/SimpleButton.h"
#include "app/SimpleText.h"
#include "app/Store.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/Online_User.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/settings/Settings.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/AccountTest.h"
#include "screens/account/Home.h"
#include "screens/account/Loading.h"
#include "screens/account/MenuDev.h"
#include "screens/account/MenuOptions.h"

namespace accounttest {
namespace {

// The labels of the simple buttons and texts a screen shows, in order.
std::vector<std::string> labels(const rt::DisplayObjectContainer& screen) {
    std::vector<std::string> out;
    for (const auto& child : screen.children()) {
        rt::DisplayObjectContainer* art = nullptr;
        // A child that is neither type, or has no art yet, leaves `art` null and is skipped. The
        // plain pointer stays valid because the child holds the art.
        if (auto b = std::dynamic_pointer_cast<SimpleButton>(child)) art = b->vButton.get();
        if (auto t = std::dynamic_pointer_cast<SimpleText>(child)) art = t->vGraf.get();
        if (!art) continue;
        if (auto field = art->getChild<rt::TextField>("txtTitle")) out.push_back(field->text());
    }
    return out;
}

// Compares whole labels, so a part of a label does not count as a match.
bool has(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

using DevScreensTest = AccountTest;

TEST_F(DevScreensTest, TheLoadingScreenIsLaidOutOnTheDesignScreenAndShowsNoProgress) {
    open("Loading");
    auto loading = screen<Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(Global::vLoading, loading);
    ASSERT_EQ(loading->numChildren(), 5);
    struct Case {
        int index;
        double x, y;
    };
    // Heights are taken from the 960-high design screen: 0.42 of it is 403.2, 0.8 is 768, and 52
    // up from the bottom is 908. Child 4, the invitation, is checked on its own below.
    const Case cases[] = {{0, 320, 480}, {1, 320, 0.42 * 960}, {2, 320, 0.8 * 960}, {3, 320, 960 - 52}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(loading->getChildAt(c.index)->x(), c.x) << c.index;
        EXPECT_DOUBLE_EQ(loading->getChildAt(c.index)->y(), c.y) << c.index;
    }
    EXPECT_EQ(loading->getChildAt(2)->scaleX(), 2);
    auto invite = std::dynamic_pointer_cast<symbols::Logo_Invite>(loading->getChildAt(4));
    ASSERT_NE(invite, nullptr);
    std::string before = invite->txtInvite->text();
    // The loading text may stand among other words, so it is searched for rather than compared.
    EXPECT_NE(before.find(Global::getText("txtLoadingConnection")), std::string::npos);
    // addInfo must leave the visible text as it was, which is why the text was kept beforehand.
    loading->addInfo("Login type:guest");
    EXPECT_EQ(invite->txtInvite->text(), before);
}

TEST_F(DevScreensTest, OptionsOfferGiftsOnlyToASignedInAccount) {
    // Opened before connect, so the first list of labels is that of a player who is not signed in.
    open("MenuOptions");
    auto options = screen<MenuOptions>();
    ASSERT_NE(options, nullptr);
    EXPECT_FALSE(has(labels(*options), "Ajouter 5 level"));
    EXPECT_TRUE(has(labels(*options), "Test Share"));

    connect();
    Json details = onlinetest::accountDetails("U1");
    details["scriptData"]["XP"]["level"] = 7;
    signIn(details);
    // The screen was built before the sign-in, so its list is drawn again by hand to take in the
    // account.
    options->showMenu();
    ASSERT_TRUE(has(labels(*options), "Ajouter 5 level"));
    options->tempAddLevel();
    // While the gift is under way the list holds this one label, so no second gift can be picked.
    EXPECT_EQ(labels(*options), std::vector<std::string>{"Loading"});
    Json gift = rig->lastEvent("Temp_Update");
    EXPECT_EQ(gift.value("todo", ""), "xp");
    // The request carries the new level, not the increase: 7 + 5 = 12.
    EXPECT_EQ(gift.value("value", 0), 12);
    rig->answerData(gift, Json::object());
    // The answered gift makes the session reload the account, so last() is now that later request.
    rig->answer(rig->last(), onlinetest::accountDetails("U1"));
    advance(500);
    EXPECT_NE(screen<Home>(), nullptr) << "back to the main flow once the account is reloaded";
}

TEST_F(DevScreensTest, TwoAimingSwitchesRestoreTheFirstValue) {
    open("MenuOptions");
    auto options = screen<MenuOptions>();
    ASSERT_NE(options, nullptr);
    // resetGlobals left vAiming false, so the first switch must give true. Each switch is checked
    // in the static and in the store.
    options->changeAiming();
    EXPECT_TRUE(Global::vAiming);
    EXPECT_TRUE(store::value("aiming").toBool());
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "e" would become part of \xA9.
    EXPECT_TRUE(has(labels(*options),
                    "Vis\xC3\xA9"
                    "e : true"));
    options->changeAiming();
    EXPECT_FALSE(Global::vAiming);
    EXPECT_FALSE(store::value("aiming").toBool());
}

// Records the addresses the game asks the platform to open.
struct FakeUrlOpener : rt::UrlOpener {
    // The log belongs to the test, since the opener itself is handed over to PlatformServices. It
    // must outlive the opener.
    std::vector<std::string>* opened;
    explicit FakeUrlOpener(std::vector<std::string>* o) : opened(o) {}
    bool open(const std::string& url) override {
        opened->push_back(url);
        return true;
    }
};

TEST_F(DevScreensTest, TheSocialTestMailsTheAnswerButNeverAToken) {
    std::vector<std::string> opened;
    rt::PlatformServices::setUrlOpener(std::make_unique<FakeUrlOpener>(&opened));
    rt::Settings settings;
    defineAccountSettings(settings);
    settings.set("developer-email", "dev@example.org");
    // The current settings are a pointer to this local object, so they are set back to null before
    // the test ends.
    rt::Settings::setCurrent(&settings);
    open("MenuOptions");
    struct Case {
        std::string answer, shown, body;
    };
    // A token is mailed as its length only; an error text as it is.
    const Case cases[] = {{"token:SECRET", "token:", "token%3A%3C6%20characters"},
                          {"Facebook not supported", "Facebook not supported", "Facebook%20not%20supported"}};
    // SECRET has six letters, so the first body decodes to "token:<6 characters". The box shows
    // just "token:" for it, while the error text appears unchanged in both places.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Emptied each round, so that the size check counts the mails of this case alone.
        opened.clear();
        screen<MenuOptions>()->onFacebookMsg(c.answer);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].rfind("mailto:dev@example.org?subject=", 0), 0u);
        EXPECT_NE(opened[0].find("body=" + c.body), std::string::npos) << opened[0];
        EXPECT_EQ(opened[0].find("SECRET"), std::string::npos) << "the token is not in the mail";
        EXPECT_EQ(boxText(), c.shown);
        // The box is closed so that the next case starts without one on top.
        ASSERT_TRUE(answerBox());
    }
    // The token must stay out of the traces too, not just out of the mail and the box.
    EXPECT_EQ(traced("SECRET"), 0);
    rt::Settings::setCurrent(nullptr);
    rt::PlatformServices::setUrlOpener(nullptr);
}

TEST_F(DevScreensTest, DeletingTheGuestLoginSignsOutAndKeepsTheId) {
    connect();
    signIn(onlinetest::accountDetails("U1"));
    ::Login::saveSOGuest("UI_KEPT00000001", "IOS");
    open("MenuDev");
    auto menu = screen<MenuDev>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(has(labels(*menu), "Delete Guest account"));
    // This only asks the question; the login is removed once the box is answered with yes.
    menu->logoutGuestDelete();
    EXPECT_NE(boxText().find("ne sera plus accessible"), std::string::npos);
    ASSERT_TRUE(answerBox(true));
    // The emptied type ends the guest login, while the id stays stored beside it.
    EXPECT_EQ(store::value("login_type").toString(), "");
    EXPECT_EQ(store::value("login_id").toString(), "UI_KEPT00000001");
    EXPECT_FALSE(online().isLogged());
    // The labels are read again because the menu changes once the session is signed out.
    auto shown = labels(*menu);
    EXPECT_TRUE(has(shown, "Go Login"));
    EXPECT_FALSE(has(shown, "Log as Player")) << "the login type is empty now";
}

TEST_F(DevScreensTest, TheAutomaticTestSignInRunsOnce) {
    rt::Settings settings;
    defineAccountSettings(settings);
    settings.set("test-accounts", "alice,bob");
    settings.set("test-password", "secret7");
    rt::Settings::setCurrent(&settings);
    connect();
    // Set before the menu opens, since opening it is what starts the sign-in. The session is
    // connected but not signed in at this point.
    Global::vAutolog = true;
    open("MenuDev");
    Json login = rig->last();
    EXPECT_EQ(login.value("@class", ""), ".AuthenticationRequest");
    // The first name of the comma-separated list is used.
    EXPECT_EQ(login.value("userName", ""), "alice");
    EXPECT_EQ(login.value("password", ""), "secret7");
    // The flag is already cleared when the request goes out, before any answer, so a refusal
    // cannot start it again.
    EXPECT_FALSE(Global::vAutolog);
    rig->answerError(login, {{"DETAILS", "UNRECOGNISED"}});
    advance(100);
    EXPECT_EQ(boxText(), "Login Error");
    ASSERT_TRUE(answerBox());
    // Counted after the refusal has been dealt with, so any further request would come from the
    // second opening.
    size_t sent = rig->requests().size();
    open("MenuDev");
    EXPECT_EQ(rig->requests().size(), sent) << "no second automatic sign-in";
    EXPECT_TRUE(has(labels(*screen<MenuDev>()), "Go Login"));
    rt::Settings::setCurrent(nullptr);
}

TEST_F(DevScreensTest, TheSoloDemoNeedsACompleteTeam) {
    connect();
    Json details = onlinetest::accountDetails("U1");
    // One piece is taken out before signIn, because the session builds the account from the
    // details it is given there.
    details["scriptData"]["Characters"].erase("PA_003");
    signIn(details);
    open("MenuDev");
    screen<MenuDev>()->goDemoSolo();
    EXPECT_EQ(boxText(), "Votre \xC3\xA9quipe n'est pas compl\xC3\xA8te.");
    // Gives a launch time to happen: launched() counts traces, and a check made at once could miss
    // a late one.
    advance(100);
    EXPECT_EQ(launched("DemoSolo"), 0);
}

}  // namespace
}  // namespace accounttest
