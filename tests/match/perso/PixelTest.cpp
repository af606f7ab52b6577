// What the figures look like: a figure in every segment and a 3D head turned 0, 90 and 180
// degrees, against reference pictures made once and reviewed by eye (tests/reference/perso/).
// The pictures drawn now are written to the build folder (screenshots/perso/) for a look;
// BROBS_UPDATE_REFERENCES=1 writes them over the references instead.
#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "PersoFixture.h"
#include "match/TextPanelView.h"
#include "match/perso/HeadMesh.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/text/TextField.h"
#include "support/Pictures.h"

using match::PersoGrafMain;
using persotest::PersoTest;

namespace {

// Pixel by pixel: a pixel differs when a channel is off by more than 48, and the mean
// difference stays under half a step.
const testsupport::PictureTolerance FIGURE_TOLERANCE = {
    .cell = 1, .channel = 48, .share = 0.002, .patch = 0, .mean = 0.5};

struct PixelTest : PersoTest {
    void check(const rt::BitmapData& picture, const std::string& name) {
        EXPECT_TRUE(testsupport::matchesReference(picture.surface(), "perso", name, FIGURE_TOLERANCE));
    }
};

TEST_F(PixelTest, AFigureInEverySegment) {
    // The rest pose, then a frame inside show, fall_up, fall_down, win, lose and ko.
    const int frames[] = {1, 14, 42, 66, 87, 134, 155};
    const double cell = 120;
    rt::BitmapData strip(int(cell * 7), int(cell), false, 0xFF3E9A45);
    for (int i = 0; i < 7; ++i) {
        auto f = rt::ArtLibrary::createAs<PersoGrafMain>("PersoGrafMain");
        f->init();
        f->setGraf("PB_004", "SB_012", true);
        f->setOrientation(30);
        f->gotoAndStop(frames[i]);
        strip.draw(*f, rt::Matrix(2, 0, 0, 2, (i + 0.5) * cell, cell / 2));
    }
    check(strip, "segments");
}

TEST_F(PixelTest, AHeadTurnedByZeroNinetyAndOneEightyDegrees) {
    const double cell = 120;
    rt::BitmapData strip(int(cell * 9), int(cell), false, 0xFF3E9A45);
    int i = 0;
    for (const char* type : {"A", "B", "C"})
        for (double angle : {0.0, 90.0, 180.0}) {
            auto head = rt::make<match::ExtrudeObject>(
                match::HeadMesh::pointModel(type), match::HeadMesh::texture(type), 3 + 5 * (i / 3), "point_front",
                "uv_front", "point_back", "uv_back", match::HeadMesh::triangles(), 0.45, 40, 0, 0, 0, 8, 0);
            head->AbsRotateSphere(0, angle, 0);
            strip.draw(*head, rt::Matrix(3.5, 0, 0, 3.5, (i + 0.5) * cell, cell / 2 - 20));
            ++i;
        }
    check(strip, "heads");
}

}  // namespace

