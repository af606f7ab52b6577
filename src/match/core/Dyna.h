#pragma once
// A simulated body: a disc on the field with a position, a speed and an accumulated force,
// integrated in fixed steps, with a spring contact against another body and against a wall.
// Every operation keeps the order of the arithmetic that both devices share.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "match/core/DPoint.h"
#include "match/core/Numbers.h"

namespace match {

class MatchContext;
class VRN_Brob;

class Dyna {
public:
    // Degrees per radian rounded to three decimals: round(180000 / pi) / 1000.
    static constexpr double lPi = 57296.0 / 1000.0;

    int vId = 0;
    DPoint vPos;
    DPoint vSpeed;
    DPoint vForce;
    double vRadius = 17;
    double vMass = 5;
    double vDamp = 0.2;
    double vSpringLength = 34;
    double vSpringStrength = 5;
    double vTunnelSpring = 100;
    double vForceInput = 80;
    double vSpeedMax = 20000;
    double vCoefMass = 1;
    double vCoefInput = 1;
    bool isKilled = false;
    bool vIsCompressed = false;
    double vCompressAngle = 0;
    double vCompressRatio = 1;

    Dyna();
    virtual ~Dyna() = default;
    Dyna(const Dyna&) = delete;
    Dyna& operator=(const Dyna&) = delete;

    // The point rounded to hundredths: round(v * 100) / 100 on each axis, x first.
    static void fround(DPoint& p) {
        p.x = rt::roundHalfUp(p.x * 100) / 100;
        p.y = rt::roundHalfUp(p.y * 100) / 100;
    }

    virtual void setRadius(double r);
    virtual std::string toString() const;
    virtual void setAttributeForce(double a = 100);
    virtual void setAttributeSpeed(double a = 100);
    virtual void setPos(double x, double y);
    virtual void doDamp(double dt, double coef = 1) {
        double f = 1 - (vDamp * coef) * dt;
        vSpeed.x = vSpeed.x * f;
        vSpeed.y = vSpeed.y * f;
        fround(vSpeed);
    }
    virtual void update(double dt);
    virtual void updateStart(double) {}
    virtual void updateEnd(double) {}
    virtual void resetSpeed();
    virtual void addForce(const DPoint& p, double k = 1);
    virtual void refresh() {}
    virtual bool onSmoothCollision(Dyna& other);
    // The coefficient of the push that body b receives from body a in a contact.
    virtual double getKickCoef(const Dyna& a, const Dyna& b) const;
    virtual void onTunnelCollision(double nx, double ny, double depth);
    virtual void kill();
    virtual void isKillInside() {}
    double getAngle(double x, double y) const;
    virtual void compress(double angle, double ratio);
    virtual void resetCompress() {}
    virtual void unCompress() {}

    // The running match this body reports to (contacts, wall sounds); none for plain bodies.
    virtual MatchContext* context() const { return nullptr; }
    // The piece or ball this body is, or none for a plain body.
    virtual VRN_Brob* asBrob() { return nullptr; }
    virtual const VRN_Brob* asConstBrob() const { return nullptr; }

protected:
    // Told about every contact before any force is added (the controller's impact handler).
    virtual void notifyImpact(Dyna& other, const DPoint& impulse);
    // The coefficient of the push b receives from a, as this body's getKickCoef gives it.
    double kickCoefOf(const Dyna& a, const Dyna& b) const { return getKickCoef(a, b); }

