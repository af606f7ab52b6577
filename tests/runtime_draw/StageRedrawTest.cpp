// The stage drawn again only where it changed (StageRedraw) gives, after every change of a
// scene that has a bit of everything (moves, turns, masks, filters, colour transforms, blend
// modes, scroll rectangles, 3D, bitmaps, texts, hairlines, children added, removed and
// reordered), exactly the pixels of a drawing of the whole stage; and it draws only a small
// part of the picture for a small change, nothing for a change that shows nothing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/BitmapFilter.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/StageRedraw.h"
#include "runtime/text/TextField.h"

namespace rt {

namespace {

std::shared_ptr<Sprite> filledBox(double x, double y, double w, double h, uint32_t color, double alpha = 1) {
    auto s = make<Sprite>();
    s->graphics().beginFill(color, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

std::shared_ptr<Shape> ringedDisc(double x, double y, double r, uint32_t color) {
    auto s = make<Shape>();
    s->graphics().lineStyle(3, 0x202020);
    s->graphics().beginFill(color);
    s->graphics().drawCircle(0, 0, r);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

// Where two pictures of the same size differ ("" when they do not).
std::string pictureDifference(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    int count = 0, fx = -1, fy = -1;
    uint32_t pa = 0, pb = 0;
    for (int y = 0; y < h; ++y) {
        const auto* ra =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
        const auto* rb =
            reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
        for (int x = 0; x < w; ++x)
            if (ra[x] != rb[x]) {
                if (count++ == 0) fx = x, fy = y, pa = ra[x], pb = rb[x];
            }
    }
    if (count == 0) return "";
    std::ostringstream out;
    out << count << " pixels differ, the first at " << fx << "," << fy << ": " << std::hex << pa << " against " << pb;
    return out.str();
}

struct StageRedrawTest : ::testing::Test {
    std::shared_ptr<Stage> stage = make<Stage>();
    // A window's scale: the stage's units fall between pixels.
    Matrix view{0.9, 0, 0, 0.9, 0, 0};
    static constexpr int W = 576, H = 864;
    cairo_surface_t* kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    StageRedraw redraw;

    ~StageRedrawTest() override { cairo_surface_destroy(kept); }

    // Draws what changed into the kept picture; compares it with the whole stage drawn
    // afresh. No cached pictures on either side: those may round a channel differently
    // from one frame to the next, which is theirs, not the partial drawing's.
    std::vector<PixelBox> drawAndCompare(const std::string& what) {
        std::vector<PixelBox> drawn = redraw.draw(kept, W, H, *stage, view, false);
        cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        Renderer::renderStage(whole, *stage, view, false);
        EXPECT_EQ(pictureDifference(kept, whole), "") << what;
        cairo_surface_destroy(whole);
        return drawn;
    }
};

long long boxesArea(const std::vector<PixelBox>& boxes) {
    long long a = 0;
    for (const auto& b : boxes) a += b.area();
    return a;
}

TEST_F(StageRedrawTest, APartialDrawingEqualsAWholeOneThroughEveryKindOfChange) {
    stage->setColor(0x3C4155);
    // A backdrop: a gradient over the whole stage.
    auto back = make<Shape>();
    back->graphics().beginGradientFill("linear", {0x203040, 0x608090}, {1, 1}, {0, 255},
                                       Matrix(0.2, 0.3, -0.2, 0.3, 320, 480));
    back->graphics().drawRect(0, 0, 640, 960);
    stage->addChild(back);

    // Plain shapes and nested containers with their own colour.
    auto group = make<Sprite>();
    group->setX(20.3);
    group->setY(30.6);
    stage->addChild(group);
    auto a = group->addChild(filledBox(10, 10, 80, 40, 0xC04030));
    auto b = group->addChild(ringedDisc(150, 40, 30, 0x30C040));
    auto c = group->addChild(filledBox(200, 5, 60, 60, 0x3040C0, 0.6));
    auto nested = make<Sprite>();
    nested->setX(300);
    nested->setY(20);
    nested->setRotation(15);
    nested->addChild(filledBox(0, 0, 50, 50, 0xE0E040));
    nested->addChild(ringedDisc(60, 25, 20, 0xE040E0));
    group->addChild(nested);

    // A glowing panel with a child inside.
    auto glowing = make<Sprite>();
    glowing->setX(60);
    glowing->setY(200);
    glowing->addChild(filledBox(0, 0, 120, 60, 0x808080));
    auto glowChild = glowing->addChild(ringedDisc(30, 30, 12, 0xFFFFFF));
    glowing->setFilters({std::make_shared<GlowFilter>(0xFFCC00, 1, 8, 8, 2, 2)});
    stage->addChild(glowing);

    // A masked picture.
    auto masked = make<Sprite>();
    masked->setX(300);
    masked->setY(200);
    masked->addChild(filledBox(0, 0, 200, 120, 0x00A0A0));
    masked->addChild(ringedDisc(100, 60, 40, 0xA000A0));
    auto mask = make<Shape>();
    mask->graphics().beginFill(0);
    mask->graphics().drawCircle(0, 0, 50);
    mask->setX(380);
    mask->setY(260);
    stage->addChild(mask);
    masked->setMask(mask);
    stage->addChild(masked);

    // A scrolled list.
    auto list = make<Sprite>();
    list->setX(40);
    list->setY(360);
    for (int i = 0; i < 8; ++i) list->addChild(filledBox(0, i * 40, 180, 36, 0x405060 + i * 0x101010));
    list->setScrollRect(Rectangle(0, 20, 180, 150));
    stage->addChild(list);

    // A bitmap turned and smoothed, a text, a hairline drawn smaller, a blended square, a card in 3D.
    auto pixels = std::make_shared<BitmapData>(30, 20, true, 0xFF2080F0);
    pixels->fillRect(Rectangle(5, 5, 10, 10), 0xFFF0F020);
    auto picture = make<Bitmap>(pixels, "auto", true);
    picture->setX(300.4);
    picture->setY(400.7);
    picture->setRotation(25);
    picture->setScaleX(2.5);
    picture->setScaleY(2.5);
    stage->addChild(picture);
    auto label = make<TextField>();
    label->setX(300);
    label->setY(500);
    label->setWidth(200);
    label->setHeight(40);
    label->setText("3h 59m");
    stage->addChild(label);
    auto hair = make<Shape>();
    hair->graphics().lineStyle(0, 0xFFFFFF);
    hair->graphics().moveTo(0, 0);
    hair->graphics().lineTo(200, 30);
    hair->setX(60);
    hair->setY(560);
    hair->setScaleX(0.3);
    hair->setScaleY(0.3);
    stage->addChild(hair);
    auto blended = filledBox(420, 560, 100, 100, 0xFF8000);
    blended->setBlendMode(BlendMode::Multiply);
    stage->addChild(blended);
    auto card = filledBox(200, 650, 120, 80, 0x80FF80);
    card->setRotationY(30);
    stage->addChild(card);

    // The clock of a countdown: a small arrow that turns.
    auto clock = make<Sprite>();
    clock->setX(560);
    clock->setY(880);
    auto arrow = clock->addChild(filledBox(-1, -9, 2, 9, 0x000000));
    clock->addChild(ringedDisc(0, 0, 11, 0xFFFFFF));
    clock->swapChildrenAt(0, 1);
    stage->addChild(clock);

    auto first = drawAndCompare("the first picture");
    EXPECT_EQ(first, (std::vector<PixelBox>{{0, 0, W, H}})) << "the first picture is drawn whole";
    EXPECT_TRUE(redraw.draw(kept, W, H, *stage, view, false).empty()) << "nothing changed, nothing drawn";

    struct Step {
        const char* what;
        std::function<void()> change;
        // The share of the picture it may draw at most (0: nothing at all).
        double most;
    };
    std::shared_ptr<DisplayObject> added;
    const std::vector<Step> steps = {
        {"the clock's arrow turns", [&] { arrow->setRotation(90); }, 0.01},
        {"again, a fraction of a degree", [&] { arrow->setRotation(90.4); }, 0.01},
        {"a shape moves by a fraction", [&] { a->setX(a->x() + 0.35); }, 0.05},
        {"a disc moves far", [&] { b->setY(b->y() + 300); }, 0.1},
        {"a container turns", [&] { nested->setRotation(-20); }, 0.1},
        {"a colour transform", [&] { group->setAlpha(0.7); }, 0.6},
        {"a tint on one object", [&] { c->setColorTransform(ColorTransform(1, 0.5, 0.5, 1, 40, 0, 0, 0)); }, 0.05},
        {"a child inside the glow moves", [&] { glowChild->setX(80); }, 0.1},
        {"the glow changes", [&] { glowing->setFilters({std::make_shared<GlowFilter>(0x00FFFF, 1, 16, 16, 3, 3)}); },
         0.15},
        {"the mask moves", [&] { mask->setX(420); }, 0.15},
        {"the mask's shape changes",
         [&] {
             mask->graphics().clear();
             mask->graphics().beginFill(0);
             mask->graphics().drawRect(-60, -30, 120, 60);
         },
         0.15},
        {"the masked picture's child moves", [&] { masked->getChildAt(1)->setX(150); }, 0.15},
        {"a shown object elsewhere becomes a mask", [&] { nested->setMask(list->getChildAt(2)); }, 0.2},
        {"and stops being one", [&] { nested->setMask(nullptr); }, 0.2},
        {"the list scrolls", [&] { list->setScrollRect(Rectangle(0, 75, 180, 150)); }, 0.1},
        {"a row of the list changes colour", [&] { list->getChildAt(3)->setAlpha(0.4); }, 0.05},
        {"the bitmap turns", [&] { picture->setRotation(40); }, 0.1},
        {"the bitmap's pixels change", [&] { pixels->setPixel32(20, 10, 0xFFFF0000); }, 0.1},
        {"the text changes", [&] { label->setText("3h 58m"); }, 0.05},
        {"the hairline moves", [&] { hair->setX(hair->x() + 7); }, 0.05},
        {"the blended square moves over the mask", [&] { blended->setY(250); }, 0.1},
        {"the blend mode changes", [&] { blended->setBlendMode(BlendMode::Screen); }, 0.1},
        {"the card turns in 3D", [&] { card->setRotationY(60); }, 0.1},
        {"a child is removed", [&] { group->removeChild(c.get()); }, 0.05},
        {"a child is added",
         [&] {
             added = filledBox(500, 100, 50, 50, 0xFFFFFF);
             stage->addChild(added);
         },
         0.05},
        {"children change order", [&] { group->swapChildren(a.get(), nested.get()); }, 0.2},
        {"an object is hidden", [&] { b->setVisible(false); }, 0.05},
        {"a change under a hidden object",
         [&] {
             b->setX(10);
             b->setScaleX(2);
         },
         0},
        {"an object is shown again", [&] { b->setVisible(true); }, 0.05},
        {"an object goes half out of the picture", [&] { added->setX(610); }, 0.05},
        {"wholly transparent", [&] { added->setAlpha(0); }, 0.05},
        {"an empty child is added", [&] { group->addChild(make<Sprite>()); }, 0},
        {"an object leaves the picture", [&] { added->setY(-500); }, 0},
        {"the glowing panel goes", [&] { stage->removeChild(glowing.get()); }, 0.1},
        {"the stage colour", [&] { stage->setColor(0x101010); }, 1},
    };
    for (const Step& s : steps) {
        s.change();
        const auto drawn = drawAndCompare(s.what);
        const double share = static_cast<double>(boxesArea(drawn)) / (W * H);
        if (s.most == 0) EXPECT_TRUE(drawn.empty()) << s.what << " draws a picture";
        else EXPECT_GT(share, 0) << s.what << " draws nothing";
        EXPECT_LE(share, s.most) << s.what;
        EXPECT_LE(drawn.size(), static_cast<size_t>(StageRedraw::MAX_RECTANGLES)) << s.what;
    }
}

// Many small changes at once (pieces moving all over the picture) are drawn in a few
// rectangles, and still exactly.
TEST_F(StageRedrawTest, ManyChangesAtOnceAreDrawnInAFewRectangles) {
    std::vector<std::shared_ptr<Sprite>> pieces;
    for (int i = 0; i < 40; ++i) {
        const int row = i / 8, column = i % 8;
        pieces.push_back(filledBox(15 + column * 78.0, 20 + row * 180.0, 20, 20, 0x102030 * (i % 7 + 1)));
        stage->addChild(pieces.back());
    }
    drawAndCompare("the first picture");
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < pieces.size(); i += 3) pieces[i]->setX(pieces[i]->x() + 3.3);
        const auto drawn = drawAndCompare("pieces moved");
        EXPECT_LE(drawn.size(), static_cast<size_t>(StageRedraw::MAX_RECTANGLES));
    }
}

// A new picture to draw into (the window changed size, or a drawing failed) or another view
// is drawn whole.
TEST_F(StageRedrawTest, ANewPictureOrViewIsDrawnWhole) {
    stage->addChild(filledBox(10, 10, 100, 100, 0xFF0000));
    drawAndCompare("the first picture");
    redraw.reset();
    EXPECT_EQ(redraw.draw(kept, W, H, *stage, view, false), (std::vector<PixelBox>{{0, 0, W, H}}));
    view = Matrix(0.8, 0, 0, 0.8, 0, 0);
    EXPECT_EQ(drawAndCompare("another scale"), (std::vector<PixelBox>{{0, 0, W, H}}));
}

}  // namespace
}  // namespace rt
