// Navigation and lifecycle of the root: screen launches, popups and their close callbacks,
// what survives a restart (nothing started on the old layers), the connection steps, the
// background and back, a language change, and fitting the layers to the screen.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/AutoResize.h"
#include "app/GAStats.h"
#include "app/Input.h"
#include "app/Lang.h"
#include "app/MatchLink.h"
#include "app/MenuMsg.h"
#include "app/MenuXXX.h"
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "app/TopBar.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/tween/Tween.h"

namespace {

// A screen that counts its instances and its lifecycle calls.
struct Screen : MenuXXX {
    std::string name;
    // Points at the test's own list, which must outlive the screen.
    std::vector<std::string>* log;
    Screen(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) { log->push_back("new " + name); }
    void onDeactivate(rt::Event&) override { log->push_back("deactivate " + name); }
    void onReactivate(rt::Event&) override { log->push_back("reactivate " + name); }
};

struct MainTest : apptest::ShellTest {
    std::vector<std::string> log;
    void SetUp() override {
        ShellTest::SetUp();
        // Registered after the base SetUp, because resetGlobal clears the screen registry there.
        for (const char* name : {"Home", "Login", "Shop", "Tutorial", "Settings", "Loading"})
            ScreenRegistry::add(name, [this, name] { return rt::make<Screen>(name, &log); });
    }
    // An empty text means no screen at all; "other" means one that is not a test Screen, such as
    // the message screen of a restart.
    std::string current() const {
        auto s = std::dynamic_pointer_cast<Screen>(root->vMenu);
        return s ? s->name : root->vMenu ? "other" : "";
    }
};

TEST_F(MainTest, ASecondLaunchWhilePendingIsDropped) {
    root->launchMenu("Home");
    // The first launch keeps its place while it is pending, so Shop is never even constructed.
    root->launchMenu("Shop");
    advance(50);
    EXPECT_EQ(log, (std::vector<std::string>{"new Home"}));
    EXPECT_EQ(current(), "Home");
    EXPECT_EQ(root->vMenu->parent(), root->layerMenu.get());
    root->launchMenu("Shop");
    EXPECT_EQ(root->vMenu, nullptr);  // the old screen goes at once
    advance(50);
    EXPECT_EQ(current(), "Shop");
}

TEST_F(MainTest, ALaunchsFollowUpRunsOnceItsScreenIsInPlaceAndNotAfterARestart) {
    std::vector<std::string> seen;
    root->launchMenu("Home", 0.01, [&] { seen.push_back(current()); });
    root->launchMenu("Shop", 0.01, [&] { seen.push_back("second " + current()); });  // joins the pending one
    EXPECT_TRUE(seen.empty());
    advance(50);
    // Shop itself was dropped, but its follow-up was kept and finds Home in place. The callbacks
    // run in the order of the launches, each of them once.
    EXPECT_EQ(seen, (std::vector<std::string>{"Home", "second Home"}));
    advance(500);
    EXPECT_EQ(seen.size(), 2u);

    root->launchMenu("Shop", 0.01, [&] { seen.push_back("after restart"); });
    // The restart comes while the launch is pending, and must drop the follow-up together with the
    // screen.
    root->restartApp(true);
    advance(500);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(MainTest, ScreensRegisterByClassName) {
    // The registered name need not match the name of the C++ class; the launch goes by the
    // registered one.
    struct Shirts : MenuXXX {};
    ScreenRegistry::add<Shirts>("ShirtManager");
    root->launchMenu("ShirtManager");
    advance(50);
    EXPECT_NE(std::dynamic_pointer_cast<Shirts>(root->vMenu), nullptr);
}

TEST_F(MainTest, AMissingScreenStopsTheLaunchWithATrace) {
    root->launchMenu("TeamManager");
    advance(50);
    EXPECT_EQ(root->vMenu, nullptr);
    // The name of the failed launch must be cleared, so that it does not stay behind as a pending
    // one.
    EXPECT_TRUE(root->vNextMenu.empty());
    EXPECT_EQ(tracesWith("no screen TeamManager").size(), 1u);
}

TEST_F(MainTest, PopupsCloseTowardsTheirOriginAndCallBackOnce) {
    struct Case {
        std::optional<rt::Point> from;
        rt::Point towards;
    };
    // A popup opened without an origin shrinks towards the centre of the design area, (320, 480).
    const Case cases[] = {{std::nullopt, rt::Point(320, 480)}, {rt::Point(100, 200), rt::Point(100, 200)}};
    for (const auto& c : cases) {
        int closed = 0;
        root->launchPopup("Settings", c.from, [&] { ++closed; });
        advance(400);
        ASSERT_EQ(root->layerPopup->numChildren(), 2);
        auto popup = root->layerPopup->getChildAt(1);
        root->quitPopup();
        // The closing is checked at four moments: at 250 ms the popup is shrinking, at 330 it is
        // still there, at 370 the layer is empty but the callback has not run, and by 420 it has
        // run. It must come after the layer is cleared, and only once.
        advance(250);
        // Shrinking on the line from where it stands (the origin) towards its point.
        EXPECT_GT(popup->x(), c.towards.x * 0.3);
        // Equal shares of both target coordinates mean that the popup is on the straight line from
        // (0, 0) to its point.
        EXPECT_NEAR(popup->x() / c.towards.x, popup->y() / c.towards.y, 1e-9);
        EXPECT_LT(popup->scaleX(), 0.7);
        advance(80);
        EXPECT_EQ(root->layerPopup->numChildren(), 2);
        advance(40);
        EXPECT_EQ(root->layerPopup->numChildren(), 0);
        EXPECT_EQ(closed, 0);
        advance(50);
        EXPECT_EQ(closed, 1);
        advance(1000);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(MainTest, ALoneLoadingScreenFadesOut) {
    auto loading = rt::make<Screen>("Loading", &log);
    root->layerPopup->addChild(loading);
    root->quitPopup();
    // The removal falls between 340 and 360 ms after the call.
    advance(340);
    EXPECT_EQ(root->layerPopup->numChildren(), 1);
    advance(20);
    EXPECT_EQ(root->layerPopup->numChildren(), 0);
    // Two message boxes, without any popup ever opened, shrink towards the corner.
    MsgBox::create(root.get(), "one");
    MsgBox::create(root.get(), "two");
    advance(400);
    // This reference keeps the box alive after it has left the layer, so its last position can
    // still be read.
    auto top = root->layerPopup->getChildAt(1);
    root->quitPopup();
    advance(360);
    EXPECT_NEAR(top->x(), 0, 1);
    EXPECT_EQ(root->layerPopup->numChildren(), 0);
}

TEST_F(MainTest, NothingStartedOnTheOldLayersRunsAfterARestart) {
    // Four things are left pending when the restart comes: a popup, its closing, a launch and the
    // delayed invitation to reconnect. The wait of two seconds is longer than any of them needs.
    int closed = 0;
    root->launchPopup("Settings", std::nullopt, [&] { ++closed; });
    root->quitPopup();
    root->launchMenu("Shop");
    root->onCantConnect();
    root->restartApp(true);
    advance(2000);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "new Shop"), 0);
    EXPECT_NE(std::dynamic_pointer_cast<MenuMsg>(root->vMenu), nullptr);
    // The only box is the connection-lost message; the can't-connect invitation died with the old layers.
    int boxes = 0;
    for (const auto& c : root->layerPopup->children()) boxes += std::dynamic_pointer_cast<MsgBox>(c) ? 1 : 0;
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(root->vDeactivated);

    // With false the restart takes the layers down and builds none, so layerMenu is null
    // afterwards.
    root->restartApp(false);
    advance(100);
    EXPECT_EQ(root->layerMenu, nullptr);
    EXPECT_EQ(root->numChildren(), 0);
}

// A screen whose press handler navigates away, then goes on with its own members.
struct Leaver : MenuXXX {
    std::function<void()> navigate;
    std::vector<std::string>* log;
    std::string name = "Leaver";
    Leaver(std::function<void()> n, std::vector<std::string>* l) : navigate(std::move(n)), log(l) {
        auto area = rt::make<rt::Sprite>();
        area->graphics().beginFill(0x336699);
        area->graphics().drawRect(0, 0, 640, 960);
        addChild(area);
        area->addEventListener(input::pressType(), this, [this](rt::Event&) { onPress(); });
    }
    void onPress() {
        // A weak reference shows whether navigate() freed the screen without keeping it alive.
        std::weak_ptr<rt::DisplayObject> self = weak_from_this();
        // Tied to this screen, so it must be dropped with it; its delay of 0 would otherwise let
        // it run on the next frame.
        rt::Tween::delayedCall(0, this, [this] { log->push_back("a call of the screen that went"); });
        navigate();
        // Reads a member after leaving, which needs the screen to stay alive until its own handler
        // has returned.
        log->push_back(std::string(self.expired() ? "freed " : "still here ") + name);
    }
};

TEST_F(MainTest, AScreenLeftFromItsOwnHandlerLastsUntilTheFrameEnds) {
    auto session = apptest::bindSession();
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"launch", [this] { root->launchMenu("Home"); }},
        {"main menu", [this] { root->goMainMenu(); }},
        {"reconnect", [this] { root->reconnectServer(); }},
        {"restart", [this] { root->restartApp(true); }},
    };
    for (const auto& [way, navigate] : ways) {
        SCOPED_TRACE(way);
        // Each way starts from new layers, as the ones before it may have replaced or emptied
        // them.
        root->initLayers();
        log.clear();
        auto leaver = rt::make<Leaver>(navigate, &log);
        std::weak_ptr<rt::DisplayObject> weak = leaver;
        root->vMenu = leaver;
        root->layerMenu->addChild(leaver);
        // From here on only the shell holds the screen. A reference kept by the test would stop it
        // from ever expiring.
        leaver.reset();
        press(320, 480);
        // It went on reading itself after it was left; what it started ends with it.
        EXPECT_EQ(std::count(log.begin(), log.end(), "still here Leaver"), 1);
        advance(100);
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(std::count(log.begin(), log.end(), "a call of the screen that went"), 0);
    }
}

