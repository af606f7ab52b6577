// Display library benchmarks: rasterising the shared art of start-up (the cards, the ten
// particle images, the reward icons and the world map, resolution 1, as the shell's start-up
// converts them); one display frame of 60 playing bitmap clips and about 200 live particles
// on a 640 x 960 stage (frame cycle and rendering); one frame of the spinning sphere (and
// the sphere's own share of it, without the drawing).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "display/SphereMap.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "display/particleManager.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"

namespace {

using torvik::mcToBitmapMk2;
using Images = std::map<std::string, std::shared_ptr<mcToBitmapMk2>>;

// A card face as the start-up makes it: the card on the frame of its label, its foreground
// hidden, alone in an empty clip.
std::shared_ptr<rt::DisplayObject> cardFace(const std::string& label) {
    auto card = rt::ArtLibrary::createAs<rt::MovieClip>("CardGraf");
    if (auto fg = card->getChildByName("mcFG")) fg->setVisible(false);
    card->gotoAndStop(label);
    auto holder = rt::make<rt::MovieClip>();
    holder->addChild(card);
    return holder;
}

// Converts the shared art through one queue, over as many frames as it takes.
Images convertSharedArt(rt::HeadlessHost& host) {
    Images images;
    auto queue = std::make_shared<torvik::mcToBitmapQueue>();
    auto add = [&](const std::string& name, std::shared_ptr<rt::DisplayObject> clip, double margin) {
        images[name] =
            rt::make<mcToBitmapMk2>(clip, 0, 1, true, std::nullopt, 0, queue, margin, false, "best", true, true, false);
    };
    for (const char* label : {"Back", "AF", "AS", "AV", "PA", "PB", "PC", "BA", "BV", "SA", "SB", "SC"})
        add(std::string("card_") + label, cardFace(label), 0);
    for (const char* p : {"particle_ball", "particle_coin", "particle_confetti", "particle_medal", "particle_star",
                          "particle_line_1", "particle_line_2", "particle_line_3", "particle_smoke", "particle_grass"})
        add(p, rt::ArtLibrary::create(p), 64);
    add("icon_xp", rt::ArtLibrary::create("XPIcon"), 64);
    add("icon_trophy", rt::ArtLibrary::create("TrophyIcon"), 64);
    add("icon_gold", rt::ArtLibrary::create("GoldIcon"), 64);
    add("mapmonde", rt::ArtLibrary::create("MapMonde"), 0);
    bool done = false;
    queue->startConversion([&] { done = true; });
    while (!done) host.step();
    return images;
}

rt::HeadlessHost& host() {
    static rt::HeadlessHost h;
    static bool loaded = [] {
        rt::ArtLibrary::load(std::string(BROBS_SOURCE_DIR) + "/assets/art");
        return true;
    }();
    (void)loaded;
    return h;
}

void BM_SharedArtAtStartup(benchmark::State& state) {
    auto& h = host();
    size_t frames = 0;
    for (auto _ : state) {
        Images images = convertSharedArt(h);
        for (auto& [name, c] : images) frames += c->vOrderTab.size();
        for (auto& [name, c] : images) c->destroyAll();
    }
    state.counters["frames_converted"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_SharedArtAtStartup)->Unit(benchmark::kMillisecond);

void BM_ClipsAndParticlesFrame(benchmark::State& state) {
    auto& h = host();
    Images images = convertSharedArt(h);
    auto stage = rt::make<rt::Stage>(640, 960);
    auto layer = rt::make<rt::Sprite>();
    stage->addChild(layer);
    std::vector<std::shared_ptr<torvik::bitmapClip>> clips;
    const char* kinds[] = {"particle_confetti", "card_AF", "particle_coin", "icon_gold"};
    for (int i = 0; i < 60; ++i) {
        auto c = rt::make<torvik::bitmapClip>(images[kinds[i % 4]]);
        c->setX(40 + (i % 10) * 60);
        c->setY(60 + (i / 10) * 150);
        c->play(12);
        layer->addChild(c);
        clips.push_back(c);
    }
    // Four endless emitters of about 50 live particles each (a burst of one every frame,
    // lives of 50 frames).
    auto manager = torvik::particleManager::getInstance();
    for (int i = 0; i < 4; ++i)
        manager->startParticles(layer.get(), rt::Point{160.0 + i * 100, 480}, images["particle_star"], 1, 0, -1, 50,
                                0.5, true, 1, 0.25, 0.1, 3, -3, 2, -4);
    h.step(120);
    size_t live = 0;
    for (auto& e : manager->vParticlesList) live += e->vParticleList.size();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    for (auto _ : state) {
        h.step();
        rt::Renderer::renderStage(target, *stage);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    state.counters["live_particles"] = double(live);
    if (const char* out = std::getenv("BROBS_BENCH_PNG")) cairo_surface_write_to_png(target, out);
    cairo_surface_destroy(target);
    manager->destroy();
    for (auto& c : clips) c->destroy();
    for (auto& [name, c] : images) c->destroyAll();
}
BENCHMARK(BM_ClipsAndParticlesFrame)->Unit(benchmark::kMillisecond);

void BM_SphereFrame(benchmark::State& state) {
    auto& h = host();
    auto stage = rt::make<rt::Stage>(640, 960);
    auto map = rt::make<torvik::SphereMap>(rt::ArtLibrary::create("MapMonde"), nullptr, 4.8);
    map->setX(320);
    map->setY(480);
    stage->addChild(map);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    for (auto _ : state) {
        h.step();
        rt::Renderer::renderStage(target, *stage);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    cairo_surface_destroy(target);
    map->destroy();
}
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond);

// The sphere's own work of a frame (turn, depth sort, triangle list) without the drawing.
void BM_SphereTurn(benchmark::State& state) {
    host();
    auto sphere = rt::make<torvik::BitmapSphere>(rt::ArtLibrary::create("MapMonde"), 4.8, 10);
    double angle = 0;
    for (auto _ : state) {
        sphere->AbsRotateSphere(0, angle += 1, 0);
        benchmark::DoNotOptimize(sphere->drawnTiles());
    }
    sphere->destroy();
}
BENCHMARK(BM_SphereTurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
