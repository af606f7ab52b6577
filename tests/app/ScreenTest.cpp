// The screen base and its touch points: the stage lifecycle (rasterise, init, release), the
// conversion of presses into design coordinates, the missing-cards prompt, and the hit zones.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/MenuXXX.h"
#include "app/MsgBox.h"
#include "app/MyTouch.h"
#include "app/MyZone.h"
#include "app/ScreenLinks.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"

namespace {

// A screen that records its hooks; it covers the stage so presses land on it.
struct Probe : MenuXXX {
    // Hook names in the order they ran. Tests compare the whole list, so a repeated or unexpected
    // hook fails as well as a missing one.
    std::vector<std::string> calls;
    // Downs, moves and ups share one list of copies, so an index stands for the position in the
    // sequence of events.
    std::vector<MyTouch> touches;
    // Set this before the screen is added to the stage: it decides whether there is art to
    // convert, and so whether init runs at once or frames later.
    bool withImage = false;
    void rasterizeImages(torvik::mcToBitmapQueue& queue) override {
        calls.push_back("rasterizeImages");
        if (withImage) addImage("box", rt::ArtLibrary::createAs<rt::MovieClip>("MsgBoxGraf"), queue);
    }
    void init() override {
        calls.push_back("init");
        // initMenu goes before any use of layerMenu. The rectangle is centred on the origin
        // because the layer's origin sits in the middle of the stage: x from -320 to 320 spans all
        // 640 units.
        initMenu();
        layerMenu->graphics().beginFill(0x333333);
        layerMenu->graphics().drawRect(-320, -480, 640, 960);
    }
    void onStageRemoved() override { calls.push_back("onStageRemoved"); }
    void onMDown(MyTouch& t) override { touches.push_back(t); }
    void onMMove(MyTouch& t) override { touches.push_back(t); }
    void onMUp(MyTouch& t) override { touches.push_back(t); }
};

struct ScreenTest : apptest::ShellTest {};

TEST_F(ScreenTest, LifecycleOnTheStage) {
    auto probe = rt::make<Probe>();
    // Construction alone runs no hook; everything starts when the screen is added.
    EXPECT_TRUE(probe->calls.empty());
    root->layerMenu->addChild(probe);
    // Nothing to rasterise: init runs while the screen is being added.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"rasterizeImages", "init"}));
    // The image table exists even when nothing was queued, and removal from the stage sets it back
    // to null.
    ASSERT_NE(probe->vImages, nullptr);
    root->layerMenu->removeChild(probe);
    EXPECT_EQ(probe->calls.back(), "onStageRemoved");
    EXPECT_EQ(probe->vImages, nullptr);

    auto later = rt::make<Probe>();
    later->withImage = true;
    // With art in the queue, adding the screen only starts the conversion. init waits for it to
    // end, so the images are there when init builds the menu.
    root->layerMenu->addChild(later);
    EXPECT_EQ(later->calls, (std::vector<std::string>{"rasterizeImages"}));
    host->step(3);
    EXPECT_EQ(later->calls, (std::vector<std::string>{"rasterizeImages", "init"}));
    EXPECT_EQ(later->vImages->count("box"), 1u);
}

// A screen with nothing to do on its frames stops listening to them, so that a still screen
// lets the game sleep; one with frame work gets every frame.
TEST_F(ScreenTest, OnlyAScreenWithFrameWorkListensToTheFrames) {
    auto still = rt::make<Probe>();
    root->layerMenu->addChild(still);
    host->step(2);
    // The check covers the whole root, so it also fails if anything else there listens to the
    // frames.
    EXPECT_FALSE(root->hasEventListener(rt::Event::ENTER_FRAME));
    // The onFrame override is the only difference from Probe, so it alone accounts for one call in
    // each of the three frames.
    struct Ticking : Probe {
        int frames = 0;
        void onFrame(rt::Event&) override { ++frames; }
    };
    auto ticking = rt::make<Ticking>();
    root->layerMenu->addChild(ticking);
    host->step(3);
    EXPECT_EQ(ticking->frames, 3);
}

TEST_F(ScreenTest, ARemovedScreenNeverInits) {
    auto probe = rt::make<Probe>();
    probe->withImage = true;
    root->layerMenu->addChild(probe);
    // The removal falls between queueing the art and the end of its conversion. Five frames are
    // more than the three that are enough for a screen that stays, so a late init would be seen.
    root->layerMenu->removeChild(probe);
    host->step(5);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"rasterizeImages", "onStageRemoved"}));
}

