// The squad screens against the local backend, started by the test on 127.0.0.1 with a
// throw-away data directory: from the home hub's tab bar a developer account trains a piece
// on the squad screen, buys a card in the shop, looks at its cards, and buys and wears a
// shirt, every step a scripted touch on a button found by its name; the backend's account
// afterwards shows it all.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "TeamTest.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Init.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/Raster.h"
#include "app/ScreenLinks.h"
#include "app/SlidePanel.h"
#include "app/SoundList.h"
#include "backend/BackendSettings.h"
#include "display/mcToBitmapMk2.h"
#include "online/Online.h"
#include "online/OnlineStartup.h"
#include "online/Online_User.h"
#include "runtime/TempDir.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/Stage.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/input/InputRouter.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/settings/Settings.h"
#include "runtime/sound/Sound.h"
#include "screens/account/AccountScreens.h"
#include "screens/team/TeamScreens.h"
#include "screens/team/UpgradeChar.h"
#include "support/LocalBackend.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* DEV_USER = "e2e-tester";
constexpr const char* DEV_PASSWORD = "e2e-password";

// Analytics that go nowhere.
struct NoAnalytics : rt::Analytics {
    void screenView(const std::string&) override {}
    void event(const std::string&, const std::string&, const std::string&, double) override {}
    void exception(const std::string&, bool) override {}
};

// The local backend with a developer account in its configuration.
testsupport::LocalBackend::Options withDeveloperAccount() {
    testsupport::LocalBackend::Options options;
    options.config = Json{{"devAccounts", {{{"userName", DEV_USER}, {"password", DEV_PASSWORD}}}}}.dump();
    return options;
}

class TeamEndToEnd : public ::testing::Test {
protected:
    testsupport::LocalBackend backend{withDeveloperAccount()};
    TempDir data;
    rt::HeadlessHost host;
    rt::Settings settings;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    std::shared_ptr<Online> online;

    void SetUp() override {
        ASSERT_TRUE(backend.ready()) << "the local backend did not start";
        rt::setDataDirectory(data.str());
        backend::defineSettings(settings);
        settings.set("ca-file", backend.caFile);
        host.setSettings(&settings);
        OnlineStartup::bind();
        teamtest::buildShell(host, stage, root, std::make_shared<NoAnalytics>());
        registerAccountScreens();
        online = std::make_shared<Online>();
        online->vServiceUrlLive = online->vServiceUrlPreview = backend.url;
        online->vApiSecret = backend.secret;
        Global::vServer = online;
    }
    void TearDown() override {
        teamtest::resetGlobal();
        online.reset();
        root.reset();
        stage.reset();
        rt::ArtLibrary::clear();
        rt::setDataDirectory("");
    }

    // Runs frames on the real clock until `done` holds (or 20 s pass).
    bool pump(const std::function<bool()>& done, double seconds = 20) {
        auto start = std::chrono::steady_clock::now();
        auto last = start;
        while (!done()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            auto now = std::chrono::steady_clock::now();
            if (now - start > std::chrono::duration<double>(seconds)) return false;
            double ms = std::chrono::duration<double, std::milli>(now - last).count();
            if (ms < 1000.0 / rt::Host::DEFAULT_FRAME_RATE) continue;
            host.advance(ms);
            last = now;
        }
        return true;
    }
    void wait(double seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        pump([end] { return std::chrono::steady_clock::now() >= end; }, seconds + 1);
    }

