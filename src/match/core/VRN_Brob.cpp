/*
 * Holds the rules of a single body: stepping, contact strength, hit points, facing and orders. An
 * order starts in aimAt, may be scaled by setArrowCoef and leaves as text through getOrder;
 * unformatValue reads such numbers back. Positions and orders are kept in field coordinates and
 * negated only where the reversed view is shown or aimed at. The game and the graphic are both
 * optional, so code that uses either tests for null first.
 */
#include "match/core/VRN_Brob.h"

#include <cmath>
#include <numbers>

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"
#include "match/core/Numbers.h"
#include "match/core/VRN_Compute.h"

namespace match {

bool HitCooldown::has(int id) const {
    for (std::size_t i = 0; i < vCount; ++i)
        if (vSlots[i].id == id) return true;
    return false;
}

// An id already present is restarted in its slot, so no attacker takes two.
bool HitCooldown::set(int id, int steps) {
    for (std::size_t i = 0; i < vCount; ++i) {
        if (vSlots[i].id == id) {
            vSlots[i].steps = steps;
            return true;
        }
    }
    if (vCount == vSlots.size()) return false;
    vSlots[vCount++] = Slot{id, steps};
    return true;
}

void HitCooldown::step() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < vCount; ++i) {
        Slot s = vSlots[i];
        s.steps -= 1;
        // kept never passes i, so closing the gaps overwrites only slots already read. Entries
        // with 1 and 5 steps left become a single entry with 4.
        if (s.steps > 0) vSlots[kept++] = s;
    }
    vCount = kept;
}

double Facing::orientation() const {
    if (!vFromSpeed) return vOrientation;
    // Taking off 90 after the wrap matches the stored form, vCurOrientation - 90. Travel at 180
    // degrees gives 270, wrapped to -90, and so -180.
    return VRN_Brob::orientationOf(VRN_Brob::travelAngle(vSpeed, vReverse)) - 90;
}

VRN_Brob::VRN_Brob(int team, int force, int speed, int vitality) {
    vTeam = team;
    vPos = DPoint{0, 0};
    vAttributeForce = force;
    vAttributeSpeed = speed;
    vAttributeVitality = vitality;
    setAttributeForce(force);
    setAttributeSpeed(speed);
}

std::string VRN_Brob::toString() const {
    return "[VRN_Brob vTeam=" + intToText(vTeam) + " vPosition=" + intToText(vPosition) + " vId=" + intToText(vId) +
           "]";
}

bool VRN_Brob::isReverse() const { return vGame != nullptr && vGame->isReverse; }

void VRN_Brob::refresh() {
    if (!vPerso) return;
    if (isReverse()) vPerso->setPosition(-vPos.x, -vPos.y);
    else vPerso->setPosition(vPos.x, vPos.y);
}

int VRN_Brob::convertAttribute(double a) { return rt::toInt(a * 5 + 100); }

void VRN_Brob::update(double dt) {
    // integrate takes an array of pointers, so one body goes in as an array of one and shares its
    // code with updateAll.
    VRN_Brob* self = this;
    integrate(&self, 1, dt);
}

void VRN_Brob::updateAll(VRN_Brob* const* bodies, std::size_t n, double dt) { integrate(bodies, n, dt); }

bool VRN_Brob::onSmoothCollision(Dyna& other) {
    if (VRN_Brob* b = other.asBrob()) return smoothContact(*this, *b);
    return smoothContact(*this, other);
}

double VRN_Brob::getKickCoef(const Dyna& a, const Dyna& b) const {
    const VRN_Brob* ba = a.asConstBrob();
    const VRN_Brob* bb = b.asConstBrob();
    if (ba == nullptr || bb == nullptr) return 1;
    return kickCoefOf(*ba, *bb);
}

double VRN_Brob::kickCoefOf(const VRN_Brob& a, const VRN_Brob& b) const {
    if (a.vTeam == 3 || b.vTeam == 3) return 1;
    double ca = convertAttribute(a.vAttributeForce);
    double cb = convertAttribute(b.vAttributeForce);
    // Equal forces give 1. Forces 10 and 0 convert to 150 and 100, so k = 1 - 2.2 * (-300 / 250 +
    // 1) = 1.44; with the two swapped it is 0.56. The limits below keep a very uneven pair from
    // reaching zero or a negative kick.
    double k = 1 - vCoefHeavyVsLight * ((ca * -2) / (ca + cb) + 1);
    if (k < 0.2) k = 0.2;
    if (k > 1.8) k = 1.8;
    return k;
}

void VRN_Brob::isKillInside() {
    if (vGame != nullptr && vGame->vCompute != nullptr)
        vGame->vCompute->saveEvent("killed", {{"id", static_cast<double>(vId)}});
    if (vPerso) vPerso->doKill();
}

void VRN_Brob::notifyImpact(Dyna& other, const DPoint& impulse) {
    if (vGame != nullptr) vGame->onImpact(this, other.asBrob(), impulse);
}

