// perso-sheet: draws the character figures as the game shows them, for a person to review.
//
//   perso-sheet [--art DIR] [--out FILE] [--cell PX] [--scale S] [--first N] [--count N]
//   perso-sheet --scene [--art DIR] [--out FILE]
//
// --first and --count draw a part of the sheet (cells counted from 0), larger with --scale.
// --scene draws six puppet pieces on their pedestals as a match shows them (640 x 960, zoom
// 1.15, hit points, one piece highlighted, one turned mid-way, one knocked out).
//
// Rows, top to bottom (15 cells a row):
//   1-3   the 45 pieces PA_001 .. PC_015 with the flat head, each in shirt frame = its index
//   4-6   the same 45 pieces with the 3D head, at rest (orientation 0)
//   7-12  3D heads of six pieces (two of each type) turned 0, 45, ... 315 degrees, then the
//         same figure turned 30 and 300 degrees (the whole figure, parts and shirt triangles)
//   13-   the animation segments of one figure: show, fall_up, fall_down, win, lose, ko,
//         every third frame, and the pedestal-free rest frame 1 at the end
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Global.h"
#include "match/perso/PersoClasses.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/host/HeadlessHost.h"

namespace {

std::string code(char type, int n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "P%c_%03d", type, n);
    return buf;
}

std::string shirtOf(int frame) {
    char buf[24];
    if (frame <= 6) std::snprintf(buf, sizeof buf, "SA_%03d", frame);
    else if (frame <= 30) std::snprintf(buf, sizeof buf, "SB_%03d", frame - 6);
    else {
        static const int SC_OF_FRAME[15] = {4, 9, 3, 1, 5, 6, 7, 8, 2, 14, 13, 12, 11, 10, 15};
        std::snprintf(buf, sizeof buf, "SC_%03d", SC_OF_FRAME[frame - 31]);
    }
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    std::string art = "assets/art", out = "perso-sheet.png";
    double cell = 96, scale = 1.6;
    size_t first = 0, count = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string a = argv[i];
        if (a == "--art") art = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
        else if (a == "--cell") cell = std::stod(argv[i + 1]);
        else if (a == "--scale") scale = std::stod(argv[i + 1]);
        else if (a == "--first") first = std::stoul(argv[i + 1]);
        else if (a == "--count") count = std::stoul(argv[i + 1]);
    }
    rt::HeadlessHost host;
    rt::ArtLibrary::load(art);
    match::registerPersoClasses();
    bool scene = false;
    for (int i = 1; i < argc; ++i) scene = scene || std::string(argv[i]) == "--scene";
    if (scene) {
        auto layer = rt::make<rt::Sprite>(), socles = rt::make<rt::Sprite>(), players = rt::make<rt::Sprite>();
        layer->addChild(socles);
        layer->addChild(players);
        const char* codes[6] = {"PA_001", "PB_007", "PC_012", "PA_014", "PB_003", "PC_009"};
        std::vector<std::shared_ptr<match::VRN_Perso_Puppet>> pieces;
        for (int i = 0; i < 6; ++i) {
            auto b = std::make_shared<match::VRN_Brob>(i < 3 ? 1 : 2);
            b->vCharCode = codes[i];
            b->vShirtCode = i < 3 ? "SB_002" : "SC_004";
            b->vCoefMass = i == 1 ? 1.4 : 1;
            auto p = rt::make<match::VRN_Perso_Puppet>(nullptr, true);
            p->init(b);
            socles->addChild(p->getSocle());
            players->addChild(p);
            p->setPosition(150 + 170 * (i % 3), i < 3 ? 640 : 300);
            p->setOrientation(i < 3 ? 180 - 25 * (i - 1) : 25 * (i - 4), 0);
            p->showHitPoints(3 - i % 3, 3);
            pieces.push_back(p);
        }
        pieces[0]->setHighlight(true);
        pieces[0]->setGlow(true);
        pieces[1]->setOrientation(90, 0);
        pieces[5]->playKnockOut();
        host.step(8);
        rt::BitmapData frame(640, 960, false, 0xFF3E9A45);
        frame.draw(*layer, rt::Matrix(1.15, 0, 0, 1.15, -48, -72));
        if (!frame.savePNG(out)) return 1;
        std::printf("perso-sheet: scene written to %s\n", out.c_str());
        return 0;
    }

    struct Item {
        std::string code, shirt;
        bool threeD = false;
        double angle = 0;
        int frame = 1;
    };
    std::vector<Item> items;
    for (bool threeD : {false, true})
        for (int t = 0; t < 3; ++t)
            for (int n = 1; n <= 15; ++n) items.push_back({code(char('A' + t), n), shirtOf(t * 15 + n), threeD});
    for (auto [type, n] :
         std::vector<std::pair<char, int>>{{'A', 1}, {'A', 7}, {'B', 3}, {'B', 10}, {'C', 5}, {'C', 12}}) {
        for (int a = 0; a < 360; a += 45) items.push_back({code(type, n), shirtOf(n + 6), true, double(a)});
        for (double a : {30.0, 300.0}) items.push_back({code(type, n), shirtOf(n + 6), true, a});
        for (int pad = 0; pad < 5; ++pad) items.push_back({"", "", false});
    }
    for (int f = 2; f <= 173; f += 3) items.push_back({"PB_004", "SB_012", true, 0, f});
    items.push_back({"PB_004", "SB_012", true, 0, 1});

    items.erase(items.begin(), items.begin() + std::min(first, items.size()));
    if (items.size() > count) items.resize(count);
    const int cols = items.size() < 15 ? std::max<int>(1, int(items.size())) : (cell > 150 ? 8 : 15);
    int rows = int((items.size() + cols - 1) / cols);
    rt::BitmapData sheet(int(cols * cell), int(rows * cell), false, 0xFF3E9A45);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        if (it.code.empty()) continue;
        auto figure = rt::ArtLibrary::createAs<match::PersoGrafMain>("PersoGrafMain");
        if (!figure) return 1;
        figure->init();
        figure->setGraf(it.code, it.shirt, it.threeD);
        figure->setOrientation(it.angle);
        figure->gotoAndStop(it.frame);
        double cx = (i % cols + 0.5) * cell, cy = (i / cols + 0.5) * cell;
        sheet.draw(*figure, rt::Matrix(scale, 0, 0, scale, cx, cy));
    }
    if (!sheet.savePNG(out)) return 1;
    std::printf("perso-sheet: %zu figures written to %s\n", items.size(), out.c_str());
    return 0;
}
