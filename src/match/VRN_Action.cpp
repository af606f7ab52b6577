/*
 * Turns raw mouse or touch events into points in match coordinates, and those into arrows on the
 * pieces of the side to play. startListenOrder registers the listeners and calls onStart; from
 * then on a press, its moves and its release pass through onDown, onMove and onUp to the hooks of
 * the scheme in use. The golf scheme shares one state between these hooks: the sorted list of
 * pieces, the selected one, the touch being followed and an anchor that marks where the drag is
 * measured from. destroy undoes all this and has to come before the scheme is released.
 */
#include "match/VRN_Action.h"

#include <algorithm>
#include <cmath>

#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SoundList.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Aiming.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/perso/VRN_Perso.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/platform/Capabilities.h"

namespace match {

VRN_Action::VRN_Action(VRN_Main* game) {
    if (game) {
        vActionId += 1;
        vGame = game;
    }
}

// By the time this runs the derived part is gone, so the onEnd that destroy calls here is the
// empty base one. A scheme's own cleanup happens only if destroy was called earlier, while the
// object was whole.
VRN_Action::~VRN_Action() { destroy(); }

void VRN_Action::startListenOrder() {
    if (!vGame) return;
    // The whole screen's input: the stage of the game's root (or of the match), so that a
    // touch anywhere reaches the controls.
    rt::EventDispatcher* root = nullptr;
    if (Global::vRoot && Global::vRoot->stage()) root = Global::vRoot->stage();
    else if (vGame->stage()) root = vGame->stage();
    rt::Owner me(static_cast<const rt::Lifetime*>(this));
    if (root) {
        // Mouse and touch are alternatives, chosen once here. The mouse passes the fixed id 1,
        // because 0 means "no touch" in the golf scheme.
        if (rt::Capabilities::isDebugger()) {
            vListeners.emplace_back(root, root->addEventListener(rt::MouseEvent::MOUSE_DOWN, me, [this](rt::Event& e) {
                auto& m = static_cast<rt::MouseEvent&>(e);
                onDown(m.stageX, m.stageY, 1);
            }));
            vListeners.emplace_back(root, root->addEventListener(rt::MouseEvent::MOUSE_MOVE, me, [this](rt::Event& e) {
                auto& m = static_cast<rt::MouseEvent&>(e);
                onMove(m.stageX, m.stageY, 1);
            }));
            vListeners.emplace_back(
                root, root->addEventListener(rt::MouseEvent::MOUSE_UP, me, [this](rt::Event&) { onUp(1); }));
        } else {
            vListeners.emplace_back(root, root->addEventListener(rt::TouchEvent::TOUCH_BEGIN, me, [this](rt::Event& e) {
                auto& t = static_cast<rt::TouchEvent&>(e);
                onDown(t.stageX, t.stageY, t.touchPointID);
            }));
            vListeners.emplace_back(root, root->addEventListener(rt::TouchEvent::TOUCH_MOVE, me, [this](rt::Event& e) {
                auto& t = static_cast<rt::TouchEvent&>(e);
                onMove(t.stageX, t.stageY, t.touchPointID);
            }));
            vListeners.emplace_back(root, root->addEventListener(rt::TouchEvent::TOUCH_END, me, [this](rt::Event& e) {
                onUp(static_cast<rt::TouchEvent&>(e).touchPointID);
            }));
        }
    }
    vListeners.emplace_back(this, addEventListener(rt::Event::ENTER_FRAME, me, [this](rt::Event&) { onFrame(); }));
    onStart();
}

void VRN_Action::destroy() {
    if (vDestroyed) return;
    vDestroyed = true;
    // The list holds plain pointers to the dispatchers, so the stage must still be alive at this
    // point.
    for (auto& [d, id] : vListeners) d->removeEventListener(id);
    vListeners.clear();
    if (vAiming) {
        if (vAiming->parent()) vAiming->parent()->removeChild(vAiming.get());
        vAiming.reset();
    }
    if (vGame)
        for (const BrobPtr& b : vGame->brobs())
            if (b->vPerso) b->vPerso->setHighlight(false);
    onEnd();
}

void VRN_Action::onDown(double stageX, double stageY, int id) {
    if (!vActive || vDestroyed) return;
    rt::Point p = Global::getCoord(stageX, stageY, true);
    onMDown(MyTouch(p.x, p.y, id));
    // Stored because a release passes on no position of its own: onUp reuses the last point seen
    // here or in onMove, and ignores a release that had no press or move before it.
    vLastXY = std::make_unique<DPoint>(DPoint{p.x, p.y});
}

void VRN_Action::onMove(double stageX, double stageY, int id) {
    if (!vActive || vDestroyed) return;
    rt::Point p = Global::getCoord(stageX, stageY, true);
    onMMove(MyTouch(p.x, p.y, id));
    vLastXY = std::make_unique<DPoint>(DPoint{p.x, p.y});
}

void VRN_Action::onUp(int id) {
    if (!vActive || vDestroyed || !vLastXY) return;
    onMUp(MyTouch(vLastXY->x, vLastXY->y, id));
}

void VRN_Action::onFrame() {
    if (!Global::vAiming || !vGame || vDestroyed) return;
    // The preview is built on the first frame that needs it, then put at the bottom of its layer
    // so that the layer's other children are drawn over it.
    if (!vAiming) {
        vAiming = rt::make<VRN_Aiming>(vGame);
        if (vGame->layerSocle) vGame->layerSocle->addChildAt(vAiming, 0);
    }
    vAiming->compute();
}

// --- the golf scheme ---------------------------------------------------------------------

VRN_Action_Golf::VRN_Action_Golf(VRN_Main* game) : VRN_Action(game) { vName = "Golf Classique"; }

int VRN_Action_Golf::sortDist(double a, double b) {
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

// Builds the selection order for this phase, leaving out wounded pieces when hit points are in
// play. The index starts at -1 so that the step forward in setNextBrob lands on 0, the piece
// nearest to the ball.
void VRN_Action_Golf::onStart() {
    std::vector<std::pair<double, BrobPtr>> pieces;
    BrobPtr ball = vGame->getBrob(3, 0);
    for (int i = 1; i <= vGame->terrain().vBrobsPerTeam; ++i) {
        BrobPtr b = vGame->getBrob(vGame->vCurTeam, i);
        if (!b || !ball) continue;
        if (vGame->hitPoints() && b->vWounded) continue;
        double dx = b->vPos.x - ball->vPos.x, dy = b->vPos.y - ball->vPos.y;
        // Measured from the ball's centre to the piece's edge: with dx 30, dy 40 and a radius of
        // 10 the key is 50 - 10 = 40. The stable sort leaves pieces with equal keys in the order
        // of their numbers.
        pieces.emplace_back(std::sqrt(dx * dx + dy * dy) - b->vRadius, b);
    }
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const auto& a, const auto& b) { return sortDist(a.first, b.first) < 0; });
    vOrder.clear();
    for (auto& p : pieces) vOrder.push_back(p.second);
    vCurDragId = -1;
    setNextBrob(nullptr);
}