void VRN_Brob::compress(double angle, double ratio) {
    Dyna::compress(angle, ratio);
    vIsCompressed = true;
    if (vPerso) {
        unCompress();
        // Only the graphic gets the floor: a ratio of 0.05 goes to Dyna as it is and is shown as
        // 0.1.
        vPerso->compress(angle, ratio > 0.1 ? ratio : 0.1);
    }
}

void VRN_Brob::resetCompress() {
    vCompressAngle = 0;
    vCompressRatio = 1;
}

void VRN_Brob::unCompress() {
    if (vPerso) vPerso->unCompress();
}

// The game, graphic, speed, order vector, hit cooldown and knock-out mark are not copied, so a
// caller that needs one sets it. Fields are copied by hand: a new one that a copy must carry has
// to be added here.
BrobPtr VRN_Brob::clone() const {
    auto c = std::make_shared<VRN_Brob>(vTeam, vAttributeForce, vAttributeSpeed, vAttributeVitality);
    c->vId = vId;
    c->vPosition = vPosition;
    c->vAttributeForce = vAttributeForce;
    c->vAttributeSpeed = vAttributeSpeed;
    c->vAttributeVitality = vAttributeVitality;
    c->vName = vName;
    c->setAttributeForce(vAttributeForce);
    c->setAttributeSpeed(vAttributeSpeed);
    c->isKilled = isKilled;
    c->vCategory = vCategory;
    c->vCharCode = vCharCode;
    c->vShirtCode = vShirtCode;
    c->vPos = vPos;
    c->setRadius(vRadius);
    c->vCurOrientation = vCurOrientation;
    c->vFacingPending = vFacingPending;
    c->vFacingSpeed = vFacingSpeed;
    c->vFacingReverse = vFacingReverse;
    c->vHP = vHP;
    c->vHPMax = vHPMax;
    c->vHPRegen = vHPRegen;
    c->vCanCollidePassive = vCanCollidePassive;
    c->vCanCollide = vCanCollide;
    return c;
}

double VRN_Brob::orientationOf(double angle) {
    // The uneven comparisons leave 180 alone and turn -180 into 180, so each direction has one
    // value.
    double o = angle + 90;
    while (o > 180) o -= 360;
    while (o <= -180) o += 360;
    return o;
}

double VRN_Brob::travelAngle(const DPoint& speed, bool reverse) {
    // Display only: the facing never feeds a position, a hit point or an event.
    double a = std::atan2(speed.y, speed.x) * 180 / std::numbers::pi;
    // The sum can reach 360; orientationOf wraps it.
    if (reverse) a = a + 180;
    return a;
}

void VRN_Brob::setOrientation(double angle, double duration) {
    double o = orientationOf(angle);
    if (vPerso) vPerso->setOrientation(o, duration);
    vCurOrientation = o;
    // A facing set directly replaces one still waiting from an earlier fast step.
    vFacingPending = false;
}

double VRN_Brob::getCurOrientation() {
    // setOrientation stores the angle and clears the flag, so it is computed once per pending
    // speed. While the flag is set, vCurOrientation itself is out of date.
    if (vFacingPending) setOrientation(travelAngle(vFacingSpeed, vFacingReverse), 0);
    return vCurOrientation;
}

void VRN_Brob::beforeUpdate() {
    if (vTeam == 3 && vSpeed.longerThan(vBallSpeedMax)) vSpeed.normalize(vBallSpeedMax);
}

void VRN_Brob::afterUpdate() {
    // A fast body faces its direction of travel; a slow one keeps its facing. The angle is
    // computed at once only for a body that shows it; a copy keeps the speed it depends on.
    if (vSpeed.longerThan(FACING_SPEED)) {
        vFacingSpeed = vSpeed;
        vFacingReverse = isReverse();
        vFacingPending = true;
        if (vPerso) getCurOrientation();
    }
    // Cooldowns count steps of play, so they stand still during the order phase.
    if (vGame != nullptr && vGame->hitPoints() && !vGame->vOrderPhase) onStepUpdateHit();
}

bool VRN_Brob::canPlay() const {
    if (isKilled) return false;
    // Without a game, hit points count as on, so a new body, whose vHP is 0, cannot play until it
    // is given some.
    bool hitPoints = vGame != nullptr ? vGame->hitPoints() : true;
    return !hitPoints || vHP > 0;
}

DPoint VRN_Brob::getGrafPos() const {
    if (vPerso) return DPoint{vPerso->getX(), vPerso->getY()};
    if (isReverse()) return DPoint{-vPos.x, -vPos.y};
    return vPos;
}