TEST_F(MainTest, CantConnectInvitesToReconnect) {
    auto session = apptest::bindSession();
    root->onCantConnect();
    // The invitation is delayed: nothing shows at 900 ms, and by 1500 ms the box is there. The
    // press in the middle accepts it, which forces a login and disconnects the session.
    advance(900);
    EXPECT_EQ(root->layerPopup->numChildren(), 0);
    advance(600);
    ASSERT_EQ(root->layerPopup->numChildren(), 1);
    press(320, 480);
    advance(400);
    EXPECT_TRUE(root->vForceLogin);
    EXPECT_GE(session->disconnects, 1);
    EXPECT_NE(root->layerMenu, nullptr);  // the layers were built again
}

TEST_F(MainTest, ConnectionSteps) {
    auto session = apptest::bindSession();
    Global::vLoading = rt::make<Screen>("Loading", &log);
    root->initServer();
    EXPECT_EQ(session->initCalls, 1);
    session->logged = false;
    // A connection without a logged-in account leads to the login screen.
    session->onConnect(true);
    advance(50);
    EXPECT_EQ(current(), "Login");

    session->logged = true;
    root->goMainMenu();
    advance(50);
    EXPECT_EQ(current(), "Home");
    EXPECT_NE(Global::vSound->vMusicChannel, nullptr);

    // A forced login wins over a session that is logged in, and is used up by that one connection.
    root->vForceLogin = true;
    session->onConnect(true);
    advance(50);
    EXPECT_EQ(current(), "Login");
    EXPECT_FALSE(root->vForceLogin);

    session->onConnect(false);
    advance(50);
    EXPECT_EQ(current(), "Login");

    Global::vTopBar = TopBar::create();
    // A lost connection removes the top bar at once and makes the next connection ask for a login.
    session->onDisconnect();
    EXPECT_EQ(Global::vTopBar, nullptr);
    EXPECT_TRUE(root->vForceLogin);
    EXPECT_GE(session->disconnects, 1);
}

