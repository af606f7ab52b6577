/*
 * Builds and clears the state that the shell's tests run in. The registry is static, so
 * resetGlobal runs before and after each test to keep one test's settings out of the next. AppTest
 * creates the host before it loads the art, because each host has its own library. ShellTest adds
 * a stage, a root and its layers on top, and lets go of them before the base drops the host.
 */
#include "app/AppTest.h"

#include "app/Lang.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/Sprite.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/input/InputRouter.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/sound/Sound.h"

namespace apptest {

std::shared_ptr<rt::DisplayObject> FakeAccount::getPersoGraf(int, bool) {
    ++figures;
    auto figure = rt::make<rt::Sprite>();
    figure->graphics().beginFill(0x2266CC);
    figure->graphics().drawCircle(0, 0, 12);
    return figure;
}

std::shared_ptr<Online> bindSession() {
    auto session = std::make_shared<Online>();
    Global::vServer = session;
    Global::vServerLink = [](Online& o) -> SessionLink* { return &o; };
    // Each call of the factory returns this same session, so the test and the shell keep talking
    // to one object even if the server is made again.
    Global::vServerFactory = [session] { return session; };
    return session;
}

std::filesystem::path sourceAssets() { return std::filesystem::path(BROBS_SOURCE_DIR) / "assets"; }

void loadGameAssets() {
    // Each host has its own library: the files are read once and handed to every new host.
    static const rt::art::ArtLibraryData art = rt::art::ArtLoader::loadDirectory(sourceAssets() / "art");
    rt::ArtLibrary::use(art, sourceAssets() / "art");
    rt::Sound::registerEmbeddedFolder(sourceAssets() / "sounds");
}

void resetGlobal() {
    Main::shutdown();
    Global::vLogTrace.clear();
    Global::vLogInfo = false;
    Global::v169e = false;
    Global::vGame = nullptr;
    Global::vNewXP = rt::Value::null();
    Global::vNewTrophy = rt::Value::null();
    Global::vErgoReverse = false;
    Global::vResolution = 1;
    Global::vScreenDelta.reset();
    Global::vServerFactory = nullptr;
    Global::vServerLink = nullptr;
    Global::vGameLink = nullptr;
    Global::vServerUserId = nullptr;
    Global::vStatsError = nullptr;
    Global::vSecrets.clear();
    Lang::vDeviceLanguage = nullptr;
    ScreenRegistry::clear();
    ScreenLinks::vAddIcon = nullptr;
    ScreenLinks::vCard = nullptr;
    ScreenLinks::vTrophyRank.reset();
}

void AppTest::SetUp() {
    resetGlobal();
    host = std::make_unique<rt::HeadlessHost>();
    loadGameAssets();
    rt::setDataDirectory(data.str());
    rt::AssetFiles::setRoot(sourceAssets().string());
    // resetGlobal leaves this flag alone, so TearDown has to turn it off itself.
    Global::vTraceOutput = true;
}

void AppTest::TearDown() {
    resetGlobal();
    Global::vTraceOutput = false;
    host.reset();
}

std::vector<std::string> AppTest::tracesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& l : traces.lines)
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

void ShellTest::SetUp() {
    AppTest::SetUp();
    stage = rt::make<rt::Stage>();
    root = rt::make<Main>();
    stage->addChild(root);
    Global::vRoot = root;
    Global::vSound = std::make_shared<SoundList>();
    root->initLayers();
}

void ShellTest::TearDown() {
    // The registry's references go first, then the root, then the stage; the base comes last
    // because it drops the host.
    resetGlobal();
    root.reset();
    stage.reset();
    AppTest::TearDown();
}

void ShellTest::press(double x, double y) { stage->input().mouseDown(x, y); }
void ShellTest::move(double x, double y) { stage->input().mouseMove(x, y); }
void ShellTest::release(double x, double y) { stage->input().mouseUp(x, y); }

rt::Point ShellTest::stagePoint(double x, double y) const {
    // Without a menu layer, as after restartApp(false), the point comes back unchanged.
    return root->layerMenu ? root->layerMenu->localToGlobal(rt::Point(x, y)) : rt::Point(x, y);
}

}  // namespace apptest