// Selects the given piece, or the next in the list when it is null, and moves the highlight with
// the selection. With hit points in play and no piece fit to move, it returns before touching the
// current selection.
void VRN_Action_Golf::setNextBrob(const BrobPtr& piece) {
    if (vOrder.empty()) return;
    bool any = false;
    for (const BrobPtr& b : vOrder)
        if (!b->isKilled && !(vGame->hitPoints() && b->vWounded)) any = true;
    if (vGame->hitPoints() && !any) return;
    if (vCurDrag && vCurDrag->vPerso) vCurDrag->vPerso->setHighlight(false);
    if (vGame->hitPoints() && piece && piece->vWounded) {
        if (Global::vRoot) MsgBox::create(Global::vRoot.get(), Global::getText("txtWoundHelp"));
        return;
    }
    // A selection that lands on an eliminated piece moves on; with every piece out it stops
    // after one full turn of the list.
    for (size_t tries = 0; tries <= vOrder.size(); ++tries) {
        if (piece && tries == 0) {
            auto it = std::find(vOrder.begin(), vOrder.end(), piece);
            // A piece that is not in the list leaves the index alone, so the current selection is
            // taken again; an index still at -1 is raised to 0 below.
            if (it != vOrder.end()) vCurDragId = static_cast<int>(it - vOrder.begin());
        } else {
            vCurDragId += 1;
            if (vCurDragId >= static_cast<int>(vOrder.size())) vCurDragId = 0;
        }
        if (vCurDragId < 0) vCurDragId = 0;
        vCurDrag = vOrder[static_cast<size_t>(vCurDragId)];
        if (vCurDrag->vPerso) vCurDrag->vPerso->setHighlight(true);
        if (!vCurDrag->isKilled) return;
        if (vCurDrag->vPerso) vCurDrag->vPerso->setHighlight(false);
    }
}

void VRN_Action_Golf::removeAnchor() {
    if (vDragStart && vDragStart->parent()) vDragStart->parent()->removeChild(vDragStart.get());
    vDragStart.reset();
}