namespace {

// The cached view of a puppet piece against the live drawing of its figure: upright, turned,
// in a segment, with pips, tinted; and the bitmaps are drawn again only when needed.
TEST_F(PixelTest, ThePuppetsBitmapsShowItsFigure) {
    auto body = std::make_shared<match::VRN_Brob>(1);
    body->vCharCode = "PC_006";
    body->vShirtCode = "SB_009";
    body->vCoefMass = 1.3;
    auto piece = rt::make<match::VRN_Perso_Puppet>(nullptr, true);
    piece->init(body);
    piece->showHitPoints(2, 3);
    struct Case {
        double angle;
        int frame;
    };
    for (Case c : {Case{0, 1}, Case{37, 1}, Case{-120, 1}, Case{200, 20}, Case{90, 160}}) {
        piece->setOrientation(c.angle - 180, 0);
        piece->vPuppet->gotoAndStop(c.frame);
        rt::BitmapData cached(160, 160, false, 0xFF3E9A45), live(160, 160, false, 0xFF3E9A45);
        rt::Matrix m(2, 0, 0, 2, 80, 80);
        cached.draw(*piece, m);
        rt::Matrix f = piece->vPuppet->matrix();
        f.concat(m);
        live.draw(*piece->vPuppet, f);
        long sum = 0;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x) {
                uint32_t p = cached.getPixel32(x, y), q = live.getPixel32(x, y);
                for (int s = 0; s < 32; s += 8) sum += std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF));
            }
        EXPECT_LT(double(sum) / (160 * 160 * 4), 2.5) << c.angle << " " << c.frame;
        if (c.angle == 37) cached.savePNG(BROBS_BINARY_DIR "/perso-cached.png");
    }
    // Standing still, nothing is drawn again; a turn redraws only the head, once per step.
    rt::BitmapData frame(160, 160, false, 0);
    piece->setOrientation(10, 0);
    frame.draw(*piece, rt::Matrix(2, 0, 0, 2, 80, 80));
    int before = piece->vFigureView->redraws();
    frame.draw(*piece, rt::Matrix(2, 0, 0, 2, 80, 80));
    EXPECT_EQ(piece->vFigureView->redraws(), before);
    piece->setOrientation(50, 0);
    frame.draw(*piece, rt::Matrix(2, 0, 0, 2, 80, 80));
    EXPECT_EQ(piece->vFigureView->redraws(), before + 1);
    piece->setOrientation(10, 0);
    frame.draw(*piece, rt::Matrix(2, 0, 0, 2, 80, 80));
    EXPECT_EQ(piece->vFigureView->redraws(), before + 1);

    // The pedestal's view: the same pixels as the pedestal; moved or squashed it is not drawn
    // again, a pulse of its highlight is.
    auto view = piece->getSocle();
    piece->setPosition(30, 20);
    piece->compress(30, 0.8);
    rt::BitmapData viewed(160, 160, false, 0xFF3E9A45), direct(160, 160, false, 0xFF3E9A45);
    viewed.draw(*view, rt::Matrix(2, 0, 0, 2, 20, 40));
    rt::Matrix s = piece->vSocle->matrix();
    s.concat(rt::Matrix(2, 0, 0, 2, 20, 40));
    direct.draw(*piece->vSocle, s);
    long sum = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x) {
            uint32_t p = viewed.getPixel32(x, y), q = direct.getPixel32(x, y);
            for (int k = 0; k < 32; k += 8) sum += std::abs(int((p >> k) & 0xFF) - int((q >> k) & 0xFF));
        }
    EXPECT_LT(double(sum) / (160 * 160 * 4), 2.5);
    auto socleView = piece->vSocleView;
    int drawn = socleView->redraws();
    piece->setPosition(90, 20);
    piece->unCompress();
    viewed.draw(*view, rt::Matrix(2, 0, 0, 2, 20, 40));
    EXPECT_EQ(socleView->redraws(), drawn);
    piece->setHighlight(true);
    host.step(10);
    viewed.draw(*view, rt::Matrix(2, 0, 0, 2, 20, 40));
    EXPECT_EQ(socleView->redraws(), drawn + 1);
}

}  // namespace

namespace {

// The pixels of two bitmaps of one size that differ by more than `by` in some channel.
int differing(const rt::BitmapData& a, const rt::BitmapData& b, int by) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            uint32_t p = a.getPixel32(x, y), q = b.getPixel32(x, y);
            int worst = 0;
            for (int s = 0; s < 32; s += 8)
                worst = std::max(worst, std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)));
            count += worst > by;
        }
    return count;
}

// A source that shows little of its bounds: two marks in the corners of a clear area.
std::shared_ptr<rt::Sprite> sparseSource() {
    auto source = rt::make<rt::Sprite>();
    auto clear = rt::make<rt::Shape>();
    clear->graphics().beginFill(0, 0);
    clear->graphics().drawRect(0, 0, 300, 200);
    source->addChild(clear);
    auto mark = rt::make<rt::Shape>();
    mark->graphics().beginFill(0xE03020);
    mark->graphics().drawCircle(30, 25, 18);
    mark->graphics().beginFill(0x2050F0);
    mark->graphics().drawRect(230, 150, 50, 30);
    source->addChild(mark);
    return source;
}

}  // namespace

