// The sliding panel on the virtual clock: centring of short content, dragging and the
// "has been dragging" flag, the spring back, the glide after a flick, the border lines, a
// panel that leaves the stage in the middle of a glide, and the mouse wheel; then the small
// widgets.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/ButtonGrafBitmap.h"
#include "app/SimpleButton.h"
#include "app/SimpleText.h"
#include "app/SlidePanel.h"
#include "app/Waiting.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/input/InputRouter.h"
#include "runtime/text/TextField.h"

namespace {

std::shared_ptr<rt::Sprite> box(double w, double h) {
    auto s = rt::make<rt::Sprite>();
    s->graphics().beginFill(0x88AA44);
    s->graphics().drawRect(0, 0, w, h);
    return s;
}

struct PanelTest : apptest::ShellTest {
    std::shared_ptr<SlidePanel> panel;
    // A 400 x 300 window at the middle of the stage.
    void make(double contentW, double contentH) {
        panel = rt::make<SlidePanel>(box(contentW, contentH), rt::Point(400, 300));
        panel->setX(320);
        panel->setY(480);
        root->layerMenu->addChild(panel);
    }
    void drag(double dy, int steps) {
        press(320, 480);
        for (int i = 1; i <= steps; ++i) {
            host->skip(5);
            move(320, 480 + dy * i / steps);
        }
        release(320, 480 + dy);
    }
};

TEST_F(PanelTest, ShortContentStaysCentred) {
    make(200, 100);
    EXPECT_FALSE(panel->vCanScrollX);
    EXPECT_FALSE(panel->vCanScrollY);
    EXPECT_EQ(panel->vContent->x(), 100);
    EXPECT_EQ(panel->vContent->y(), 100);
    press(320, 480);
    move(340, 520);
    EXPECT_EQ(panel->vContent->x(), 100);
    EXPECT_EQ(panel->vContent->y(), 100);
}

TEST_F(PanelTest, DraggingSetsTheFlagUntilShortlyAfterRelease) {
    make(400, 1000);
    drag(15, 3);
    EXPECT_FALSE(panel->isSlideDone);
    drag(-25, 5);
    EXPECT_TRUE(panel->isSlideDone);
    advance(100);
    EXPECT_TRUE(panel->isSlideDone);
    advance(120);
    EXPECT_FALSE(panel->isSlideDone);
}

TEST_F(PanelTest, PastTheEndSpringsBackByQuarters) {
    make(400, 1000);
    panel->vContent->setY(40);
    for (double expected : {30.0, 22.5, 16.875}) {
        panel->checkBounds();
        EXPECT_DOUBLE_EQ(panel->vContent->y(), expected);
    }
}

TEST_F(PanelTest, AFlickGlidesUntilItSlowsDown) {
    make(400, 100000);
    press(320, 480);
    panel->vSmoothSpeed = rt::Point(0, -2);
    panel->vSmoothTimeLast = rt::getTimer();
    release(320, 480);
    int frames = 0;
    while (panel->gliding() && frames < 100) {
        host->step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 29);
    EXPECT_LT(panel->vContent->y(), -300);

    // A press outside the window stops a glide and starts no drag.
    press(320, 480);
    panel->vSmoothSpeed = rt::Point(0, -2);
    release(320, 480);
    host->step(2);
    ASSERT_TRUE(panel->gliding());
    press(20, 20);
    EXPECT_FALSE(panel->gliding());
    double y = panel->vContent->y();
    move(20, 200);
    EXPECT_EQ(panel->vContent->y(), y);
}

TEST_F(PanelTest, BorderLinesShowHiddenContent) {
    make(400, 1000);
    struct Case {
        double y;
        double top, bot;
    };
    for (const Case c :
         {Case{0, 0, 1}, Case{-10, 1.0 / 3, 1}, Case{-30, 1, 1}, Case{-690, 1, 1.0 / 3}, Case{-700, 1, 0}}) {
        panel->vContent->setY(c.y);
        panel->checkBounds();
        EXPECT_DOUBLE_EQ(panel->vBorderLines["top"]->alpha(), c.top) << c.y;
        EXPECT_DOUBLE_EQ(panel->vBorderLines["bot"]->alpha(), c.bot) << c.y;
        EXPECT_EQ(panel->vBorderLines["left"]->alpha(), 0);
    }
}

TEST_F(PanelTest, PausedPanelsIgnoreInputAndFreezeTheGlide) {
    make(400, 100000);
    panel->vPause = true;
    drag(-100, 4);
    EXPECT_EQ(panel->vContent->y(), 0);
    panel->vPause = false;
    press(320, 480);
    panel->vSmoothSpeed = rt::Point(0, -2);
    release(320, 480);
    panel->vPause = true;
    double y = panel->vContent->y();
    host->step(5);
    EXPECT_EQ(panel->vContent->y(), y);
    EXPECT_TRUE(panel->gliding());
}

TEST_F(PanelTest, LeavingTheStageStopsTheGlide) {
    make(400, 100000);
    press(320, 480);
    move(320, 470);
    panel->vSmoothSpeed = rt::Point(0, -2);
    root->layerMenu->removeChild(panel);  // in the middle of a drag
    EXPECT_FALSE(panel->gliding());
    double y = panel->vContent->y();
    host->step(10);
    EXPECT_EQ(panel->vContent->y(), y);
    move(320, 300);
    EXPECT_EQ(panel->vContent->y(), y);
}

TEST_F(PanelTest, TheWheelScrollsTheListUnderThePointerToItsEnds) {
    make(400, 1000);  // 700 units more than the window
    rt::InputRouter& in = stage->input();
    in.wheel(320, 480, -3);  // a notch towards the player: the list moves up
    EXPECT_EQ(panel->vContent->y(), -60);
    in.wheel(320, 480, 3);
    EXPECT_EQ(panel->vContent->y(), 0);
    in.wheel(320, 480, 3);  // at the top already: it stays
    EXPECT_EQ(panel->vContent->y(), 0);
    for (int i = 0; i < 20; ++i) in.wheel(320, 480, -3);
    EXPECT_EQ(panel->vContent->y(), -700) << "stops at the bottom";
    EXPECT_EQ(panel->vBorderLines["bot"]->alpha(), 0);

    // Outside the window, or over something drawn over the list, the wheel is not the list's.
    in.wheel(20, 20, 3);
    EXPECT_EQ(panel->vContent->y(), -700);
    auto cover = box(100, 100);
    cover->setX(300);
    cover->setY(460);
    root->layerPopup->addChild(cover);
    in.wheel(310, 470, 3);
    EXPECT_EQ(panel->vContent->y(), -700);
    in.wheel(250, 470, 3);
    EXPECT_EQ(panel->vContent->y(), -640);

    // Short content does not move; a paused panel ignores the wheel; off the stage, no listener.
    panel->vPause = true;
    in.wheel(250, 470, 3);
    EXPECT_EQ(panel->vContent->y(), -640);
    root->layerMenu->removeChild(panel);
    EXPECT_FALSE(stage->hasEventListener(rt::MouseEvent::MOUSE_WHEEL));
    make(200, 100);
    in.wheel(320, 480, -3);
    EXPECT_EQ(panel->vContent->y(), 100);
}

struct WidgetTest : apptest::ShellTest {};

TEST_F(WidgetTest, TextLabelsKeepTheirPlace) {
    for (int type : {1, 2}) {
        auto label = SimpleText::create(*root->layerMenu, "Settings", 100, 200, type);
        double y0 = label->vGraf->y();
        label->setText("Audio");
        double y1 = label->vGraf->y();
        label->setText("Audio");
        EXPECT_EQ(label->vGraf->y(), y1) << type;
        EXPECT_EQ(y0 < 0, type == 2);
        auto field = label->vGraf->getChild<rt::TextField>("txtTitle");
        EXPECT_DOUBLE_EQ(field->x(), -field->fieldWidth() / 2);
        EXPECT_EQ(label->x(), 100);
    }
}

TEST_F(WidgetTest, ButtonsPassTheirArguments) {
    std::vector<std::string> calls;
    auto record = [&](const rt::Value* args) { calls.push_back(args ? args->toString() : "none"); };
    for (const rt::Value& args : {rt::Value(0), rt::Value("x"), rt::Value(), rt::Value::null()}) {
        auto button = SimpleButton::create(*root->layerMenu, "Go", 320, 480, record, args);
        press(320, 480);
        root->layerMenu->removeChild(button);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "x", "none", "none"}));
}

