// The reachability walk on small stages: it finds a button under a text field that takes the
// press, and passes a button whose press arrives, one covered by a backdrop on purpose, one
// under another button and one the player sees only as a sliver.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/display/Sprite.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/text/TextField.h"
#include "screens/fit/StageReach.h"

namespace fittest {
namespace {

// The shape is drawn from the sprite's own origin and then moved, so x and y are in the parent's
// coordinates. The alpha belongs to the fill, not to the sprite.
std::shared_ptr<rt::Sprite> box(double x, double y, double w, double h, uint32_t colour, double alpha = 1) {
    auto s = rt::make<rt::Sprite>();
    s->graphics().beginFill(colour, alpha);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    s->setX(x);
    s->setY(y);
    return s;
}

std::shared_ptr<rt::TextField> label(double x, double y) {
    auto t = rt::make<rt::TextField>();
    t->setX(x);
    t->setY(y);
    t->setWidth(180);
    t->setHeight(30);
    t->setText("Press me, please");
    t->setTextColor(0xFFFFFF);
    return t;
}

// The button spans x 200 to 400 and y 400 to 450 on the stage, so its middle is (300, 425); the
// other shapes are placed around these numbers.
struct StageReachTest : ::testing::Test {
    rt::HeadlessHost host;
    std::shared_ptr<rt::Stage> stage = rt::make<rt::Stage>();
    std::shared_ptr<rt::Sprite> root = rt::make<rt::Sprite>();
    std::shared_ptr<rt::Sprite> button = box(200, 400, 200, 50, 0x2050A0);
    // Counts runs of the button's own handler, which must stay 0 however many presses the walk
    // makes.
    int pressed = 0;

    void SetUp() override {
        stage->addChild(root);
        root->addChild(button);
        button->setName("btTarget");
        // This listener is what makes the sprite a button for the walk.
        button->addEventListener(rt::MouseEvent::MOUSE_DOWN, [this](rt::Event&) { ++pressed; });
    }
};

TEST_F(StageReachTest, AButtonUnderATextFieldThatTakesThePressIsDead) {
    // The field covers x 210 to 390 and y 410 to 440, so it takes the press at the middle although
    // a 10-pixel rim of the button stays free.
    root->addChild(label(210, 410));
    ReachWalk walk = pressEveryButton(*stage);
    ASSERT_EQ(walk.dead.size(), 1u);
    EXPECT_EQ(walk.dead[0].path, "stage.[Sprite].btTarget");
    EXPECT_EQ(walk.dead[0].taker, "stage.[Sprite].[TextField]");
    EXPECT_EQ(pressed, 0) << "the walk's presses run no handler of the game";
}

TEST_F(StageReachTest, PressesThatArriveCoveredOnPurposeOrAnsweredByAnotherButtonPass) {
    struct Row {
        const char* what;
        std::function<void(StageReachTest&)> arrange;
        // Here pressed is the walk's count of buttons, not the fixture's count of handler runs.
        int pressed, covered, overlaid;
    };
    // In the last row the panel ends at y 448 and leaves 2 pixel rows of the button, too thin to
    // aim at, hence no press.
    const Row rows[] = {
        {"a text field that ignores the mouse",
         [](StageReachTest& t) {
             auto text = label(210, 410);
             text->setMouseEnabled(false);
             t.root->addChild(text);
         },
         1, 0, 0},
        {"the button's own label", [](StageReachTest& t) { t.button->addChild(label(10, 10)); }, 1, 0, 0},
        {"a dimmed backdrop over the whole stage",
         [](StageReachTest& t) {
             auto layer = rt::make<rt::Sprite>();
             // Half transparent, so the button still shows through and is pressed; an opaque one
             // would hide it and the count would be 0.
             layer->addChild(box(0, 0, 640, 960, 0x000000, 0.5));
             t.root->addChild(layer);
         },
         1, 1, 0},
        {"another button over its middle, whose hit area is wider than its drawing",
         [](StageReachTest& t) {
             auto other = box(240, 402, 120, 46, 0xA02020, 0.02);
             // Lands at x 280 to 320 and y 405 to 445, over the target's middle. Both buttons are
             // pressed, which gives 2, and only the lower one is overlaid.
             other->addChild(box(40, 3, 40, 40, 0xA02020));
             other->addEventListener(rt::MouseEvent::MOUSE_DOWN, [](rt::Event&) {});
             t.root->addChild(other);
         },
         2, 0, 1},
        {"a panel that leaves only a sliver of it",
         [](StageReachTest& t) { t.root->addChild(box(150, 350, 300, 98, 0x303030)); }, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Stage, root and button are replaced before SetUp runs again, otherwise shapes of earlier
        // rows would remain and the old button would get a second listener.
        stage = rt::make<rt::Stage>();
        root = rt::make<rt::Sprite>();
        button = box(200, 400, 200, 50, 0x2050A0);
        SetUp();
        r.arrange(*this);
        ReachWalk walk = pressEveryButton(*stage);
        // The message is evaluated only on failure, so dead[0] is not read from an empty list.
        EXPECT_TRUE(walk.dead.empty()) << walk.dead[0].describe();
        EXPECT_EQ(walk.pressed, r.pressed);
        EXPECT_EQ(walk.covered, r.covered);
        EXPECT_EQ(walk.overlaid, r.overlaid);
        EXPECT_EQ(pressed, 0);
    }
}

}  // namespace
}  // namespace fittest