// A cached view keeps only the pixels that show; the HUD's view draws its panel straight in the
// target's pixels and copies them: both show what the source shows drawn directly, and the
// panel is drawn again only when it moves by a fraction of a pixel or changes.
TEST_F(PixelTest, CachedViewsShowWhatTheirSourceShows) {
    const rt::Matrix at(0.92, 0, 0, 0.92, 20.68, 18.93);
    auto direct = [&](const rt::DisplayObject& source, const rt::Matrix& m) {
        auto out = std::make_shared<rt::BitmapData>(320, 240, false, 0xFF3E9A45);
        rt::Matrix f = source.matrix();
        f.concat(m);
        out->draw(source, f, source.colorTransform());
        return out;
    };
    auto viewed = [&](const rt::DisplayObject& view, const rt::Matrix& m) {
        auto out = std::make_shared<rt::BitmapData>(320, 240, false, 0xFF3E9A45);
        out->draw(view, m);
        return out;
    };
    auto source = sparseSource();
    source->setX(4);
    auto view = rt::make<torvik::CachedView>(source);
    EXPECT_EQ(differing(*viewed(*view, at), *direct(*source, at), 48), 0);

    auto panel = sparseSource();
    panel->setAlpha(0.5);
    auto hud = rt::make<match::TextPanelView>(panel);
    EXPECT_EQ(differing(*viewed(*hud, at), *direct(*panel, at), 2), 0);
    int drawn = hud->redraws();
    viewed(*hud, at);
    EXPECT_EQ(hud->redraws(), drawn);
    rt::Matrix moved = at;
    moved.translate(7, 3);
    viewed(*hud, moved);
    EXPECT_EQ(hud->redraws(), drawn);
    moved.translate(0.5, 0);
    EXPECT_EQ(differing(*viewed(*hud, moved), *direct(*panel, moved), 2), 0);
    EXPECT_EQ(hud->redraws(), drawn + 1);
    // Turned, it is shown as any cached view.
    rt::Matrix turned = at;
    turned.rotate(0.3);
    turned.translate(40, 0);
    EXPECT_EQ(differing(*viewed(*hud, turned), *direct(*panel, turned), 48), 0);

    // Whatever changes inside a source shows through its view, of either kind.
    auto pixels = std::make_shared<rt::BitmapData>(20, 20, true, 0xFF00FF00);
    std::vector<std::shared_ptr<rt::TextField>> texts;
    for (const auto& s : {source, panel}) {
        s->addChild(rt::make<rt::Bitmap>(pixels));
        texts.push_back(rt::make<rt::TextField>());
        texts.back()->setText("1 - 0");
        s->addChild(texts.back());
    }
    auto eachText = [&](const std::function<void(rt::TextField&)>& f) {
        for (auto& t : texts) f(*t);
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const std::vector<Change> changes = {
        {"new pixels of a bitmap inside", [&] { pixels->fillRect(rt::Rectangle(0, 0, 10, 20), 0xFFFF00FF); }},
        {"a new text", [&] { eachText([](rt::TextField& t) { t.setText("2 - 0"); }); }},
        {"a text's colour", [&] { eachText([](rt::TextField& t) { t.setTextColor(0xFFFFFF); }); }},
        {"a child moved", [&] { source->getChildAt(1)->setX(40), panel->getChildAt(1)->setX(40); }},
        {"a child hidden", [&] { source->getChildAt(1)->setVisible(false), panel->getChildAt(1)->setVisible(false); }},
        {"a child added", [&] { source->addChild(sparseSource()), panel->addChild(sparseSource()); }},
    };
    for (const auto& c : changes) {
        viewed(*view, at);
        viewed(*hud, at);
        const int viewDrawn = view->redraws(), hudDrawn = hud->redraws();
        c.apply();
        viewed(*view, at);
        viewed(*hud, at);
        EXPECT_EQ(view->redraws(), viewDrawn + 1) << c.what;
        EXPECT_EQ(hud->redraws(), hudDrawn + 1) << c.what;
    }
}
