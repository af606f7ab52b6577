// The match on the screen: one display frame during a turn's playback at 640x960 (pitch,
// seven bodies with their graphics, the arrows, the HUD and the particles of an impact), and
// one update of the aiming preview while a piece is dragged (a new order string: the whole
// turn simulated again and drawn).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <filesystem>
#include <memory>

#include "app/Global.h"
#include "app/Main.h"
#include "app/Raster.h"
#include "art/ArtClasses.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "match/CoreLinksToGlobal.h"
#include "match/VRN_Aiming.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/VRN_Resolution.h"
#include "match/core/VRN_Team.h"
#include "match/perso/PersoClasses.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"

namespace {

// One timed frame, apart from the first (which draws the bitmap caches) so that a profiler
// can count the frames of the loop alone.
[[gnu::noinline]] void drawFrame(cairo_surface_t* target, const rt::Stage& stage) {
    rt::Renderer::renderStage(target, stage);
}

std::string team(const char* kind) {
    std::string k = kind;
    std::string out = "{\"shirt\":\"S" + k + "_001\",\"boosters\":[\"BA\",\"BV\"]";
    for (int i = 1; i <= 3; ++i)
        out += ",\"player" + std::to_string(i) + "\":{\"code\":\"P" + k + "_00" + std::to_string(i) +
               "\",\"name\":\"N" + std::to_string(i) + "\",\"force\":2,\"speed\":3,\"vitality\":2,\"category\":\"A\"}";
    return out + "}";
}

// A match on a headless host, art ready, teams shown, kicked off.
struct Match {
    rt::HeadlessHost host;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    std::shared_ptr<match::VRN_Main> game;

    template <class F>
    void until(F done) {
        for (int i = 0; i < 5000 && !done(); ++i) host.step(1);
    }

    Match() {
        auto assets = std::filesystem::path(BROBS_SOURCE_DIR) / "assets";
        static const rt::art::ArtLibraryData art = rt::art::ArtLoader::loadDirectory(assets / "art");
        rt::ArtLibrary::use(art, assets / "art");
        symbols::registerClasses();
        match::registerPersoClasses();
        match::linkCoreToGlobal();
        stage = rt::make<rt::Stage>();
        root = rt::make<Main>();
        stage->addChild(root);
        Global::vRoot = root;
        root->initLayers();
        Global::vImages = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
        auto queue = raster::newQueue();
        for (const char* name : {"particle_line_3", "particle_grass", "particle_smoke"})
            if (auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(name))
                (*Global::vImages)[name] = raster::convert(clip, *queue, 2);
        bool images = false;
        raster::start(*queue, [&images] { images = true; });
        until([&] { return images; });
        game = rt::make<match::VRN_Main>();
        root->layerMenu->addChild(game);
        game->setCurTeam(1);
        bool ready = false;
        game->init([&ready] { ready = true; });
        until([&] { return ready; });
        game->showGameBG();
        game->addTeam(1, match::VRN_Team::fromDescription(1, team("A")));
        game->addTeam(2, match::VRN_Team::fromDescription(2, team("B")));
        bool teams = false;
        game->prepareTeams([&teams] { teams = true; });
        until([&] { return teams; });
        game->showTeams(true);
        game->initPseudos("Ann", "Bob");
        game->vInterface->startTimer();
        game->vInterface->showBoosters();
        game->vInterface->showChatMessages();
        bool kicked = false;
        game->restartRound([&kicked] { kicked = true; });
        until([&] { return kicked; });
    }
    ~Match() {
        game->destroy();
        game.reset();
        Global::vImages.reset();
        Global::vRoot.reset();
        root.reset();
        stage.reset();
        rt::ArtLibrary::clear();
    }
};

void BM_MatchFramePlayback(benchmark::State& state) {
    Match m;
    // Mid-turn: every body moving, the arrows of the turn drawn, an impact's particles flying.
    const std::string orders = "0,4000,-9000_1,-3000,-8000_2,6000,-6000_timer,1,230_3,0,9000_4,3000,7000_timer,2,230";
    m.game->startResolution(orders, [](int) {});
    m.host.advance(500 + 700);
    m.game->addImpact(20, 40, 2);
    m.host.step(2);
    for (const auto& b : m.game->brobs()) m.game->previewArrow(*b, match::DPoint{30, -40});
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    // The caches of the piece graphics are drawn on the first frame; the loop measures the
    // frames after it.
    rt::Renderer::renderStage(target, *m.stage);
    for (auto _ : state) {
        drawFrame(target, *m.stage);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    state.counters["per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_MatchFramePlayback)->Unit(benchmark::kMillisecond);

// The same turn played on: one display frame of the playback between two drawn frames
// (untimed), so that the bodies move, turn and squash and the particles fly as they do on the
// screen. Thirty frames from mid-turn, within the turn's run.
void BM_MatchFramePlaybackMoving(benchmark::State& state) {
    Match m;
    const std::string orders = "0,4000,-9000_1,-3000,-8000_2,6000,-6000_timer,1,230_3,0,9000_4,3000,7000_timer,2,230";
    m.game->startResolution(orders, [](int) {});
    m.host.advance(500 + 700);
    m.game->addImpact(20, 40, 2);
    m.host.step(2);
    for (const auto& b : m.game->brobs()) m.game->previewArrow(*b, match::DPoint{30, -40});
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    rt::Renderer::renderStage(target, *m.stage);
    for (auto _ : state) {
        state.PauseTiming();
        m.host.step(1);
        state.ResumeTiming();
        drawFrame(target, *m.stage);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    state.counters["per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_MatchFramePlaybackMoving)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_AimingPreviewUpdate(benchmark::State& state) {
    Match m;
    bool ready = false;
    m.game->nextRound([&ready](int) { ready = true; });
    m.until([&] { return ready; });
    m.game->askOrders([](const std::string&) {});
    auto aiming = rt::make<match::VRN_Aiming>(m.game.get());
    m.game->layerSocle->addChildAt(aiming, 0);
    auto& piece = *m.game->brobs()[0];
    int i = 0;
    for (auto _ : state) {
        // Every update is a new drag position: a new order string, a new simulation.
        double dx = (i++ % 40) - 20;
        m.game->showArrow(piece, match::DPoint{piece.vPos.x + dx, piece.vPos.y - 80}, true);
        aiming->compute();
    }
    state.counters["per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AimingPreviewUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
