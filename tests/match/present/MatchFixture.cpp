/*
 * Builds a whole match on a headless host for each test, drives it by touches and turns, and takes
 * it apart again. SetUp prepares the host, art, globals and stage; startMatch then brings a game
 * to its kick-off, and only after that can openOrders, playTurn and the coordinate helpers be
 * used. Work that finishes through a callback sets a flag while stepUntil runs frames, so nothing
 * waits on real time. Much of the state lives in Global and in static hooks, which is why TearDown
 * clears them before the next test.
 */
#include "match/present/MatchFixture.h"

#include <algorithm>
#include <filesystem>

#include "app/GAStats.h"
#include "app/Lang.h"
#include "app/Raster.h"
#include "art/ArtClasses.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "match/CharsInfo.h"
#include "match/CoreLinksToGlobal.h"
#include "match/MatchOnline.h"
#include "match/core/VRN_Team.h"
#include "match/perso/PersoClasses.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/render/Renderer.h"
#include "runtime/sound/Sound.h"
#include "support/StagePictures.h"

namespace presenttest {

namespace {

std::filesystem::path assets() { return std::filesystem::path(BROBS_SOURCE_DIR) / "assets"; }

const rt::art::ArtLibraryData& shippedArt() {
    // Loaded on the first call and kept until the process ends, so the tests share one reading of
    // the art. Clearing the library in TearDown leaves this copy in place.
    static const rt::art::ArtLibraryData data = rt::art::ArtLoader::loadDirectory(assets() / "art");
    return data;
}

}  // namespace

int RecordingSound::count(const std::string& name) const {
    return static_cast<int>(std::count(played.begin(), played.end(), name));
}

// Names are the prefix plus 1 to 3, and the three players share the same strengths. The text is
// joined without escaping, so names must hold no quotes, and boosters must already be a JSON
// array, since it goes in as it stands.
std::string teamDesc(const std::string& names, int force, int speed, int vitality, const std::string& boosters) {
    // Real piece and shirt codes, so that the figures show their heads and shirts.
    std::string kind = names == "B" ? "B" : "A";
    // Team "B" gets shirt SB_003 and players PB_001 to PB_003; any other name gets SA_001 and the
    // PA codes.
    std::string out = "{\"shirt\":\"S" + kind + "_00" + (kind == "B" ? "3" : "1") + "\",\"boosters\":" + boosters;
    for (int i = 1; i <= 3; ++i) {
        out += ",\"player" + std::to_string(i) + "\":{\"code\":\"P" + kind + "_00" + std::to_string(i) +
               "\",\"name\":\"" + names + std::to_string(i) + "\",\"force\":" + std::to_string(force) +
               ",\"speed\":" + std::to_string(speed) + ",\"vitality\":" + std::to_string(vitality) +
               ",\"category\":\"A\"}";
    }
    return out + "}";
}

void MatchTest::SetUp() {
    host = std::make_unique<rt::HeadlessHost>();
    rt::ArtLibrary::use(shippedArt(), assets() / "art");
    rt::Sound::registerEmbeddedFolder(assets() / "sounds");
    rt::AssetFiles::setRoot(assets().string());
    symbols::registerClasses();
    match::registerPersoClasses();
    match::linkCoreToGlobal();
    // These are process-wide and tests change them, so each test starts from known values whatever
    // the last one left.
    Global::vHitPoints = true;
    Global::vDev = false;
    Global::vAiming = false;
    Global::vErgoReverse = false;
    Global::v169e = false;
    Global::vScreenDelta.reset();
    // The callback captures this fixture, so TearDown has to remove it before the fixture goes.
    Global::vStatsError = [this](const std::string& e) { errors.push_back(e); };
    stage = rt::make<rt::Stage>();
    stage->setColor(0x20252F);
    root = rt::make<Main>();
    stage->addChild(root);
    Global::vRoot = root;
    root->initLayers();
    Global::vLang = std::make_shared<Lang>("en", nullptr);
    host->step(1);
    sound = std::make_shared<RecordingSound>();
    Global::vSound = sound;
    // The shared particle images the playback bursts use (the shell makes them at start-up).
    Global::vImages = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    auto queue = raster::newQueue();
    for (const char* name :
         {"particle_confetti", "particle_line_1", "particle_line_3", "particle_smoke", "particle_grass"}) {
        // An image the library cannot create is left out of the map rather than stored as null.
        if (auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(name))
            (*Global::vImages)[name] = raster::convert(clip, *queue, 2);
    }
    bool done = false;
    raster::start(*queue, [&done] { done = true; });
    // The conversion reports its end through the callback, so frames are run here until the images
    // are ready for the test.
    stepUntil([&] { return done; });
}

void MatchTest::TearDown() {
    // A test may never start a match, or may end and reset its game itself, so there can be
    // nothing to destroy.
    if (game) {
        game->destroy();
        // The parent is looked up after destroy(), so a game already off its layer is not removed
        // twice.
        if (game->parent()) game->parent()->removeChild(game.get());
    }
    game.reset();
    match::MatchOnline::vLink = nullptr;
    // A test's card maker may capture its local variables, so the hook must not outlive the test.
    match::CharsInfo::vMakeCard = nullptr;
    Global::vStats.reset();
    if (Global::vImages)
        for (auto& [n, c] : *Global::vImages)
            if (c) c->destroyAll();
    Global::vImages.reset();
    Global::vSound.reset();
    Global::vLang.reset();
    Global::vRoot.reset();
    Global::vServer.reset();
    Global::vServerLink = nullptr;
    Global::vStatsError = nullptr;
    Global::vGame = nullptr;
    Global::vGameLink = nullptr;
    Global::vAiming = false;
    Global::vHitPoints = true;
    root.reset();
    stage.reset();
    rt::ArtLibrary::clear();
    // The host goes last, after the game, stage and globals that were built on it.
    host.reset();
}

// The reference returned stays valid until the next call or the end of the fixture, because only
// the online member owns the fake.
FakeMatchOnline& MatchTest::bindOnline() {
    Global::vServer = std::make_shared<Online>();
    Global::vServerLink = [](Online& o) -> SessionLink* { return &o; };
    online = std::make_shared<FakeMatchOnline>();
    std::weak_ptr<FakeMatchOnline> weak = online;
    // The hook holds a weak pointer so that it does not keep the fake alive; once the fake is gone
    // it gives null, which means no session.
    match::MatchOnline::vLink = [weak]() -> match::MatchOnline* { return weak.lock().get(); };
    return *online;
}

// The phases run in order: match art, teams, kick-off. An ASSERT that fails in here leaves only
// this function, not the test that called it. Before a second call the test must destroy the
// earlier game and take it off layerMenu, since game is simply overwritten.
void MatchTest::startMatch(int side, const std::string& desc1, const std::string& desc2) {
    game = rt::make<match::VRN_Main>();
    root->layerMenu->addChild(game);
    game->setCurTeam(side);
    bool ready = false;
    game->init([&ready] { ready = true; });
    ASSERT_TRUE(stepUntil([&] { return ready; })) << "the match art never got ready";
    game->showGameBG();
    game->addTeam(1, match::VRN_Team::fromDescription(1, desc1));
    game->addTeam(2, match::VRN_Team::fromDescription(2, desc2));
    game->onGameStart();
    bool teams = false;
    game->prepareTeams([&teams] { teams = true; });
    ASSERT_TRUE(stepUntil([&] { return teams; })) << "the teams' art never got ready";
    game->showTeams(true);
    game->initPseudos("Ann", "Bob");
    bool kicked = false;
    game->restartRound([&kicked] { kicked = true; });
    ASSERT_TRUE(stepUntil([&] { return kicked; }));
}

void MatchTest::openOrders() {
    // The results of the previous turn are cleared first, so a test can tell new orders from old
    // ones.
    ordersDelivered = false;
    orders.clear();
    bool ready = false;
    game->nextRound([&ready](int) { ready = true; });
    ASSERT_TRUE(stepUntil([&] { return ready; }));
    game->askOrders([this](const std::string& o) {
        orders = o;
        ordersDelivered = true;
    });
}

int MatchTest::playTurn(const std::string& joined, int frameLimit) {
    // -1 means not finished, so it is also what the caller gets when the frame limit runs out
    // first.
    int result = -1;
    game->startResolution(joined, [&result](int r) { result = r; });
    stepUntil([&] { return result >= 0; }, frameLimit);
    return result;
}

// Takes field coordinates through the players' layer, so that layer's zoom or turn is included.
// HUD positions need stageOfInterface instead.
rt::Point MatchTest::stageOf(double x, double y) const { return game->layerPlayers->localToGlobal(rt::Point(x, y)); }

rt::Point MatchTest::stageOfInterface(double x, double y) const {
    return game->layerInterface->localToGlobal(rt::Point(x, y));
}

void MatchTest::drag(rt::Point from, rt::Point to) {
    press(from);
    host->advance(250);
    for (int i = 1; i <= 4; ++i) {
        // Four equal moves, one per frame: from 0 to 100 they land on 25, 50, 75 and 100. The last
        // is already the target, so the release adds no movement.
        move(rt::Point(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        host->step(1);
    }
    release(to);
    host->step(1);
}

bool MatchTest::shoot(const std::string& name) { return testsupport::writeStageScreenshot(*stage, "match", name); }

}  // namespace presenttest
