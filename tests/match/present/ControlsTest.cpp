// The touch controls of an order phase: when a touch becomes a drag, what a drag gives a
// piece (from the piece, from elsewhere, seen from side 2, reversed), which piece is selected,
// double taps, a second finger and knocked-out pieces.
#include "app/MsgBox.h"
#include "match/VRN_Action.h"
#include "match/present/MatchFixture.h"

namespace presenttest {
namespace {

struct ControlsTest : MatchTest {
    match::VRN_Action_Golf& golf() { return *std::dynamic_pointer_cast<match::VRN_Action_Golf>(game->vAction); }
    match::VRN_Brob& body(int i) { return *game->brobs()[static_cast<size_t>(i)]; }
    void down(double x, double y, int id = 1) { golf().onMDown(MyTouch(x, y, id)); }
    void moveTo(double x, double y, int id = 1) { golf().onMMove(MyTouch(x, y, id)); }
    void up(double x, double y, int id = 1) { golf().onMUp(MyTouch(x, y, id)); }
    void tap(double x, double y) {
        down(x, y);
        up(x, y);
    }
    // Gives piece i the order (x, y) as a finished drag from the piece would.
    void giveOrder(int i, double x, double y) {
        const auto& b = body(i);
        game->showArrow(body(i), match::DPoint{b.vPos.x + x, b.vPos.y + y}, false);
    }
};

TEST_F(ControlsTest, ATouchBecomesADragAfterAHoldOrAMove) {
    startMatch();
    struct Row {
        double holdMs;
        double dx;
        bool drag;
    };
    const Row rows[] = {{199, 0, false}, {200, 1, true}, {100, 20, true}, {100, 19.9, false}, {250, 0, true}};
    for (const Row& r : rows) {
        openOrders();
        down(0, 300);
        host->advance(r.holdMs);
        moveTo(r.dx, 300);
        EXPECT_EQ(golf().vDragStart->visible(), r.drag) << r.holdMs << " ms, " << r.dx << " units";
        up(r.dx, 300);
        game->sendOrders();
    }
}

TEST_F(ControlsTest, ADragFromThePieceSetsItsOrderADragElsewhereContinuesIt) {
    startMatch();
    // From the piece: the drag vector is the order.
    openOrders();
    giveOrder(0, 30, 0);
    down(0, 300);
    host->advance(250);
    moveTo(-10, 305);
    up(-10, 305);
    EXPECT_EQ(body(0).getArrowOrder().x, -10);
    EXPECT_EQ(body(0).getArrowOrder().y, 5);
    game->sendOrders();
    EXPECT_EQ(orders.substr(0, 11), "0,-1000,500");
    // From elsewhere, with the piece selected and no tap on a piece since: the drag continues
    // the arrow.
    openOrders();
    giveOrder(0, 30, 0);
    ASSERT_EQ(golf().vCurDrag.get(), &body(0)) << "the piece nearest the ball comes first";
    down(150, 100);
    host->advance(250);
    moveTo(140, 105);
    up(140, 105);
    EXPECT_EQ(body(0).getArrowOrder().x, 20);
    EXPECT_EQ(body(0).getArrowOrder().y, 5);
}

TEST_F(ControlsTest, SideTwoAndTheReversedDragTurnTheOrderAround) {
    struct Row {
        int side;
        bool ergoReverse;
        double dx, dy;          // the drag on the screen
        double orderX, orderY;  // the order in field coordinates
    };
    const Row rows[] = {
        {1, false, 40, 0, 40, 0}, {2, false, 40, 0, -40, 0}, {1, true, 0, -40, 0, 40}, {2, true, 0, -40, 0, -40}};
    for (const Row& r : rows) {
        startMatch(r.side);
        Global::vErgoReverse = r.ergoReverse;
        openOrders();
        int id = r.side == 1 ? 0 : 3;
        down(0, 300);  // where the side's first piece is shown
        host->advance(250);
        moveTo(r.dx, 300 + r.dy);
        up(r.dx, 300 + r.dy);
        EXPECT_EQ(body(id).getArrowOrder().x, r.orderX) << r.side << r.ergoReverse;
        EXPECT_EQ(body(id).getArrowOrder().y, r.orderY) << r.side << r.ergoReverse;
        Global::vErgoReverse = false;
        game->destroy();
        root->layerMenu->removeChild(game.get());
        game.reset();
    }
}

TEST_F(ControlsTest, SelectionCyclesNearestFirstAndDoubleTapsCancel) {
    startMatch();
    openOrders();
    ASSERT_EQ(golf().vOrder.size(), 3u);
    EXPECT_EQ(golf().vOrder[0].get(), &body(0));
    std::vector<const match::VRN_Brob*> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(golf().vCurDrag.get());
        tap(150, 0);  // empty field: the next piece
    }
    EXPECT_EQ(seen[0], &body(0));
    EXPECT_EQ(seen[3], &body(0)) << "after the last, the first again";
    EXPECT_NE(seen[1], seen[2]);
    // A tap on a piece selects it; a second tap within 300 ms cancels its order.
    struct Row {
        double gapMs;
        bool cancelled;
    };
    for (Row r : {Row{250, true}, Row{350, false}}) {
        giveOrder(1, 0, -50);
        host->advance(400);
        tap(-60, 330);
        EXPECT_EQ(golf().vCurDrag.get(), &body(1));
        host->advance(r.gapMs);
        tap(-60, 330);
        EXPECT_EQ(body(1).getArrowOrder().y == 0, r.cancelled) << r.gapMs;
    }
}

TEST_F(ControlsTest, ASecondFingerIsIgnoredButItsLiftEndsTheGesture) {
    startMatch();
    openOrders();
    int handled = 0;
    game->setOrderHandler([&handled] { ++handled; });
    down(0, 300, 1);
    host->advance(250);
    moveTo(0, 260, 1);
    down(100, 100, 2);
    moveTo(120, 120, 2);
    EXPECT_EQ(golf().vCurTouchId, 1);
    EXPECT_EQ(body(0).getArrowOrder().y, -40) << "the second finger moved nothing";
    up(0, 260, 2);
    EXPECT_EQ(golf().vCurTouchId, 0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(golf().vDragStart, nullptr);
}

TEST_F(ControlsTest, AKnockedOutPieceIsLeftOutAndExplainsItself) {
    startMatch();
    body(0).vHP = 0;  // out of hit points: knocked out for the coming turn
    openOrders();
    ASSERT_TRUE(body(0).vWounded);
    EXPECT_EQ(sound->count("koSFX"), 1);
    EXPECT_EQ(golf().vOrder.size(), 2u);
    EXPECT_NE(golf().vCurDrag.get(), &body(0));
    const match::VRN_Brob* before = golf().vCurDrag.get();
    tap(0, 300);
    bool shown = false;
    for (int i = 0; i < root->layerPopup->numChildren(); ++i)
        if (std::dynamic_pointer_cast<MsgBox>(root->layerPopup->getChildAt(i))) shown = true;
    EXPECT_TRUE(shown) << "no wound help";
    EXPECT_EQ(golf().vCurDrag.get(), before) << "the knocked-out piece is not selected";
}

TEST_F(ControlsTest, TheControlsGoWithTheirPhase) {
    startMatch();
    openOrders();
    auto action = game->vAction;
    down(0, 300);
    game->sendOrders();
    EXPECT_EQ(game->vAction, nullptr);
    // A touch after the phase reaches no controls; the old ones hold nothing.
    press(stageOf(0, 300));
    host->advance(300);
    move(stageOf(0, 250));
    release(stageOf(0, 250));
    EXPECT_EQ(body(0).getArrowOrder().y, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<match::VRN_Action_Golf>(action)->vDragStart, nullptr);
}

}  // namespace
}  // namespace presenttest
