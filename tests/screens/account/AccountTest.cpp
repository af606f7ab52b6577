/*
 * Builds and tears down the headless game an account test runs in, then plays both the player and
 * the backend for it. SetUp clears the statics, makes the rig, loads the assets, and creates the
 * session before the stage and root that use it. A test then calls connect before signIn, because
 * the sign-in travels over the connection the handshake opened. Input is sent to the stage at an
 * object's centre, and the traces kept by the rig tell which messages and screens the game asked
 * for. The helpers run frames after an action so that its effects are there when the test looks.
 */
#include "screens/account/AccountTest.h"

#include "app/GAStats.h"
#include "app/Lang.h"
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "art/ArtClasses.h"
#include "online/Login.h"
#include "online/Online.h"
#include "online/OnlineStartup.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/input/InputRouter.h"
#include "runtime/sound/Sound.h"
#include "screens/account/AccountScreens.h"
#include "screens/account/Home.h"
#include "screens/account/Login.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "screens/match/Tutorial.h"

namespace accounttest {

namespace {

std::filesystem::path assets() { return std::filesystem::path(BROBS_SOURCE_DIR) / "assets"; }

}  // namespace

void loadGameAssets() {
    // The files are read once per test program and handed to every new host.
    static const rt::art::ArtLibraryData art = rt::art::ArtLoader::loadDirectory(assets() / "art");
    // Only the art data is cached. The library, sound folder, asset root and classes are set again
    // on each call, so this must run after the rig has made its host.
    rt::ArtLibrary::use(art, assets() / "art");
    rt::Sound::registerEmbeddedFolder(assets() / "sounds");
    rt::AssetFiles::setRoot(assets().string());
    symbols::registerClasses();
}

// Statics outlive a test in the same process, so a value left by one, such as vAutolog, would
// steer the next. A static that a test changes belongs in this list. It runs at both ends of a
// test.
void resetGlobals() {
    Main::shutdown();
    ScreenRegistry::clear();
    ScreenLinks::vTrophyRank.reset();
    Global::vMyFacebook.reset();
    Global::vDev = false;
    Global::vAutolog = false;
    Global::vAutologName.clear();
    Global::vAiming = false;
    Global::vErgoReverse = false;
    Global::vHitPoints = true;
    Global::vNewXP = rt::Value::null();
    Global::vNewTrophy = rt::Value::null();
    Global::vServerPreview = false;
    Global::vServerPreviewFlag = true;
    Global::vGame = nullptr;
    Home::vAccountFirstTime = false;
    Settings::vFacebookDirect = false;
    Settings::vAskPseudo = false;
    Profile::vId.clear();
    account::Login::vStatsDone.clear();
    Tutorial::vFunnelTimer = 0;
    ::Login::onSignInDone();
    Lang::vDeviceLanguage = nullptr;
}

void AccountTest::SetUp() {
    resetGlobals();
    rig = std::make_unique<onlinetest::Rig>();
    loadGameAssets();
    OnlineStartup::bind();
    registerAccountScreens();
    // The session answers the shell it is bound to (navigation, message boxes), on the fake socket.
    auto sockets = rig->sockets;
    // Each client the session asks for is built by this factory, with a FakeSocket made from the
    // rig's own sockets handle.
    rig->online = std::make_shared<Online>(nullptr, [sockets] {
        return std::make_unique<backend::BackendClient>(
            std::make_shared<backend::HostBackendScheduler>(),
            [sockets](backend::BackendSocket::Logger) { return std::make_unique<backendtest::FakeSocket>(sockets); });
    });
    rig->online->vServiceUrlLive = "wss://127.0.0.1:8443/ws/TESTKEY";
    rig->online->vServiceUrlPreview = "wss://127.0.0.1:8444/ws/TESTKEY";
    rig->online->vApiSecret = "secret";
    // The shell gets a plain pointer, so rig->online must stay alive while the shell may use it.
    rig->shell->current = rig->online.get();

    stage = rt::make<rt::Stage>();
    stage->setColor(0x3C4155);
    root = rt::make<Main>();
    stage->addChild(root);
    Global::vRoot = root;
    Global::vSound = std::make_shared<SoundList>();
    Global::vStats = std::make_shared<GAStats>("test", analytics);
    root->initLayers();
    // Fixes the device language, so that texts do not depend on the machine running the tests.
    Lang::vDeviceLanguage = [] { return "en"; };
    Global::vLang = std::make_shared<Lang>("en", nullptr);
    Global::vServer = rig->online;
    step(1);
}

void AccountTest::TearDown() {
    // The fixture's references go in reverse order of creation: root and stage are released while
    // the rig's host still exists.
    resetGlobals();
    root.reset();
    stage.reset();
    rig.reset();
}

void AccountTest::connect() {
    rig->init();
    rig->handshake();
    step(1);
}

// Plays two exchanges. The answered authentication makes the session ask for the account details,
// so last() is read a second time to get that newer request.
void AccountTest::signIn(const Json& details, const std::string& userId) {
    online().loginGuestAccount([](const std::string&, bool) {}, "IOS", "UI_ABCDEFGHIJKL");
    Json auth = rig->last();
    rig->answer(auth, {{"@class", ".AuthenticationResponse"},
                       {"userId", userId},
                       {"displayName", "Player"},
                       {"newPlayer", false},
                       {"scriptData", onlinetest::serverConfig()}});
    rig->answer(rig->last(), details);
    step(1);
}

// Nothing is reported when the screen does not come up, so callers check screen<T>() afterwards.
void AccountTest::open(const std::string& name) {
    root->launchMenu(name, 0.01);
    advance(400);
}

void AccountTest::openPopup(const std::string& name) {
    root->launchPopup(name);
    advance(400);
}

// An object is compared before its children, so a parent wins over a child of the same name. A
// null `from` means the whole stage, also when it comes from an inner find that found nothing. The
// result is not owned and should be looked up again after a screen is rebuilt.
rt::DisplayObject* AccountTest::find(const std::string& name, rt::DisplayObject* from) const {
    if (!from) from = stage.get();
    if (from->name() == name) return from;
    if (auto* container = dynamic_cast<rt::DisplayObjectContainer*>(from))
        for (const auto& child : container->children())
            if (auto* found = find(name, child.get())) return found;
    return nullptr;
}

rt::Point AccountTest::centreOf(const rt::DisplayObject& object) const {
    rt::Rectangle r = object.getBounds(stage.get());
    return rt::Point(r.x + r.width / 2, r.y + r.height / 2);
}

bool AccountTest::press(const std::string& name) {
    rt::DisplayObject* object = find(name);
    if (!object) return false;
    press(*object);
    return true;
}

// The point is worked out first and the object is not used after the mouse down, so its handler
// may remove it.
void AccountTest::press(rt::DisplayObject& object) {
    rt::Point p = centreOf(object);
    stage->input().mouseDown(p.x, p.y);
    stage->input().mouseUp(p.x, p.y);
    step(1);
}

bool AccountTest::tap(const std::string& name) { return press(name); }

bool AccountTest::answerBox(bool yes) {
    // The shared pointer keeps the box alive after it leaves the layer, which the parent() check
    // below relies on.
    auto box = popup<MsgBox>();
    if (!box) return false;
    advance(500);  // opened and ready for an answer
    if (box->vType == MsgBox::TYPE_YESNO) {
        rt::DisplayObject* button = find(yes ? "byes" : "bno", box.get());
        if (!button) return false;
        rt::Point p = centreOf(*button);
        stage->input().mouseDown(p.x, p.y);
        stage->input().mouseUp(p.x, p.y);
        advance(600);
        return true;
    }
    // A new-card box reveals its cards first, one touch each.
    for (int i = 0; i < 6 && box->parent(); ++i) {
        box->onClick();
        advance(600);
    }
    return true;
}

std::string AccountTest::boxText() const {
    if (!popup<MsgBox>()) return "";
    // Searches from the newest trace back, so the latest box wins. "MsgBox " is 7 characters long:
    // a trace ending in "MsgBox Login Error" gives "Login Error".
    for (auto it = rig->traces.rbegin(); it != rig->traces.rend(); ++it) {
        auto at = it->find("MsgBox ");
        if (at != std::string::npos && it->find("LogTrace:") != std::string::npos) return it->substr(at + 7);
    }
    return "";
}

int AccountTest::traced(const std::string& text) const {
    int n = 0;
    // Adds one for each matching trace, however often the text occurs in it.
    for (const auto& t : rig->traces) n += t.find(text) != std::string::npos;
    return n;
}

}  // namespace accounttest