// Works in screen coordinates up to the last step, which flips the vector for the reversed view.
// With a longest order of 100, a target 150 to the right becomes (100, 0), stored as (-100, 0)
// when reversed.
void VRN_Brob::aimAt(const DPoint& target) {
    DPoint from = getGrafPos();
    double M = getArrowMax();
    vArrowOrder = DPoint{target.x - from.x, target.y - from.y};
    if (vArrowOrder.length() > M) vArrowOrder.normalize(M);
    // Hundredths are the unit of the order text, so an unscaled vector survives being written and
    // read back.
    vArrowOrder.x = rt::roundHalfUp(vArrowOrder.x * 100) / 100;
    vArrowOrder.y = rt::roundHalfUp(vArrowOrder.y * 100) / 100;
    if (isReverse()) {
        vArrowOrder.x = -vArrowOrder.x;
        vArrowOrder.y = -vArrowOrder.y;
    }
}

bool VRN_Brob::previewTarget(const DPoint& order, DPoint& target) const {
    if (isKilled) return false;
    // A body at (10, 20) with order (5, 0) points to (15, 20), or to (-15, -20) in the reversed
    // view. target is left untouched when the body is eliminated.
    target = DPoint{order.x + vPos.x, order.y + vPos.y};
    if (isReverse()) target = DPoint{-target.x, -target.y};
    return true;
}

double VRN_Brob::getArrowMax() const { return vArrowLengthMax * vCoefInput; }

std::string VRN_Brob::getOrder() const { return formatValue(vArrowOrder.x) + "," + formatValue(vArrowOrder.y); }

// Neither rounds nor limits the result: formatValue rounds on writing, and a k above 1 can exceed
// getArrowMax.
void VRN_Brob::setArrowCoef(double k) {
    vArrowOrder.x = vArrowOrder.x * k;
    vArrowOrder.y = vArrowOrder.y * k;
}

void VRN_Brob::setHitPoints(int hp, int regen) {
    vHP = hp;
    vHPMax = hp;
    vHPRegen = regen;
    vHitFrom.clear();
    refreshHP();
}

void VRN_Brob::refreshHP() {
    if (vPerso) vPerso->showHitPoints(vHP, vHPMax);
}

bool VRN_Brob::removeHP(const VRN_Brob& attacker) {
    if (vHitFrom.has(attacker.vId)) return false;
    // Started before the zero test, so a hit on a piece with no points left also starts it.
    // Further hits by this attacker cost nothing until the tenth onStepUpdateHit, while other
    // attackers can still take a point.
    vHitFrom.set(attacker.vId, 10);
    if (vHP == 0) return false;
    vHP = vHP - 1;
    refreshHP();
    if (vGame != nullptr && vGame->vCompute != nullptr)
        vGame->vCompute->saveEvent("setHP", {{"id", static_cast<double>(vId)}, {"hp", static_cast<double>(vHP)}});
    return true;
}

void VRN_Brob::onStepUpdateHit() { vHitFrom.step(); }

void VRN_Brob::checkWound() {
    if (isKilled) return;
    // A knock-out spans two calls: the first finds vHP at 0 and sets vWounded, the next restores
    // vHPRegen. With one call per turn preparation, the piece cannot play in the turn between.
    // Testing vWounded first keeps both from happening in the same call.
    if (vWounded) {
        vHP = vHPRegen;
        vWounded = false;
        refreshHP();
        if (vPerso) vPerso->setTint(0, 0);
    } else if (vHP == 0) {
        vWounded = true;
        if (vPerso) {
            vPerso->setTint(0x5E930D, 0.75);
            vPerso->playKnockOut();
        }
    }
}

void VRN_Brob::reset() {
    vArrowOrder = DPoint{0, 0};
    if (!isKilled) {
        unCompress();
        resetSpeed();
        refreshHP();
    }
}

void VRN_Brob::setPosInit(const DPoint* p) {
    // Has to come before reset, which leaves the speed of an eliminated body alone. With a null p
    // the body is revived where it stands and keeps its speed and order.
    isKilled = false;
    if (vPerso) {
        vPerso->setTint(0, 0);
        vPerso->onPosInit();
    }
    if (p != nullptr) {
        setPos(p->x, p->y);
        reset();
        refresh();
    }
}

std::string VRN_Brob::formatValue(double v) {
    double r = rt::roundHalfUp(v * 100);
    // Order vectors and positions are small; anything else is written as no movement rather
    // than as a text that no reader accepts.
    if (!std::isfinite(r) || std::fabs(r) > 9.0e15) return "0";
    // Converting NaN or a value beyond int64_t is undefined, so the test above must stay ahead of
    // the cast. 1.5 is written as "150".
    return intToText(static_cast<int64_t>(r));
}

double VRN_Brob::unformatValue(std::string_view s) {
    int64_t v = 0;
    // Failure is NaN rather than 0, because 0 is a valid coordinate; callers have to test for it.
    // "-250" gives -2.5, and the limit allows up to 1000 units either way.
    if (readLeadingInt(s, MAX_HUNDREDTHS, v) != IntRead::Ok) return rt::NaN;
    return static_cast<double>(v) / 100;
}

}  // namespace match
