#include "match/core/Dyna.h"

#include <cmath>

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Rules.h"
#include "runtime/value/Numbers.h"

namespace match {

namespace {
// int() of the attribute formulas: truncation toward zero, NaN giving 0.
double intOf(double v) { return static_cast<double>(rt::toInt(v)); }
}  // namespace

Dyna::Dyna() { setRadius(17); }

void Dyna::fround(DPoint& p) {
    p.x = rt::roundHalfUp(p.x * 100) / 100;
    p.y = rt::roundHalfUp(p.y * 100) / 100;
}

void Dyna::setRadius(double r) {
    vRadius = r;
    vSpringLength = r + r;
}

std::string Dyna::toString() const { return "[Dyna vId=" + intToText(vId) + "]"; }

void Dyna::setAttributeForce(double a) { vCoefMass = intOf((intOf(a * 5 + 100) - 100) * 70 / 50 + 100) / 100; }

void Dyna::setAttributeSpeed(double a) { vCoefInput = intOf((intOf(a * 5 + 100) - 100) * 70 / 50 + 90) / 100; }

void Dyna::setPos(double x, double y) {
    vPos = DPoint{x, y};
    fround(vPos);
}

void Dyna::doDamp(double dt, double coef) {
    double f = 1 - (vDamp * coef) * dt;
    vSpeed.x = vSpeed.x * f;
    vSpeed.y = vSpeed.y * f;
    fround(vSpeed);
}

void Dyna::update(double dt) {
    updateStart(dt);
    vSpeed.x = vSpeed.x + vForce.x / vMass;
    vSpeed.y = vSpeed.y + vForce.y / vMass;
    if (vSpeed.length() > vSpeedMax) vSpeed.normalize(vSpeedMax);
    fround(vSpeed);
    vSpeed.x = vSpeed.x + vSpeed.x * ((vDamp * -10) * dt);
    vSpeed.y = vSpeed.y + vSpeed.y * ((vDamp * -10) * dt);
    fround(vSpeed);
    if (vSpeed.length() < 1) vSpeed = DPoint{0, 0};
    vForce = DPoint{0, 0};
    vPos.x = vPos.x + vSpeed.x * dt;
    vPos.y = vPos.y + vSpeed.y * dt;
    fround(vPos);
    if (!vIsCompressed) {
        resetCompress();
        unCompress();
    }
    vIsCompressed = false;
    updateEnd(dt);
    refresh();
}

void Dyna::resetSpeed() {
    vSpeed = DPoint{0, 0};
    vForce = DPoint{0, 0};
}

void Dyna::addForce(const DPoint& p, double k) {
    vForce.x = vForce.x + (p.x * k) * vForceInput;
    vForce.y = vForce.y + (p.y * k) * vForceInput;
}

bool Dyna::onSmoothCollision(Dyna& other) {
    if (isKilled || other.isKilled) return false;
    double dx = other.vPos.x - vPos.x;
    double dy = other.vPos.y - vPos.y;
    double d = std::sqrt(dx * dx + dy * dy);
    double L = (vSpringLength * vCoefMass + other.vSpringLength * other.vCoefMass) * 0.5;
    if (!(d < L)) return false;
    double S = (vSpringStrength + other.vSpringStrength) * 0.5;
    DPoint p;
    double a;
    if (d > 0) {
        p = DPoint{dx, dy};
        a = getAngle(dx, dy);
        double k = ((d - L) * S) / d;
        p.x = p.x * k;
        p.y = k * p.y;
    } else {
        // Coincident centres give the push no direction: both devices push the pair apart
        // along the x axis, this body towards -x, with the full overlap L.
        p = DPoint{(d - L) * S, 0};
        a = getAngle(1, 0);
    }
    double m = (other.vCoefMass - vCoefMass) * 0.5;
    notifyImpact(other, p);
    addForce(p, (m + 1) * getKickCoef(other, *this));
    other.addForce(p, (m - 1) * getKickCoef(*this, other));
    double r = d / (vRadius * vCoefMass + other.vRadius * other.vCoefMass);
    compress(a, r);
    other.compress(a + 180, r);
    return true;
}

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
        double c = (std::fabs(depth) - 5) / 5;
        if (c < 0) c = 0;
        if (c > 1) c = 1;
        game->vCompute->saveEvent("soundWall", {{"coef", c}});
    }
    vForce.x = vForce.x - (depth * nx) * vTunnelSpring;
    vForce.y = vForce.y - (depth * ny) * vTunnelSpring;
    doDamp(VRN_Rules::vStepDt, 30);
    double a = getAngle(nx, ny);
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