    // The integration step and the body-to-body contact, written once for every kind of body:
    // Dyna's own operations use them with Dyna's hooks, and a body class that is final uses
    // them with its own, called directly rather than through the virtual table. The
    // arithmetic is the same code either way.
    template <class Body>
    static void integrate(Body* const* bodies, std::size_t n, double dt);
    // The body-to-body contact: the cheap test that rejects far pairs, then the rest (out of
    // line, for the pairs that may touch).
    template <class Body, class Other>
    static bool smoothContact(Body& self, Other& other);
    template <class Body, class Other>
    static bool smoothContactNear(Body& self, Other& other, double dx, double dy, double L);
};

template <class Body>
void Dyna::integrate(Body* const* bodies, std::size_t n, double dt) {
    // Each phase runs across the group before the next one starts. No body reads another's
    // state here, so every body computes exactly what its own step alone would, in the same
    // order; spreading the phases lets the processor overlap the bodies' long chains of
    // divisions instead of waiting on one body at a time.
    for (std::size_t i = 0; i < n; ++i) {
        Body& b = *bodies[i];
        b.updateStart(dt);
        b.vSpeed.x = b.vSpeed.x + b.vForce.x / b.vMass;
        b.vSpeed.y = b.vSpeed.y + b.vForce.y / b.vMass;
        if (b.vSpeed.longerThan(b.vSpeedMax)) b.vSpeed.normalize(b.vSpeedMax);
        fround(b.vSpeed);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Body& b = *bodies[i];
        b.vSpeed.x = b.vSpeed.x + b.vSpeed.x * ((b.vDamp * -10) * dt);
        b.vSpeed.y = b.vSpeed.y + b.vSpeed.y * ((b.vDamp * -10) * dt);
        fround(b.vSpeed);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Body& b = *bodies[i];
        if (b.vSpeed.shorterThan(1)) b.vSpeed = DPoint{0, 0};
        b.vForce = DPoint{0, 0};
        b.vPos.x = b.vPos.x + b.vSpeed.x * dt;
        b.vPos.y = b.vPos.y + b.vSpeed.y * dt;
        fround(b.vPos);
    }
    for (std::size_t i = 0; i < n; ++i) {
        Body& b = *bodies[i];
        if (!b.vIsCompressed) {
            b.resetCompress();
            b.unCompress();
        }
        b.vIsCompressed = false;
        b.updateEnd(dt);
        b.refresh();
    }
}

template <class Body, class Other>
bool Dyna::smoothContact(Body& self, Other& other) {
    if (self.isKilled || other.isKilled) return false;
    double dx = other.vPos.x - self.vPos.x;
    double dy = other.vPos.y - self.vPos.y;
    double L = (self.vSpringLength * self.vCoefMass + other.vSpringLength * other.vCoefMass) * 0.5;
    // Most pairs are far apart: the rounded root of dx*dx + dy*dy is never below |dx| or |dy|,
    // so either one at L or beyond already means no contact. (With a NaN there is no contact
    // either way.)
    if (std::max(std::fabs(dx), std::fabs(dy)) >= L) return false;
    return smoothContactNear(self, other, dx, dy, L);
}

template <class Body, class Other>
bool Dyna::smoothContactNear(Body& self, Other& other, double dx, double dy, double L) {
    double d = std::sqrt(dx * dx + dy * dy);
    if (!(d < L)) return false;
    double S = (self.vSpringStrength + other.vSpringStrength) * 0.5;
    DPoint p;
    double a;
    if (d > 0) {
        p = DPoint{dx, dy};
        a = self.getAngle(dx, dy);
        double k = ((d - L) * S) / d;
        p.x = p.x * k;
        p.y = k * p.y;
    } else {
        // Coincident centres give the push no direction: both devices push the pair apart
        // along the x axis, this body towards -x, with the full overlap L.
        p = DPoint{(d - L) * S, 0};
        a = self.getAngle(1, 0);
    }
    double m = (other.vCoefMass - self.vCoefMass) * 0.5;
    self.notifyImpact(other, p);
    self.addForce(p, (m + 1) * self.kickCoefOf(other, self));
    other.addForce(p, (m - 1) * self.kickCoefOf(self, other));
    double r = d / (self.vRadius * self.vCoefMass + other.vRadius * other.vCoefMass);
    self.compress(a, r);
    other.compress(a + 180, r);
    return true;
}

}  // namespace match