TEST_F(ScreenTest, PressesBecomeDesignPoints) {
    auto probe = rt::make<Probe>();
    root->layerMenu->addChild(probe);
    // Fixes the resolution factor at 1 and the offset at 0, leaving the match zoom as the only
    // scaling. The stage centre (320, 480) becomes (0, 0), 115 units to the right become 115 /
    // 1.15 = 100, and 230 units up become -200.
    Global::vResolution = 1;
    Global::vScreenDelta = Global::Size{0, 0};
    press(320, 480);
    move(320 + 115, 480);
    release(320, 480 - 230);
    ASSERT_EQ(probe->touches.size(), 3u);
    EXPECT_EQ(probe->touches[0].x, 0);
    EXPECT_EQ(probe->touches[0].y, 0);
    EXPECT_DOUBLE_EQ(probe->touches[1].x, 100);  // the match zoom of 1.15
    EXPECT_DOUBLE_EQ(probe->touches[2].y, -200);
    // Mouse presses all carry the id 1.
    for (const auto& t : probe->touches) EXPECT_EQ(t.id, 1);

    // Fingers carry their own point ids.
    rt::TouchEvent first(rt::TouchEvent::TOUCH_BEGIN, 7, true, 320, 480, 0, 0);
    rt::TouchEvent second(rt::TouchEvent::TOUCH_BEGIN, 9, false, 330, 480, 0, 0);
    // The handlers are called directly, without the stage's input. Their touches follow the three
    // from the mouse, hence the indices 3 and 4.
    probe->onTouchDown(first);
    probe->onTouchDown(second);
    EXPECT_EQ(probe->touches[3].id, 7);
    EXPECT_EQ(probe->touches[4].id, 9);

    // Off the stage the hooks are quiet.
    root->layerMenu->removeChild(probe);
    size_t before = probe->touches.size();
    press(320, 480);
    EXPECT_EQ(probe->touches.size(), before);
}

TEST_F(ScreenTest, ButtonsAndSpacers) {
    auto probe = rt::make<Probe>();
    root->layerMenu->addChild(probe);
    int pressed = 0;
    rt::Value seen;
    auto art = rt::ArtLibrary::create("MenuButton_Ok");
    // The position goes to the returned button and the scale to the art inside it. The last
    // argument is kept on the button as the property vArgs.
    auto button = probe->addButton(
        *probe->layerMenu, art, rt::Point(100, 50),
        [&](rt::Event& e) {
            ++pressed;
            // currentTarget is the object whose listener is running, here the button, so one
            // handler can serve many buttons and tell them apart by vArgs.
            seen = dynamic_cast<rt::DisplayObject*>(e.currentTarget())->getProperty("vArgs");
        },
        2, rt::Value("slot3"));
    EXPECT_EQ(button->x(), 100);
    EXPECT_EQ(art->scaleX(), 2);
    rt::Point p = button->localToGlobal(rt::Point(0, 0));
    // The layer's origin at stage x 320 plus the button's 100.
    EXPECT_EQ(p.x, 420);
    press(p.x, p.y);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(seen.toString(), "slot3");

    int width = probe->addMarge(*probe->layerMenu, 10, 20);
    EXPECT_GT(width, 0);
    // The spacer is child 0 although the button was added before it, so it lies beneath the
    // button. It is invisible but has a width, and that width does not depend on the two numbers
    // passed, as the second call shows.
    auto spacer = probe->layerMenu->getChildAt(0);
    EXPECT_EQ(spacer->alpha(), 0);
    EXPECT_EQ(probe->addMarge(*probe->layerMenu, 0, 0), width);

    probe->showLoading();
    EXPECT_NE(probe->vWaitingGraf, nullptr);
    // Cleaning empties the layer and also clears the reference to the waiting graphic, so no
    // pointer to a removed child is left.
    probe->cleanMenu();
    EXPECT_EQ(probe->layerMenu->numChildren(), 0);
    EXPECT_EQ(probe->vWaitingGraf, nullptr);
}

