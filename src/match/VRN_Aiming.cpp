/*
 * Draws a preview of the turn as currently ordered: two lines along each moving body's path and a
 * marker where it ends. compute is cheap to call each frame, since it goes on to computeOrders
 * only when the order text has changed. computeOrders then runs the turn's simulation on copies of
 * the bodies, samples it from start to end and extends the lines sample by sample. The copies,
 * lines and markers are parallel lists sharing one index, which must stay in step.
 */
#include "match/VRN_Aiming.h"

#include <cmath>

#include "match/VRN_Main.h"
#include "match/core/VRN_Compute.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/geom/ColorTransform.h"

namespace match {

VRN_Aiming::VRN_Aiming(VRN_Main* game) : vGame(game) {}

VRN_Aiming::~VRN_Aiming() = default;

// Team 3 is the ball, drawn white; the side to play is blue and the other red.
uint32_t VRN_Aiming::getLineColor(int team) const {
    if (team == 3) return 0xFFFFFF;
    if (team == vGame->vCurTeam) return 0x3333FF;
    return 0xFF3300;
}

void VRN_Aiming::compute() {
    std::string orders = vGame->buildOrders();
    if (orders == vLastOrders) return;
    computeOrders(orders);
}

void VRN_Aiming::computeOrders(const std::string& orders) {
    vLastOrders = orders;
    // Simulation stays in match coordinates; only what is drawn is multiplied by this, to suit a
    // reversed view.
    double sign = vGame->isReverse ? -1 : 1;
    vBrobs.clear();
    // Cloned because the sampling below overwrites vPos, which must not move the real pieces.
    for (const BrobPtr& b : vGame->brobs()) vBrobs.push_back(b->clone());
    vLastPos.clear();
    // The drawing is made anew on every change; its sprites and markers are kept and redrawn
    // (making them again would cost more than the turn's simulation).
    if (vLine1.size() != vBrobs.size()) {
        removeChildren();
        vLine1.clear();
        vLine2.clear();
        vMarkers.clear();
        for (size_t i = 0; i < vBrobs.size(); ++i) {
            for (auto* lines : {&vLine1, &vLine2}) {
                auto s = rt::make<rt::Sprite>();
                addChild(s);
                lines->push_back(s);
            }
        }
        for (size_t i = 0; i < vBrobs.size(); ++i) {
            auto marker = rt::ArtLibrary::create("GrafAimingFinalPos");
            if (marker) addChild(marker);
            // Pushed even when null, so that marker i still belongs to body i.
            vMarkers.push_back(marker);
        }
    }
    for (size_t i = 0; i < vBrobs.size(); ++i) {
        const VRN_Brob& c = *vBrobs[i];
        DPoint start{c.vPos.x * sign, c.vPos.y * sign};
        vLastPos.push_back(start);
        for (auto* lines : {&vLine1, &vLine2}) {
            auto& s = (*lines)[i];
            s->graphics().clear();
            s->graphics().lineStyle(vLineThickness, getLineColor(c.vTeam), 1);
            s->graphics().moveTo(start.x, start.y);
            s->setVisible(!c.isKilled);
        }
    }
    // The preview's computation must leave the match as it found it: the last ball toucher
    // belongs to the real turn.
    int lastHitter = vGame->vLastBrobHittingBall;
    vCompute = std::make_unique<VRN_Compute>(vGame, vBrobs, orders);
    vGame->vLastBrobHittingBall = lastHitter;
    ++vComputations;
    vCompute->initResolution();
    // Whether each band's pen stands on its body's centre: a body that has not moved draws
    // nothing new (its segments would end where the pen already is).
    std::vector<char> atCentre(vBrobs.size(), 1);
    double f = 0;
    while (true) {
        f += 0.01;
        // Rounding in the repeated sum could step past the end; the clamp makes the last sample
        // exactly 1, where the loop stops.
        if (f > 1) f = 1;
        (void)vCompute->getEvents(f);
        MatchState state = vCompute->getPosAtPercentTime(f);
        // The path fades with time: 0.6 halfway through the turn, 0.1 at its end.
        double alpha = 1.1 - f;
        for (size_t i = 0; i < vBrobs.size() && i < state.pos.size(); ++i) {
            VRN_Brob& c = *vBrobs[i];
            DPoint now = state.pos[i];
            bool still = now.x == c.vPos.x && now.y == c.vPos.y;
            if (still && atCentre[i]) continue;
            // The first sample without movement is still drawn: its side offset is zero, so both
            // lines close on the centre. Later still samples are then skipped.
            atCentre[i] = still;
            // The movement turned by a right angle, then scaled to the body's half width. A move
            // of (3, 4) gives (-4, 3), of length 5; with a width of 10 that becomes (-8, 6), added
            // for one line and subtracted for the other.
            DPoint side{-(now.y - c.vPos.y), now.x - c.vPos.x};
            double len = side.length();
            double width = c.vRadius * c.vCoefMass;
            if (len > 0) side = DPoint{side.x / len * width, side.y / len * width};
            else side = DPoint{0, 0};
            // Becomes the previous position for the next sample and, after the last one, the
            // resting place used by the markers.
            c.vPos = now;
            uint32_t colour = getLineColor(c.vTeam);
            auto& g1 = vLine1[i]->graphics();
            g1.lineStyle(vLineThickness, colour, alpha);
            g1.lineTo((now.x + side.x) * sign, (now.y + side.y) * sign);
            auto& g2 = vLine2[i]->graphics();
            g2.lineStyle(vLineThickness, colour, alpha);
            g2.lineTo((now.x - side.x) * sign, (now.y - side.y) * sign);
        }
        if (f >= 1) break;
    }
    for (size_t i = 0; i < vBrobs.size() && i < vMarkers.size(); ++i) {
        const auto& marker = vMarkers[i];
        if (!marker) continue;
        const VRN_Brob& c = *vBrobs[i];
        // Markers are reused between drawings, so the scale left by the previous sizing is cleared
        // before the new size is set.
        marker->setScaleX(1);
        marker->setScaleY(1);
        marker->setX(c.vPos.x * sign);
        marker->setY(c.vPos.y * sign);
        // The full width between the two lines: a radius of 12 and a coefficient of 1.5 give 36.
        double size = 2 * c.vRadius * c.vCoefMass;
        marker->setHeight(size);
        marker->setWidth(size);
        rt::ColorTransform tint;
        tint.setColor(getLineColor(c.vTeam));
        marker->setColorTransform(tint);
        marker->setVisible(!c.isKilled);
    }
}

}  // namespace match