// Starts following a touch, unless another is already followed. Touching a piece selects it at
// once; touching elsewhere keeps the selection, and only the release or a drag decides what the
// touch meant.
void VRN_Action_Golf::onMDown(const MyTouch& t) {
    if (vCurTouchId > 0) return;
    BrobPtr hit = vGame->terrain().getBrobInRange(DPoint{t.x, t.y});
    int now = rt::getTimer();
    if (hit) {
        // Stays set until a drag really starts. Meanwhile a release does not move the selection
        // on, and the next drag begins a new arrow instead of continuing the old one.
        vDirectTapDone = true;
        setNextBrob(hit);
        if (vDoubleTapLastBrob && now - vDoubleTapLastTime < vDoubleTapDelay) {
            // An arrow that ends on its own piece has no length, which cancels the order. The
            // position is mirrored in a reversed view because showArrow is given points as the
            // player sees them.
            DPoint own = vDoubleTapLastBrob->vPos;
            if (vGame->isReverse) own = DPoint{-own.x, -own.y};
            vGame->showArrow(*vDoubleTapLastBrob, own, true);
        }
        vDoubleTapLastBrob = hit;
        vDoubleTapLastTime = now;
    } else {
        vDoubleTapLastBrob.reset();
    }
    vCurTouchId = t.id;
    removeAnchor();
    vDragStart = rt::ArtLibrary::create("ErgoBrobHighlight");
    if (!vDragStart) vDragStart = rt::make<rt::Sprite>();
    vDragStart->setX(t.x);
    vDragStart->setY(t.y);
    vDragStart->setAlpha(0);
    vDragStart->setScaleX(0.3);
    vDragStart->setScaleY(0.3);
    // The anchor's visibility is the drag's state: hidden means the touch may still be a tap,
    // visible means the drag has begun. onMMove and onMUp both branch on it.
    vDragStart->setVisible(false);
    if (vGame->layerPlayers) vGame->layerPlayers->addChildAt(vDragStart, 0);
    vDragTime0 = now;
    if (vCurDrag) {
        DPoint o = vCurDrag->getArrowOrder();
        // The old order is kept negated, to be added to the anchor when the drag starts. With an
        // order of (50, 0) and a press at x = 100 the anchor moves to 50; a finger at 125 then
        // gives 75, the old 50 plus the 25 just moved.
        vSavedLastOrder = vDirectTapDone ? DPoint{0, 0} : DPoint{-o.x, -o.y};
        if (vGame->isReverse) vSavedLastOrder = DPoint{-vSavedLastOrder.x, -vSavedLastOrder.y};
    }
    onMMove(t);
}

void VRN_Action_Golf::onMMove(const MyTouch& t) {
    if (t.id != vCurTouchId || !vDragStart || !vCurDrag) return;
    DPoint p{t.x, t.y};
    if (!vDragStart->visible()) {
        double dx = p.x - vDragStart->x(), dy = p.y - vDragStart->y();
        bool shortTime = rt::getTimer() - vDragTime0 < vDragDelayShort;
        bool shortMove = std::sqrt(dx * dx + dy * dy) < vDragDistanceShort;
        // Still a tap only while both limits hold: under 200 ms and under 20 units from the press.
        // A long hold therefore starts the drag at the next move event, not by itself.
        if (shortTime && shortMove) return;
        vDirectTapDone = false;
        vDragStart->setX(vDragStart->x() + vSavedLastOrder.x);
        vDragStart->setY(vDragStart->y() + vSavedLastOrder.y);
        vDragStart->setVisible(true);
    }
    DPoint piece = vCurDrag->vPos;
    if (vGame->isReverse) piece = DPoint{-piece.x, -piece.y};
    DPoint target{piece.x + (p.x - vDragStart->x()), piece.y + (p.y - vDragStart->y())};
    // Reflects the target through the piece, so the arrow points away from the pull: a piece at x
    // = 100 and a target at 130 give 70.
    if (Global::vErgoReverse) target = DPoint{2 * piece.x - target.x, 2 * piece.y - target.y};
    vGame->showArrow(*vCurDrag, target, true);
    if (Global::vSound) Global::vSound->onDragTick();
}

void VRN_Action_Golf::onMUp(const MyTouch& t) {
    if (!vDragStart) return;
    if (!vDragStart->visible()) {
        vCurTouchId = 0;
        // A tap on empty ground steps to the next piece; a tap on a piece keeps the selection made
        // at the press.
        if (!vDirectTapDone) setNextBrob(nullptr);
        return;
    }
    // Carries the followed touch's id so that onMMove accepts it and sets the arrow to its final
    // place before the order is closed.
    MyTouch last(t.x, t.y, vCurTouchId);
    onMMove(last);
    if (vCurDrag) vGame->onEndArrow(*vCurDrag);
    vGame->field().showOutlines();
    // Called through a copy, so the handler may replace or clear vHandlerOrder while it runs.
    if (auto handler = vGame->vHandlerOrder) handler();
    vCurTouchId = 0;
    removeAnchor();
    setNextBrob(nullptr);
}

// Also reached by a scheme built without a match, hence the test of vGame.
void VRN_Action_Golf::onEnd() {
    removeAnchor();
    if (vCurDrag && vCurDrag->vPerso) vCurDrag->vPerso->setHighlight(false);
    vCurTouchId = 0;
    if (vGame && vGame->vInterface) vGame->vInterface->onBoosterCancel();
}

}  // namespace match
