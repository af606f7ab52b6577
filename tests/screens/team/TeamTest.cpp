/*
 * Runs the team screens in a headless game with a scripted backend. SetUp clears the globals,
 * creates the rig, builds the stage and root on the rig's host, then connects; signIn answers the
 * login and the account request, and open launches a screen. Tests then act through mouse input at
 * stage points and play the backend by answering recorded requests, with a frame run after each so
 * the game can react. The JSON builders supply the accounts and goods used in those answers. The
 * game state lives in statics shared by the whole process, so it is reset both before and after
 * each test.
 */
#include "TeamTest.h"

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Init.h"
#include "app/Lang.h"
#include "app/Raster.h"
#include "app/ScreenLinks.h"
#include "app/SlidePanel.h"
#include "app/SoundList.h"
#include "app/TopBar.h"
#include "display/mcToBitmapMk2.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/BitmapData.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/input/InputRouter.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/Sound.h"
#include "screens/team/AddIcon.h"
#include "screens/team/TeamScreens.h"
#include "screens/team/TeamUi.h"
#include "screens/team/UpgradeChar.h"
#include "support/StagePictures.h"

namespace teamtest {

namespace {

std::filesystem::path assets() { return std::filesystem::path(BROBS_SOURCE_DIR) / "assets"; }

}  // namespace

// A value left in one of these statics would reach the next test, so a new static that the team
// screens write to needs its reset here.
void resetGlobal() {
    Main::shutdown();
    Global::vLogTrace.clear();
    Global::vGame = nullptr;
    Global::vNewXP = rt::Value::null();
    Global::vNewTrophy = rt::Value::null();
    Global::vResolution = 1;
    Global::vScreenDelta.reset();
    Global::vServerFactory = nullptr;
    Global::vServerLink = nullptr;
    Global::vServer = nullptr;
    Global::vTopBar = nullptr;
    Global::vStats = nullptr;
    Global::vSound = nullptr;
    Global::vLang = nullptr;
    Global::vImages = nullptr;
    ScreenRegistry::clear();
    ScreenLinks::vAddIcon = nullptr;
    ScreenLinks::vCard = nullptr;
    // The watcher set in SetUp captures the fixture, so it must be gone before the fixture is
    // destroyed.
    teamui::vBoxWatcher = nullptr;
    UpgradeChar::vChar = nullptr;
    UpgradeChar::vTeamManager.reset();
    AddIcon::vDelay = 0;
    AddIcon::vGlobalDelay = 0;
}

namespace {

// Searches depth first and stops at the first match. A child's name is compared before its own
// descendants are searched, but those descendants come before its next sibling. The starting node
// itself is never a match.
void collect(const rt::DisplayObject* node, const std::string& name, rt::DisplayObjectPtr& found) {
    auto container = dynamic_cast<const rt::DisplayObjectContainer*>(node);
    if (!container || found) return;
    for (const auto& c : container->children()) {
        if (c->name() == name) {
            found = c;
            return;
        }
        collect(c.get(), name, found);
        if (found) return;
    }
}

}  // namespace

Json config() {
    Json prices = Json::array();
    // Integer division raises the price every third step: entries 0 to 2 cost 1, entries 3 to 5
    // cost 2, and entry 30 costs 11.
    for (int i = 0; i <= 30; ++i) prices.push_back(1 + i / 3);
    // In cards_availability the two lists go by index and must stay the same length: PB is
    // seventh, so its level is the seventh, 4. The slots and prices of speedup are also equally
    // long, six each.
    return {{"xpLevels", {0, 10, 25, 45, 70, 100, 140, 190, 250, 320}},
            {"upgrade", {{"upgradePrices", prices}, {"upgradeTimes", {5, 10, 15, 20, 30, 45, 60, 90, 120, 180}}}},
            {"speedup", {{"timeSlots", {0, 10, 30, 60, 120, 240}}, {"timePrices", {1, 2, 3, 5, 8, 12}}}},
            {"game_misc", {{"timeout_leaver_client", 10}}},
            {"misc", {{"version_server", "0.1"}, {"apple_reviewing", 0}}},
            {"cards_availability",
             {{"cards", {"AF", "AS", "AV", "BA", "BV", "PA", "PB", "PC", "SA", "SB", "SC"}},
              {"levels", {1, 1, 1, 2, 2, 1, 4, 6, 3, 5, 8}}}}};
}

// Position 0 means the bench, 1 to 3 a place in the team.
Json piece(const std::string& name, int position, const std::string& categ, int force, int speed, int vitality,
           const std::string& status, const Json& job, int upgrades) {
    Json p = {{"Name", name},         {"Attributes", {{"Force", force}, {"Speed", speed}, {"Vitality", vitality}}},
              {"Position", position}, {"NbUpgrades", upgrades},
              {"Categ", categ},       {"Status", status}};
    // An idle piece has no Job key at all, rather than one holding null.
    if (!job.is_null()) p["Job"] = job;
    return p;
}

Json squad(const Json& bench) {
    Json s = {{"PA_001", piece("Paulo", 1, "A", 3, 2, 1)},
              {"PB_002", piece("Hugo", 2, "B", 2, 3, 2)},
              {"PC_003", piece("Enzo", 3, "C", 4, 3, 2)}};
    // Bench pieces are merged by code, so reusing one of the three codes above replaces that
    // piece.
    for (const auto& [code, p] : bench.items()) s[code] = p;
    return s;
}

// One piece for each state: idle, training and injured.
Json pictureBench() {
    // Times are taken from the host's fixed starting clock, not the real one, so the time left is
    // the same in each run. The training began 60000 ms earlier and is already a minute in.
    const double now = rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS;
    return {{"PA_004", piece("Nico", 0, "A", 1, 2, 1)},
            {"PB_005", piece("Lou", 0, "B", 3, 1, 2, "training",
                             {{"Started", now - 60000}, {"Duration", 3600}, {"Attribute", "Speed"}})},
            {"PC_006", piece("Max", 0, "C", 5, 4, 4, "injury", {{"Started", now}, {"Duration", 600}})}};
}

// PA is the one card with a Time other than 0. The pack of five costs 45 against 10 for a single,
// so 9 apiece.
Json shopGoods() {
    return {{"Cards",
             {{{"_id", "AF"}, {"Price", 20}, {"Time", 0}},
              {{"_id", "AS"}, {"Price", 20}, {"Time", 0}},
              {{"_id", "BV"}, {"Price", 150}, {"Time", 0}},
              {{"_id", "PA"}, {"Price", 40}, {"Time", 5400}}}},
            {"Packs", {{{"_id", "PACK1"}, {"Price", 10}, {"Nb", 1}}, {{"_id", "PACK5"}, {"Price", 45}, {"Nb", 5}}}}};
}

// Covers both ways to pay: SB_005 names a Card and costs 3 of them, the others name a Currency.
// The levels run from 1 to 9, so a mid-level account sees some on each side of the limit.
Json shirtsOnSale() {
    return {{"shirts",
             {{{"Code", "SA_002"}, {"Categ", "A"}, {"XPLevel", 1}, {"Price", 50}, {"Currency", "Currency1"}},
              {{"Code", "SA_004"}, {"Categ", "A"}, {"XPLevel", 2}, {"Price", 200}, {"Currency", "Currency1"}},
              {{"Code", "SB_005"}, {"Categ", "B"}, {"XPLevel", 3}, {"Price", 3}, {"Card", "SB"}},
              {{"Code", "SC_001"}, {"Categ", "C"}, {"XPLevel", 9}, {"Price", 900}, {"Currency", "Currency1"}}}}};
}

// The server time Now equals the host's starting clock, the same base the jobs in the pieces use.
// With null shirts the player owns just the active one; a given list is used as it is, so it
// should include the active shirt.
Json account(int level, int gold, const Json& cards, const Json& pieces, const Json& shirts,
             const std::string& activeShirt) {
    return {{"@class", ".AccountDetailsResponse"},
            {"userId", "U1"},
            {"displayName", "Player"},
            {"currency1", gold},
            {"location", {{"country", "FR"}}},
            {"virtualGoods", cards},
            {"scriptData",
             {{"Now", rt::HeadlessHost::DEFAULT_WALL_CLOCK_MS},
              {"trophies", 12},
              {"XP", {{"points", 3}, {"level", level}}},
              {"NextRegCardTime", 0},
              {"Shirts", shirts.is_null() ? Json{{activeShirt, true}} : shirts},
              {"ActiveShirt", activeShirt},
              {"Characters", pieces}}}};
}

void buildShell(rt::HeadlessHost& host, std::shared_ptr<rt::Stage>& stage, std::shared_ptr<Main>& root,
                std::shared_ptr<rt::Analytics> analytics) {
    // Being static, the art is read from disk once per process. TearDown clears the library, so
    // each test registers the same data again.
    static const rt::art::ArtLibraryData art = rt::art::ArtLoader::loadDirectory(assets() / "art");
    rt::ArtLibrary::use(art, assets() / "art");
    rt::Sound::registerEmbeddedFolder(assets() / "sounds");
    rt::AssetFiles::setRoot(assets().string());
    // Needed for each test, since resetGlobal empties the screen registry.
    registerTeamScreens();
    stage = rt::make<rt::Stage>();
    stage->setColor(0x2B3350);
    root = rt::make<Main>();
    stage->addChild(root);
    Global::vRoot = root;
    Global::vSound = std::make_shared<SoundList>();
    Global::vStats = std::make_shared<GAStats>("test", std::move(analytics));
    root->initLayers();
    Global::vLang = std::make_shared<Lang>("en", nullptr);
    host.step(1);
    // The shared images (cards, icons, particles), as the start-up makes them.
    auto init = std::make_shared<Init>(nullptr);
    // The images become ready over several frames. The loop steps until the map exists and each
    // converter in it is ready, and stops after 600 frames so that an image that never arrives
    // cannot hang the run.
    for (int i = 0; i < 600; ++i) {
        bool all = Global::vImages != nullptr;
        if (all)
            for (auto& [name, converter] : *Global::vImages) all = all && converter && raster::ready(*converter);
        if (all) break;
        host.step(1);
    }
}

// Returns null when nothing below the node has the name.
rt::DisplayObjectPtr findNamed(const rt::DisplayObject* node, const std::string& name) {
    rt::DisplayObjectPtr found;
    collect(node, name, found);
    return found;
}

// The order matters: the globals are cleared before buildShell fills them, and the rig comes
// before the shell because its host drives the frames. The connection is made last, once the
// server globals are set.
void TeamTest::SetUp() {
    resetGlobal();
    rig = std::make_unique<onlinetest::Rig>();
    analytics = std::make_shared<FakeAnalytics>();
    buildShell(rig->host, stage, root, analytics);
    // Records each box as it opens, so a test can still read its text after it has closed.
    teamui::vBoxWatcher = [this](const std::string& html, int type) { boxes.push_back({html, type}); };
    Global::vServer = rig->online;
    Global::vServerLink = [](Online& o) -> SessionLink* { return &o; };
    rig->connect();
    step(1);
}

// The globals let go of the game first, then root, stage and art are released, and the rig with
// its host goes last, as it was made first.
void TeamTest::TearDown() {
    resetGlobal();
    root.reset();
    stage.reset();
    rt::ArtLibrary::clear();
    rig.reset();
}

// Plays a whole login: the authentication answer carries the server configuration as scriptData,
// then the account request that follows is answered with the details.
void TeamTest::signIn(const Json& details, const Json& serverConfig) {
    rig->online->loginGuestAccount([](const std::string&, bool) {}, "IOS", "UI_ABCDEFGHIJKL");
    // Taken right after the login call, while the login is still the latest request.
    Json auth = rig->last();
    rig->answer(auth, {{"@class", ".AuthenticationResponse"},
                       {"userId", "U1"},
                       {"displayName", "Player"},
                       {"newPlayer", false},
                       {"authToken", "TOKEN"},
                       {"scriptData", serverConfig}});
    step(1);
    replyDetails(details);
    ASSERT_TRUE(rig->online->vUser) << "the account did not load";
}

void TeamTest::step(int frames) { rig->host.step(frames); }
void TeamTest::advance(double ms) { rig->host.advance(ms); }

// The 500 ms cover the 0.01 s transition and also count towards the timers of the new screen. The
// result is whatever menu is current, so callers cast it and check for null.
std::shared_ptr<MenuXXX> TeamTest::open(const std::string& screen) {
    root->launchMenu(screen, 0.01);
    advance(500);
    return root->vMenu;
}

// Accepts a path with dots: "a.b" takes the first a, then looks for b at any depth below it. It
// does not go back to try a second a if the first has no b. Without a starting node the search
// covers the whole stage.
rt::DisplayObjectPtr TeamTest::find(const std::string& name, const rt::DisplayObject* from) const {
    const rt::DisplayObject* node = from ? from : stage.get();
    rt::DisplayObjectPtr found;
    size_t start = 0;
    while (true) {
        size_t dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Must be cleared for each part, because collect does nothing when it is handed a match.
        found = nullptr;
        collect(node, part, found);
        if (!found || dot == std::string::npos) return found;
        node = found.get();
        start = dot + 1;
    }
}

void TeamTest::tapAt(rt::Point p) {
    stage->input().mouseDown(p.x, p.y);
    stage->input().mouseUp(p.x, p.y);
    step(1);
}

// Presses the centre of the object's bounds through the real input path, so whatever lies on top
// at that point gets the tap, even if it is another object.
void TeamTest::tap(const rt::DisplayObjectPtr& object) {
    ASSERT_TRUE(object) << "nothing to tap";
    rt::Rectangle b = object->getBounds(stage.get());
    tapAt(rt::Point(b.x + b.width / 2, b.y + b.height / 2));
}

// Scrolls the content directly, without a drag, until the object's centre is level with the
// panel's origin. With the object at 700 and the origin at 300, the content moves up by 400.
// Distances on the stage are used as content distances, which holds at a scale of 1.
void TeamTest::reveal(const std::shared_ptr<SlidePanel>& panel, const rt::DisplayObjectPtr& object) {
    ASSERT_TRUE(panel && object);
    rt::Rectangle b = object->getBounds(stage.get());
    rt::Point centre = panel->localToGlobal(rt::Point(0, 0));
    panel->vContent->setY(panel->vContent->y() - (b.y + b.height / 2 - centre.y));
    step(1);
}

void TeamTest::drag(const rt::DisplayObjectPtr& object, double dy) {
    ASSERT_TRUE(object);
    rt::Rectangle b = object->getBounds(stage.get());
    double x = b.x + b.width / 2, y = b.y + b.height / 2;
    stage->input().mouseDown(x, y);
    // Five equal moves with a frame after each, so the panel sees a movement and not a jump: a dy
    // of 100 passes through 20, 40, 60, 80 and 100.
    for (int i = 1; i <= 5; ++i) {
        stage->input().mouseMove(x, y + dy * i / 5);
        step(1);
    }
    stage->input().mouseUp(x, y + dy);
    step(1);
}

// Boxes come in display order, so the last is the topmost. Other popups on the layer are left out,
// and the list is empty when there is no root or layer.
std::vector<std::shared_ptr<MsgBox>> TeamTest::openBoxes() const {
    std::vector<std::shared_ptr<MsgBox>> out;
    if (!root || !root->layerPopup) return out;
    for (const auto& c : root->layerPopup->children())
        if (auto box = std::dynamic_pointer_cast<MsgBox>(c)) out.push_back(box);
    return out;
}

void TeamTest::answer(bool yes) {
    auto list = openBoxes();
    ASSERT_FALSE(list.empty()) << "no message box";
    auto box = list.back();
    // Waits for vDone to turn false before the tap, for at most 120 frames. The button is then
    // searched inside this box only, so another open box cannot supply it.
    for (int i = 0; i < 120 && box->vDone; ++i) step(1);
    tap(find(yes ? "byes" : "bno", box.get()));
    advance(600);
}

void TeamTest::closeBox() {
    auto list = openBoxes();
    ASSERT_FALSE(list.empty()) << "no message box";
    auto box = list.back();
    for (int i = 0; i < 120 && box->vDone; ++i) step(1);
    // Taps the box itself rather than a button. Its position is used as a stage point, which
    // relies on the popup layer lying at the stage origin.
    tapAt(rt::Point(box->x(), box->y()));
    advance(600);
}

// Requests come in the order they were sent, answered or not. Those without an event key, such as
// the login, count as an empty key and do not match.
std::vector<Json> TeamTest::sent(const std::string& key) const {
    std::vector<Json> out;
    for (const auto& r : rig->requests())
        if (r.value("eventKey", "") == key) out.push_back(r);
    return out;
}

// Answers the latest request sent under this key, so with two of them pending the older stays
// unanswered.
void TeamTest::reply(const std::string& key, const Json& data) {
    Json request = rig->lastEvent(key);
    ASSERT_FALSE(request.is_null()) << "nothing sent as " << key;
    rig->answerData(request, data);
    step(1);
}

void TeamTest::replyError(const std::string& key, const Json& error) {
    Json request = rig->lastEvent(key);
    ASSERT_FALSE(request.is_null()) << "nothing sent as " << key;
    rig->answerError(request, error);
    step(1);
}

void TeamTest::replyDetails(const Json& details) {
    auto all = rig->requests();
    // Searched from the end, because the request answered at sign-in is still in the list and a
    // reload adds a newer one. The list is a local copy, so the entry stays valid even if the
    // answer triggers further requests.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->value("@class", "") == ".AccountDetailsRequest") {
            rig->answer(*it, details);
            step(1);
            return;
        }
    }
    FAIL() << "no account details request";
}

void TeamTest::shoot(const std::string& name) { EXPECT_TRUE(testsupport::stageMatchesReference(*stage, "team", name)); }

}  // namespace teamtest