struct FakeMatch : MatchLink {
    // Has no start value, so the test must set it before the shell can call the match.
    std::vector<std::string>* log;
    void onTimebankDeactivate() override { log->push_back("timebank off"); }
    void onTimebankReactivate() override { log->push_back("timebank on"); }
    bool hasTouchControls() const override { return false; }
};

TEST_F(MainTest, BackgroundAndBack) {
    auto analytics = std::make_shared<apptest::FakeAnalytics>();
    Global::vStats = std::make_shared<GAStats>("id", analytics);
    Global::vStats->Stats_PageView("Home");
    FakeMatch match;
    match.log = &log;
    // Only the address is used, to make vGame non-null: the link below ignores its argument and
    // returns the fake match.
    alignas(8) char controller[8] = {};
    Global::vGame = reinterpret_cast<match::VRN_Main*>(controller);
    Global::vGameLink = [&match](match::VRN_Main&) -> MatchLink* { return &match; };
    root->launchMenu("Home");
    advance(50);
    // Drops the "new Home" entry, so that the first trip to the background starts at index 0.
    log.clear();

    struct Case {
        double awayMs;
        bool reconnects;
    };
    // The limit lies between 120.9 and 121 seconds away, which fits a count of whole seconds that
    // has to exceed 120.
    for (const Case c : {Case{120900, false}, Case{121000, true}}) {
        root->vForceLogin = false;
        rt::Event off(rt::Event::DEACTIVATE), on(rt::Event::ACTIVATE);
        root->deactivate(off);
        host->skip(c.awayMs);
        root->reactivate(on);
        EXPECT_EQ(root->vForceLogin, c.reconnects) << c.awayMs;
    }
    // On both ways the match hears of the change before the screen does.
    EXPECT_EQ(log[0], "timebank off");
    EXPECT_EQ(log[1], "deactivate Home");
    EXPECT_EQ(log[2], "timebank on");
    EXPECT_EQ(log[3], "reactivate Home");
    EXPECT_EQ(analytics->lines[2].rfind("event Deactivate|Home|Timer|", 0), 0u) << analytics->lines[2];
    // Both the bytes and the fake match are locals, so the registry must let go of them before the
    // test ends.
    Global::vGame = nullptr;
}

