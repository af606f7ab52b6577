/*
 * Lays out one card per surviving piece of teams 1 and 2 by a short physics relaxation and joins
 * each card to its piece with a line. The constructor fills vTab with two entries per piece, a
 * fixed anchor and a movable card, and runs the layout steps before it returns. Each step resolves
 * overlaps, pushes cards back into the box, then moves the bodies and copies the result to the
 * graphics. The mirroring for a reversed match comes last, because the steps work in unmirrored
 * field coordinates.
 */
#include "match/CharsInfo.h"

#include <cmath>
#include <numbers>

#include "app/Global.h"
#include "match/VRN_Main.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Sprite.h"

namespace match {

namespace {

constexpr int LAYOUT_STEPS = 100;
constexpr double CARD_RADIUS = 100;

}  // namespace

CharsInfo::CharsInfo(VRN_Main* game) {
    if (!Global::vServer) return;
    if (!vMakeCard) {
        Global::myTrace("CharsInfo no card maker");
        return;
    }
    vGame = game;
    for (const BrobPtr& b : vGame->brobs()) {
        if (b->isKilled || (b->vTeam != 1 && b->vTeam != 2)) continue;
        Entry anchor;
        anchor.brob = b;
        anchor.fixed = true;
        anchor.dyna = std::make_unique<Dyna>();
        anchor.dyna->setPos(b->vPos.x, b->vPos.y);
        Entry card;
        card.brob = b;
        card.team = b->vTeam;
        card.graf = vMakeCard(*b);
        if (!card.graf) card.graf = rt::make<rt::Sprite>();
        // Half the piece's position starts the card on the centre side of its piece: a piece at
        // (200, -80) has its card at (100, -40).
        card.graf->setX(b->vPos.x * 0.5);
        card.graf->setY(b->vPos.y * 0.5);
        addChild(card.graf);
        card.dyna = std::make_unique<Dyna>();
        card.dyna->setRadius(CARD_RADIUS);
        card.dyna->setPos(card.graf->x(), card.graf->y());
        vTab.push_back(std::move(anchor));
        vTab.push_back(std::move(card));
    }
    for (Entry& e : vTab) {
        if (e.fixed) continue;
        auto line = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::create("CharInfoLine"));
        if (!line) {
            Global::myTrace("CharsInfo no CharInfoLine");
            line = rt::make<rt::MovieClip>();
        }
        line->gotoAndStop(e.team + 1);
        // Index 0 keeps the lines under the cards.
        addChildAt(line, 0);
        e.line = line;
    }
    for (int i = 0; i < LAYOUT_STEPS; ++i) onFrame();
    if (vGame->isReverse) {
        for (Entry& e : vTab) {
            for (auto* o : {e.graf.get(), static_cast<rt::DisplayObject*>(e.line.get())}) {
                if (!o) continue;
                o->setX(-o->x());
                o->setY(-o->y());
            }
        }
    }
}

CharsInfo::~CharsInfo() = default;

void CharsInfo::onFrame() {
    for (size_t i = 0; i < vTab.size(); ++i)
        for (size_t j = i + 1; j < vTab.size(); ++j) vTab[i].dyna->onSmoothCollision(*vTab[j].dyna);
    double hw = Global::vSize.x * 0.3;
    double hh = Global::vSize.y * 0.35;
    double shift = Global::v169e && vGame ? vGame->vRules.vDelta169 * 3 : 0;
    for (Entry& e : vTab) {
        if (e.fixed) continue;
        Dyna& d = *e.dyna;
        if (d.vPos.x < -hw - shift) d.onTunnelCollision(1, 0, -100);
        else if (d.vPos.x > hw + shift) d.onTunnelCollision(-1, 0, -100);
        if (d.vPos.y > hh) d.onTunnelCollision(0, -1, -100);
        else if (d.vPos.y < -hh) d.onTunnelCollision(0, 1, -100);
    }
    for (Entry& e : vTab) {
        Dyna& d = *e.dyna;
        d.update(0.004);
        // The collisions may have pushed the anchor, so it is put back on its piece with no speed.
        if (e.fixed) {
            d.vPos = e.brob->vPos;
            d.vSpeed = DPoint{0, 0};
            continue;
        }
        e.graf->setX(d.vPos.x);
        e.graf->setY(d.vPos.y);
        // Nine tenths of the speed go at each step, so the pushes die down instead of building up.
        d.vSpeed = DPoint{d.vSpeed.x * 0.1, d.vSpeed.y * 0.1};
        if (!e.line) continue;
        double dx = e.brob->vPos.x - d.vPos.x, dy = e.brob->vPos.y - d.vPos.y;
        // The line is laid flat before its width is set, so that the width is its length. With the
        // card at (0, 0) and the piece at (30, 40) it gets width 50, an angle of about 53 degrees
        // and the midpoint (15, 20).
        e.line->setRotation(0);
        e.line->setWidth(std::sqrt(dx * dx + dy * dy));
        e.line->setRotation(std::atan2(dy, dx) * 180 / std::numbers::pi);
        e.line->setX((d.vPos.x + e.brob->vPos.x) * 0.5);
        e.line->setY((d.vPos.y + e.brob->vPos.y) * 0.5);
    }
}

}  // namespace match