    static rt::DisplayObjectPtr findIn(const rt::DisplayObject* node, const std::string& name) {
        return teamtest::findNamed(node, name);
    }
    rt::DisplayObjectPtr find(const std::string& name) const { return findIn(stage.get(), name); }
    // Waits for a button to show, then taps its centre.
    void tap(const std::string& name) {
        rt::DisplayObjectPtr object;
        ASSERT_TRUE(pump([&] {
            object = find(name);
            return object && object->getBounds(stage.get()).width > 0;
        })) << "no "
            << name;
        rt::Rectangle b = object->getBounds(stage.get());
        stage->input().mouseDown(b.x + b.width / 2, b.y + b.height / 2);
        stage->input().mouseUp(b.x + b.width / 2, b.y + b.height / 2);
        host.step(1);
    }
    // Scrolls the list that holds an object so that the object stands in the middle of the list's
    // window (where a player would drag it before tapping it).
    void reveal(const std::string& name) {
        auto object = find(name);
        auto panel = std::dynamic_pointer_cast<SlidePanel>(find("mcList"));
        ASSERT_TRUE(object && panel) << name;
        rt::Rectangle b = object->getBounds(stage.get());
        rt::Point centre = panel->localToGlobal(rt::Point(0, 0));
        panel->vContent->setY(panel->vContent->y() - (b.y + b.height / 2 - centre.y));
        host.step(1);
    }
    std::shared_ptr<MsgBox> box() const {
        for (int i = root->layerPopup->numChildren() - 1; i >= 0; --i)
            if (auto b = std::dynamic_pointer_cast<MsgBox>(root->layerPopup->getChildAt(i))) return b;
        return nullptr;
    }
    void answerYes() {
        ASSERT_TRUE(pump([&] { return box() && !box()->vDone; })) << "no message box";
        auto yes = findIn(box().get(), "byes");
        ASSERT_TRUE(yes);
        rt::Rectangle b = yes->getBounds(stage.get());
        stage->input().mouseDown(b.x + b.width / 2, b.y + b.height / 2);
        stage->input().mouseUp(b.x + b.width / 2, b.y + b.height / 2);
        host.step(1);
    }
    // Touches the latest message box until it has closed (a card reveal takes a touch per step).
    void closeBoxes() {
        for (int i = 0; i < 6 && box(); ++i) {
            pump([&] { return !box() || !box()->vDone; });
            if (!box()) break;
            rt::Point at = box()->localToGlobal(rt::Point(0, 0));
            stage->input().mouseDown(at.x, at.y);
            stage->input().mouseUp(at.x, at.y);
            wait(0.8);
        }
        ASSERT_FALSE(box()) << "the message box stays open";
    }
    // A developer update of the account; false when the backend refused it.
    bool devUpdate(const std::string& todo, int value = 0) {
        std::optional<bool> result;
        online->tempUpdate([&](bool ok) { result = ok; }, todo, value);
        pump([&] { return result.has_value(); });
        return result.value_or(false);
    }
};

TEST_F(TeamEndToEnd, TrainingAndPurchaseByTouch) {
    std::optional<bool> connected, signedIn;
    online->init([&](bool ok) { connected = ok; }, [] {});
    ASSERT_TRUE(pump([&] { return connected.has_value(); }) && *connected) << "no connection";
    online->login([&](bool ok) { signedIn = ok; }, DEV_USER, DEV_PASSWORD);
    ASSERT_TRUE(pump([&] { return signedIn.has_value(); }) && *signedIn) << "the developer account did not sign in";
    ASSERT_TRUE(devUpdate("xp", 3));
    ASSERT_TRUE(devUpdate("money", 500));
    ASSERT_TRUE(devUpdate("fullcards"));
    Online_User& user = *online->vUser;
    ASSERT_GE(user.vLevel, 3);
    auto trained = user.getCharAtPosition(1);
    ASSERT_TRUE(trained);
    std::string code = trained->vCharId;
    int forceBefore = trained->getForce();
    int cardsBefore = user.getCards("AF");

    // The home hub, as after signing in; its tab bar leads to the squad and the shop.
    root->launchMenu("Home", 0.01);
    ASSERT_TRUE(pump([&] { return Global::vTopBar && find("mcButton4"); })) << "no tab bar";
    wait(0.5);

    // Training: the squad tab, the piece of position 1, its training popup, Force.
    tap("mcButton4");
    wait(1.5);
    if (find("mcLine1")) root->quitPopup(0.3);  // the first-visit help
    wait(0.8);
    tap("form_" + code);
    tap("btDetails");
    tap("btGo1");
    answerYes();
    ASSERT_TRUE(pump([&] {
        auto piece = online->vUser ? online->vUser->getChar(code) : nullptr;
        return piece && piece->vStatus == "training";
    })) << "the backend did not start the training";
    auto piece = online->vUser->getChar(code);
    EXPECT_EQ(piece->vJob.value("Attribute", ""), "Force");
    EXPECT_LT(online->vUser->getCards("AF"), cardsBefore) << "the training was paid with Force cards";
    EXPECT_EQ(piece->getForce(), forceBefore) << "the attribute grows when the training ends";
    ASSERT_TRUE(pump([&] { return find("mcJobCountdown") != nullptr; })) << "the popup shows the running job";
    root->quitPopup(0.3);
    wait(0.8);

    // Purchase: the shop, a Force card, yes; the cards are revealed and the gold is charged.
    int gold = online->vUser->vHardCurrency;
    int cards = online->vUser->getCards("AF");
    tap("mcButton1");
    tap("good_AF");
    answerYes();
    ASSERT_TRUE(pump([&] { return box() && box()->vType == MsgBox::TYPE_NEWCARD; })) << "no card revealed";
    EXPECT_LT(online->vUser->vHardCurrency, gold);
    closeBoxes();
    EXPECT_EQ(online->vUser->getCards("AF"), cards + 1) << "the card revealed counts once";

    // The cards tab lists the cards, the Force cards among them.
    tap("mcButton2");
    ASSERT_TRUE(pump([&] { return find("card_AF") != nullptr; })) << "no card manager";

    // Shirts: the shirts tab, a shirt paid with a shirt card, yes; then it is worn.
    int shirtCards = online->vUser->getCards("SA");
    ASSERT_GE(shirtCards, 1);
    tap("mcButton5");
    ASSERT_TRUE(pump([&] { return find("sale_SA_002") != nullptr; })) << "no shirts for sale";
    reveal("sale_SA_002");
    tap("sale_SA_002");
    answerYes();
    ASSERT_TRUE(pump([&] { return find("owned_SA_002") != nullptr; })) << "the shirt bought is not listed as owned";
    EXPECT_TRUE(online->vUser->hasShirt("SA_002"));
    EXPECT_EQ(online->vUser->getCards("SA"), shirtCards - 1);
    reveal("owned_SA_002");
    tap("owned_SA_002");
    ASSERT_TRUE(pump([&] { return online->vUser->getCurShirt() == "SA_002"; })) << "the shirt is not worn";
    ASSERT_TRUE(pump([&] { return find("owned_SA_001") != nullptr; })) << "the shirt taken off takes its place";

    // What the backend holds: the account read again shows the training, the card and the shirt.
    std::optional<bool> reloaded;
    online->loadUserDetails([&](bool ok) { reloaded = ok; });
    ASSERT_TRUE(pump([&] { return reloaded.has_value(); }) && *reloaded);
    EXPECT_EQ(online->vUser->getChar(code)->vStatus, "training");
    EXPECT_EQ(online->vUser->getCards("AF"), cards + 1);
    EXPECT_LT(online->vUser->vHardCurrency, gold);
    EXPECT_TRUE(online->vUser->hasShirt("SA_002"));
    EXPECT_EQ(online->vUser->getCurShirt(), "SA_002");
}