TEST_F(MainTest, LanguageChange) {
    auto session = apptest::bindSession();
    session->logged = true;
    TempDir assets;
    // The folder holds the German file alone, with just the one text the test looks up.
    assets.write("lang/text_de.xml", "<texts><txtLowBarTab3>Start</txtLowBarTab3></texts>");
    rt::AssetFiles::setRoot(assets.str());
    Global::vTopBar = TopBar::create();
    Global::vTopBar->setTab(3);
    root->changeLang("de");
    EXPECT_EQ(session->langs, (std::vector<std::string>{"de"}));
    EXPECT_EQ(Global::vLang->vCur, "de");
    // The new table is current at once, but its file has not loaded yet, so the look-up is empty
    // until the frames have run. Then the tab is reset to -1 and the main menu starts again.
    EXPECT_EQ(Global::getText("txtLowBarTab3"), "");
    advance(50);
    EXPECT_EQ(Global::getText("txtLowBarTab3"), "Start");
    EXPECT_EQ(Global::vTopBar->vCurTab, -1);
    EXPECT_EQ(current(), "Home");
}

TEST_F(MainTest, LayersFitTheScreen) {
    struct Case {
        double w, h;
        double x, y, scale;
    };
    // The smaller of the two ratios to 640 by 960 is the scale, and what is left over is halved.
    // For 750 by 1334 that is 750 / 640 = 1.171875; the height becomes 1125 and (1334 - 1125) / 2
    // = 104.5. At 768 by 1024 the height decides and the rest lies at the sides.
    const Case cases[] = {
        {750, 1334, 0, 104.5, 1.171875}, {768, 1024, 128.0 / 3, 0, 1024.0 / 960}, {640, 960, 0, 0, 1}};
    for (const auto& c : cases) {
        auto stageOf = rt::make<rt::Stage>(c.w, c.h);
        stageOf->setFullScreenSize(c.w, c.h);
        Global::vRoot.reset();
        auto target = rt::make<rt::Sprite>();
        AutoResize::Result r = AutoResize::doResize(stageOf.get(), *target);
        EXPECT_NEAR(r.deltaX, c.x, 1e-9) << c.w;
        EXPECT_NEAR(r.deltaY, c.y, 1e-9) << c.w;
        EXPECT_NEAR(r.scaleX, c.scale, 1e-12) << c.w;
        EXPECT_EQ(r.screenW, c.w);
    }
}

TEST_F(MainTest, StartUpRecordsTheDevice) {
    struct Case {
        double w, h;
        bool tall;
    };
    for (const Case c : {Case{640, 1136, true}, Case{640, 960, false}, Case{768, 1024, false}}) {
        // Main::start writes to the static registry, so each case needs a reset or v169e could
        // carry over from the one before. Of the three sizes only 640 by 1136, close to 16:9,
        // counts as tall.
        apptest::resetGlobal();
        auto s = rt::make<rt::Stage>(c.w, c.h);
        s->setFullScreenSize(c.w, c.h);
        auto started = Main::start(*s);
        EXPECT_EQ(Global::v169e, c.tall) << c.h;
        EXPECT_EQ(Global::vIOSVersion, -1);
        EXPECT_EQ(Global::vRoot, started);
        EXPECT_NE(Global::vSound, nullptr);
        EXPECT_NE(Global::vStats, nullptr);
        EXPECT_EQ(s->color(), 0x3C4155u);
        EXPECT_NE(Global::vVersion, "nc");
    }
}

}  // namespace
