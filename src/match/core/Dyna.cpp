/*
 * Gives a round body its basic physics: size, attribute coefficients, forces and the response to a
 * wall. addForce and onTunnelCollision add to vForce, resetSpeed clears it together with the
 * speed, and update hands the body to integrate as a list of one.
 */
#include "match/core/Dyna.h"

#include <cmath>

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"
#include "match/core/Numbers.h"
#include "match/core/VRN_Compute.h"

namespace match {

namespace {
// int() of the attribute formulas: truncation toward zero, NaN giving 0.
double intOf(double v) { return static_cast<double>(rt::toInt(v)); }
}  // namespace

Dyna::Dyna() { setRadius(17); }

void Dyna::setRadius(double r) {
    vRadius = r;
    vSpringLength = r + r;
}

std::string Dyna::toString() const { return "[Dyna vId=" + intToText(vId) + "]"; }

// The result is truncated to whole hundredths: a = 5 gives 125, then 25 * 70 / 50 + 100 = 135, so
// 1.35. setAttributeSpeed differs only in its base of 90, giving 1.25.
void Dyna::setAttributeForce(double a) { vCoefMass = intOf((intOf(a * 5 + 100) - 100) * 70 / 50 + 100) / 100; }

void Dyna::setAttributeSpeed(double a) { vCoefInput = intOf((intOf(a * 5 + 100) - 100) * 70 / 50 + 90) / 100; }

void Dyna::setPos(double x, double y) {
    vPos = DPoint{x, y};
    fround(vPos);
}

void Dyna::update(double dt) {
    Dyna* self = this;
    integrate(&self, 1, dt);
}

void Dyna::resetSpeed() {
    vSpeed = DPoint{0, 0};
    vForce = DPoint{0, 0};
}

void Dyna::addForce(const DPoint& p, double k) {
    vForce.x = vForce.x + (p.x * k) * vForceInput;
    vForce.y = vForce.y + (p.y * k) * vForceInput;
}

bool Dyna::onSmoothCollision(Dyna& other) { return smoothContact(*this, other); }

double Dyna::getKickCoef(const Dyna&, const Dyna&) const { return 1; }

void Dyna::onTunnelCollision(double nx, double ny, double depth) {
    double R = vRadius * vCoefMass;
    if (depth > R) {
        vPos.x = (depth - R) * nx + vPos.x;
        vPos.y = vPos.y + (depth - R) * ny;
        depth = R;
    }
    MatchContext* game = context();
    if (std::fabs(depth) > 5 && game != nullptr && game->vCompute != nullptr) {
        // Loudness grows from 0 at depth 5 to 1 at depth 10; 7.5 gives 0.5. Shallower contacts
        // record no event.
        double c = (std::fabs(depth) - 5) / 5;
        if (c < 0) c = 0;
        if (c > 1) c = 1;
        game->vCompute->saveEvent("soundWall", {{"coef", c}});
    }
    vForce.x = vForce.x - (depth * nx) * vTunnelSpring;
    vForce.y = vForce.y - (depth * ny) * vTunnelSpring;
    doDamp(VRN_Compute::vStepDt, 30);
    double a = getAngle(nx, ny);
    // Either sign of depth squashes the body: with R = 17, depth 17 gives 0.5, and depth -17 gives
    // 1.5, which is folded back to 0.5.
    double q = (R + depth * -0.5) / R;
    if (q < 0.1) q = 0.1;
    if (q > 1) q = 2 - q;
    compress(a, q);
}

void Dyna::kill() {
    isKilled = true;
    isKillInside();
}

double Dyna::getAngle(double x, double y) const { return std::atan2(y, x) * lPi; }

void Dyna::compress(double angle, double ratio) {
    vCompressAngle = angle;
    vCompressRatio = ratio;
}

void Dyna::notifyImpact(Dyna&, const DPoint&) {}

}  // namespace match
