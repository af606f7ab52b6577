// Change tracking: a change that alters the stage's picture marks the stage, whatever it
// changes (a 3D object back to 2D, a mask that is hidden, off the display list or inside a
// container that moves), and a change the picture does not show marks nothing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"

namespace {

using rt::Sprite;
using rt::Stage;

std::shared_ptr<Sprite> filledRect(double x, double y, double w, double h, uint32_t colour) {
    auto s = rt::make<Sprite>();
    s->graphics().beginFill(colour);
    s->graphics().drawRect(x, y, w, h);
    return s;
}

// A red square over the stage's top left quarter, masked by `mask` (the cases' masks are
// squares of 50 pixels at the top left corner).
std::shared_ptr<Sprite> maskedSquare(Stage& stage, const std::shared_ptr<Sprite>& mask) {
    auto square = filledRect(0, 0, 200, 200, 0xCC2222);
    stage.addChild(square);
    square->setMask(mask);
    return square;
}

// A hidden mask on the stage over a masked square.
std::shared_ptr<Sprite> hiddenMask(Stage& stage) {
    auto mask = filledRect(0, 0, 50, 50, 0);
    stage.addChild(mask);
    mask->setVisible(false);
    maskedSquare(stage, mask);
    return mask;
}

// A mask inside a container that stands at (x, 0), hidden on the stage or off the display
// list, over a masked square.
struct HeldMask {
    std::shared_ptr<Sprite> holder, mask, square;
};
HeldMask maskInContainer(Stage& stage, bool hiddenOnStage, double x = 0) {
    HeldMask held{rt::make<Sprite>(), filledRect(0, 0, 50, 50, 0), nullptr};
    if (hiddenOnStage) {
        stage.addChild(held.holder);
        held.holder->setVisible(false);
    }
    held.holder->setX(x);
    held.holder->addChild(held.mask);
    held.square = maskedSquare(stage, held.mask);
    return held;
}

struct TrackedChange {
    const char* what;
    // Builds the scene on the stage and returns the change.
    std::function<std::function<void()>(Stage&)> scene;
    bool shows;  // whether the change alters the picture
};

// Builds the case's scene on a stage of its own, draws it, makes the change and draws it again:
// the picture changes exactly when the case says so, and the stage is marked exactly then.
void expectTracked(const TrackedChange& c) {
    Stage stage(300, 300);
    const auto change = c.scene(stage);
    const auto before = rt::Renderer::stageToBitmap(stage, false);
    const uint64_t mark = rt::ChangeClock::takeMark();
    change();
    const auto after = rt::Renderer::stageToBitmap(stage, false);
    ASSERT_EQ(before->compare(*after) != 0, c.shows) << c.what;
    EXPECT_EQ(stage.changedSince(mark), c.shows) << c.what;
}

}  // namespace

TEST(ChangeTracking, A3DObjectBackTo2DAfterAChangeOfItsZOnlyMarksTheStage) {
    expectTracked({"a 3D object back to 2D after a change of its z only",
                   [](Stage& stage) -> std::function<void()> {
                       auto s = filledRect(0, 0, 100, 100, 0x2255CC);
                       stage.addChild(s);
                       s->setX(50);
                       s->setY(50);
                       s->setZ(300);
                       return [s] { s->setMatrix3D(std::nullopt); };
                   },
                   true});
}

// A mask is drawn where it masks whether it is shown or not and wherever it stands.
TEST(ChangeTracking, AMaskMarksWhatItMasksShownOrHiddenWhereverItStands) {
    const std::vector<TrackedChange> cases = {
        {"a hidden mask moved",
         [](Stage& stage) -> std::function<void()> { return [m = hiddenMask(stage)] { m->setX(100); }; }, true},
        {"a hidden mask scaled",
         [](Stage& stage) -> std::function<void()> { return [m = hiddenMask(stage)] { m->setScaleX(3); }; }, true},
        {"a hidden mask made fainter",
         [](Stage& stage) -> std::function<void()> { return [m = hiddenMask(stage)] { m->setAlpha(0.3); }; }, true},
        {"a hidden mask off the display list drawn on",
         [](Stage& stage) -> std::function<void()> {
             auto mask = filledRect(0, 0, 50, 50, 0);
             mask->setVisible(false);
             maskedSquare(stage, mask);
             return [mask] { mask->graphics().drawRect(100, 100, 50, 50); };
         },
         true},
        {"a part of a hidden mask off the display list hidden",
         [](Stage& stage) -> std::function<void()> {
             auto mask = filledRect(0, 0, 50, 50, 0);
             auto part = filledRect(100, 100, 50, 50, 0);
             mask->addChild(part);
             mask->setVisible(false);
             maskedSquare(stage, mask);
             return [part] { part->setVisible(false); };
         },
         true},
        {"the hidden container of a mask moved",
         [](Stage& stage) -> std::function<void()> {
             return [holder = maskInContainer(stage, true).holder] { holder->setX(100); };
         },
         true},
        {"the container of a mask off the display list moved",
         [](Stage& stage) -> std::function<void()> {
             return [holder = maskInContainer(stage, false).holder] { holder->setY(100); };
         },
         true},
        {"the hidden container of a mask scrolled",
         [](Stage& stage) -> std::function<void()> {
             return [holder = maskInContainer(stage, true).holder] {
                 holder->setScrollRect(rt::Rectangle(-100, -100, 400, 400));
             };
         },
         true},
        {"a mask put into a container off the display list that stands elsewhere",
         [](Stage& stage) -> std::function<void()> {
             auto holder = rt::make<Sprite>();
             holder->setX(100);
             auto mask = filledRect(0, 0, 50, 50, 0);
             maskedSquare(stage, mask);
             return [holder, mask] { holder->addChild(mask); };
         },
         true},
        {"a mask taken out of a container off the display list that stands elsewhere",
         [](Stage& stage) -> std::function<void()> {
             return [held = maskInContainer(stage, false, 100)] { held.holder->removeChild(held.mask.get()); };
         },
         true},
        {"the container of a mask off the display list ends",
         [](Stage& stage) -> std::function<void()> {
             auto holder = std::make_shared<std::shared_ptr<Sprite>>(maskInContainer(stage, false, 100).holder);
             return [holder] { holder->reset(); };
         },
         true},
    };
    for (const auto& c : cases) expectTracked(c);
}

TEST(ChangeTracking, AChangeThePictureDoesNotShowMarksNothing) {
    const std::vector<TrackedChange> cases = {
        {"a hidden object that holds no mask moved",
         [](Stage& stage) -> std::function<void()> {
             auto s = filledRect(0, 0, 50, 50, 0x22CC22);
             stage.addChild(s);
             s->setVisible(false);
             return [s] { s->setX(100); };
         },
         false},
        {"an object off the display list that masks nothing moved and drawn on",
         [](Stage& stage) -> std::function<void()> {
             maskedSquare(stage, filledRect(0, 0, 50, 50, 0));
             auto loose = rt::make<Sprite>();
             auto inside = filledRect(0, 0, 50, 50, 0x22CC22);
             loose->addChild(inside);
             return [loose, inside] {
                 loose->setX(100);
                 inside->graphics().drawRect(100, 100, 20, 20);
             };
         },
         false},
        {"the hidden container of a former mask moved",
         [](Stage& stage) -> std::function<void()> {
             const HeldMask held = maskInContainer(stage, true);
             held.square->setMask(nullptr);
             return [holder = held.holder] { holder->setX(100); };
         },
         false},
    };
    for (const auto& c : cases) expectTracked(c);
}