TEST_F(ScreenTest, MissingCardsPrompt) {
    struct Shop : MenuXXX {};
    int shops = 0;
    ScreenRegistry::add("Shop", [&] {
        ++shops;
        return rt::make<Shop>();
    });
    auto probe = rt::make<Probe>();
    root->layerMenu->addChild(probe);
    // Gives the newest box, the last child of the popup layer. The layer must not be empty, and
    // the cast gives null when the top child is not a message box.
    auto boxText = [this] {
        return std::dynamic_pointer_cast<MsgBox>(root->layerPopup->getChildAt(root->layerPopup->numChildren() - 1));
    };
    for (int missing : {1, 3}) {
        int declined = 0;
        probe->showNotEnoughCards(missing, [&] { ++declined; });
        auto box = boxText();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->vType, MsgBox::TYPE_YESNO);
        // The type can be read at once, but the button needs the opened box.
        advance(500);
        auto no = box->vGraf->getChildByName("bno");
        ASSERT_NE(no, nullptr);
        rt::Point p = no->localToGlobal(rt::Point(0, 0));
        press(p.x, p.y);
        advance(500);
        EXPECT_EQ(declined, 1);
    }
    int declined = 0;
    probe->showNotEnoughCards(2, [&] { ++declined; });
    advance(500);
    auto yes = boxText()->vGraf->getChildByName("byes");
    rt::Point p = yes->localToGlobal(rt::Point(0, 0));
    press(p.x, p.y);
    advance(500);
    // Accepting opens the shop and leaves the callback alone. A total of 1 also shows that neither
    // of the two refusals built a shop.
    EXPECT_EQ(declined, 0);
    EXPECT_EQ(shops, 1);
}

TEST(TouchPoints, ZonesAndRectangles) {
    MyTouch owner(10, 20);
    struct Case {
        int type, w, h;
        double px, py;
        bool hit;
    };
    // The owner stands at (10, 20) and edges count as hits. A radial zone of 100 has radius 50, so
    // x 60 hits and 60.01 misses. A centred 40 x 20 zone reaches 20 sideways, to x 30. A top-left
    // zone runs from (10, 20) to (50, 40), so x 9 misses. An unknown type such as 99 hits
    // everywhere.
    const Case cases[] = {
        {MyZone::TYPE_RADIAL, 100, 0, 60, 20, true},
        {MyZone::TYPE_RADIAL, 100, 0, 60.01, 20, false},
        {MyZone::TYPE_CENTER, 40, 20, 30, 30, true},
        {MyZone::TYPE_CENTER, 40, 20, 30.5, 30, false},
        {MyZone::TYPE_TOPLEFT, 40, 20, 50, 40, true},
        {MyZone::TYPE_TOPLEFT, 40, 20, 9, 20, false},
        {99, 1, 1, 500, 500, true},
    };
    for (const auto& c : cases) {
        owner.setZone(std::make_shared<MyZone>(c.type, c.w, c.h));
        EXPECT_EQ(owner.isHit(MyTouch(c.px, c.py)), c.hit) << c.type << " " << c.px;
    }
    // Without a zone nothing hits, not even the same point.
    EXPECT_FALSE(MyTouch(0, 0).isHit(MyTouch(0, 0)));
    // The right edge belongs to the rectangle: x 10 is inside a width of 10.
    EXPECT_TRUE(MyTouch(10, 0).isInRect(rt::Rectangle{0, 0, 10, 5}));
    EXPECT_FALSE(MyTouch(10.5, 0).isInRect(rt::Rectangle{0, 0, 10, 5}));
    EXPECT_EQ(MyTouch::distance(MyTouch(0, 0), MyTouch(3, 4)), 5);
    // Whole coordinates print without decimals. The third constructor argument is the id, although
    // it is printed first.
    EXPECT_EQ(MyTouch(1.5, -2, 3).toString(), "[MyTouch id=3 x=1.5 y=-2]");
}

}  // namespace