// Position swaps by touch on the squad screen: one the backend makes, then one it refuses
// (the device holds a piece the backend does not know). Each time the team the device shows,
// and would field in the next match, is the one the backend holds.
TEST_F(TeamEndToEnd, SwapsFollowTheBackendAndARefusalIsUndone) {
    std::optional<bool> connected, signedIn;
    online->init([&](bool ok) { connected = ok; }, [] {});
    ASSERT_TRUE(pump([&] { return connected.has_value(); }) && *connected) << "no connection";
    online->login([&](bool ok) { signedIn = ok; }, DEV_USER, DEV_PASSWORD);
    ASSERT_TRUE(pump([&] { return signedIn.has_value(); }) && *signedIn) << "the developer account did not sign in";
    auto codeAt = [&](int position) {
        auto piece = online->vUser ? online->vUser->getCharAtPosition(position) : nullptr;
        return piece ? piece->vCharId : std::string();
    };
    // The line-up the backend holds, read again from it.
    auto backendLineUp = [&] {
        std::optional<bool> reloaded;
        online->loadUserDetails([&](bool ok) { reloaded = ok; });
        EXPECT_TRUE(pump([&] { return reloaded.has_value(); }) && *reloaded);
        return std::vector<std::string>{codeAt(1), codeAt(2), codeAt(3)};
    };
    std::vector<std::string> before = backendLineUp();
    ASSERT_FALSE(before[0].empty() || before[2].empty());

    root->launchMenu("Home", 0.01);
    ASSERT_TRUE(pump([&] { return Global::vTopBar && find("mcButton4"); })) << "no tab bar";
    wait(0.5);
    tap("mcButton4");
    wait(1.5);
    if (find("mcLine1")) root->quitPopup(0.3);  // the first-visit help
    wait(0.8);

    // Position 1, then position 3: the backend swaps them, and so does the device.
    tap("form_" + before[0]);
    tap("form_" + before[2]);
    ASSERT_TRUE(pump([&] { return codeAt(1) == before[2]; })) << "the swap did not happen";
    EXPECT_EQ(codeAt(3), before[0]);
    ASSERT_TRUE(pump([&] { return !find("mcWaiting"); }));
    EXPECT_FALSE(box()) << "nothing to say about a swap made";
    std::vector<std::string> shown = {codeAt(1), codeAt(2), codeAt(3)};
    EXPECT_EQ(backendLineUp(), shown);

    // A piece the backend does not know (a squad changed elsewhere): the swap is refused, the
    // device shows the backend's positions again and says so.
    online->vUser->getCharAtPosition(2)->vCharId = "PA_999";
    root->launchMenu("TeamManager", 0.01);
    wait(1.5);
    tap("form_" + codeAt(1));
    tap("form_PA_999");
    ASSERT_TRUE(pump([&] { return box() != nullptr; })) << "the refusal is not told";
    EXPECT_EQ(box()->vType, MsgBox::TYPE_OK);
    closeBoxes();
    std::vector<std::string> after = {codeAt(1), codeAt(2), codeAt(3)};
    EXPECT_EQ(after, shown) << "the backend's line-up, the unknown piece gone";
    EXPECT_EQ(backendLineUp(), after);
    EXPECT_NE(online->vUser->getTeamDesc().find(after[1]), std::string::npos)
        << "the next match's team is the backend's";
}

}  // namespace
