// Piece graphics in one match frame: six puppet pieces with 3D heads on their pedestals,
// drawn into a 640 x 960 frame; once as they stand, once with every piece turning (each head
// redrawn). Goal: under 2 ms of the match frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "match/perso/PersoClasses.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/host/HeadlessHost.h"

namespace {

struct Field {
    rt::HeadlessHost host;
    std::shared_ptr<rt::Sprite> layer = rt::make<rt::Sprite>();
    std::vector<match::BrobPtr> bodies;
    std::vector<std::shared_ptr<match::VRN_Perso_Puppet>> pieces;
    rt::BitmapData frame{640, 960, false, 0xFF3E9A45};

    Field() {
        rt::ArtLibrary::load(BROBS_SOURCE_DIR "/assets/art");
        match::registerPersoClasses();
        auto socles = rt::make<rt::Sprite>(), players = rt::make<rt::Sprite>();
        layer->addChild(socles);
        layer->addChild(players);
        const char* codes[6] = {"PA_001", "PB_007", "PC_012", "PA_014", "PB_003", "PC_009"};
        for (int i = 0; i < 6; ++i) {
            auto b = std::make_shared<match::VRN_Brob>(i < 3 ? 1 : 2);
            b->vPosition = i % 3 + 1;
            b->vCharCode = codes[i];
            b->vShirtCode = i < 3 ? "SB_002" : "SC_004";
            b->vCoefMass = 1 + 0.1 * i;
            auto p = rt::make<match::VRN_Perso_Puppet>(nullptr, true);
            p->init(b);
            socles->addChild(p->getSocle());
            players->addChild(p);
            p->setPosition(120 + 200 * (i % 3), i < 3 ? 700 : 260);
            p->setOrientation(i * 50, 0);
            p->showHitPoints(2, 3);
            bodies.push_back(b);
            pieces.push_back(p);
        }
    }
    // The pieces' share of a match frame: the layers drawn over the frame (the field under
    // them is drawn by the field, whatever the pieces cost).
    void draw() { frame.draw(*layer, rt::Matrix(1.15, 0, 0, 1.15, -48, -72)); }
    int redraws() const {
        int n = 0;
        for (const auto& p : pieces) n += p->vFigureView->redraws() + p->vSocleView->redraws();
        return n;
    }
};

void BM_DrawSixPuppets(benchmark::State& state) {
    Field field;
    field.draw();
    int before = field.redraws();
    for (auto _ : state) field.draw();
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bitmaps_drawn"] = field.redraws() - before;
}
BENCHMARK(BM_DrawSixPuppets)->Unit(benchmark::kMillisecond);

void BM_TurnAndDrawSixPuppets(benchmark::State& state) {
    Field field;
    double angle = 0;
    for (auto _ : state) {
        angle += 7;
        for (auto& p : field.pieces) p->setOrientation(angle, 0);
        field.draw();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TurnAndDrawSixPuppets)->Unit(benchmark::kMillisecond);

void BM_TurnSixHeads(benchmark::State& state) {
    Field field;
    double angle = 0;
    for (auto _ : state) {
        angle += 7;
        for (auto& p : field.pieces) p->vPuppet->v3DHead->AbsRotateSphere(0, angle, 0);
    }
}
BENCHMARK(BM_TurnSixHeads)->Unit(benchmark::kMicrosecond);

}  // namespace