TEST_F(WidgetTest, AButtonRemovedByItsOwnCallbackLastsUntilTheCallbackReturns) {
    // A menu that rebuilds itself from one of its buttons (the developer menu does) drops the
    // button, and the callback that runs, in the middle of that callback.
    std::weak_ptr<SimpleButton> weak;
    std::string seen;
    weak = SimpleButton::create(*root->layerMenu, "Go", 320, 480,
                                [&, label = std::string("rebuilt from its own button")](const rt::Value*) {
                                    root->layerMenu->removeChildren();
                                    EXPECT_FALSE(weak.expired());
                                    seen = label;  // the callback's own state, read after the removal
                                });
    press(320, 480);
    EXPECT_EQ(seen, "rebuilt from its own button");
    EXPECT_TRUE(weak.expired());
}

TEST_F(WidgetTest, WaitingSwallowsPresses) {
    int pressed = 0;
    auto button = SimpleButton::create(*root->layerMenu, "Go", 320, 480, [&](const rt::Value*) { ++pressed; });
    press(320, 480);
    EXPECT_EQ(pressed, 1);
    auto waiting = rt::make<Waiting>(320, 480);
    waiting->setX(320);
    waiting->setY(480);
    root->layerMenu->addChild(waiting);
    press(320, 480);
    press(40, 40);
    EXPECT_EQ(pressed, 1);
}

TEST_F(WidgetTest, ABitmapButtonDrawsItsGraphicWithTheMarkersHidden) {
    // The play button's art places the pitch and the figures with markers that hide
    // themselves on their first frame; the graphic is drawn before it reaches the stage.
    auto art = rt::ArtLibrary::createAs<rt::MovieClip>("ButtonPlayMeta");
    ASSERT_TRUE(art);
    auto marker = art->getChildByName("mcField");
    ASSERT_TRUE(marker);
    ASSERT_TRUE(marker->visible());
    auto button = rt::make<ButtonGrafBitmap>(art);
    EXPECT_FALSE(marker->visible());
}

TEST_F(WidgetTest, BitmapButtonsShowOnceConverted) {
    auto icon = rt::ArtLibrary::create("XPIcon");
    auto button = rt::make<ButtonGrafBitmap>(icon);
    root->layerMenu->addChild(button);
    EXPECT_EQ(button->numChildren(), 0);
    host->step(3);
    EXPECT_EQ(button->numChildren(), 1);

    // Removed before its conversion ended: it releases its images and shows nothing later.
    auto early = rt::make<ButtonTextBitmap>("LowBar_Title", "Home");
    root->layerMenu->addChild(early);
    root->layerMenu->removeChild(early);
    EXPECT_EQ(early->vImages, nullptr);
    host->step(3);
    EXPECT_EQ(early->numChildren(), 0);
}

}  // namespace
