#pragma once
// A simulated body: a disc on the field with a position, a speed and an accumulated force,
// integrated in fixed steps, with a spring contact against another body and against a wall.
// Every operation keeps the order of the arithmetic that both devices share.
#include <string>

#include "match/core/DPoint.h"

namespace match {

class MatchContext;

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

    static void fround(DPoint& p);

    virtual void setRadius(double r);
    virtual std::string toString() const;
    virtual void setAttributeForce(double a = 100);
    virtual void setAttributeSpeed(double a = 100);
    virtual void setPos(double x, double y);
    virtual void doDamp(double dt, double coef = 1);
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

protected:
    // Told about every contact before any force is added (the controller's impact handler).
    virtual void notifyImpact(Dyna& other, const DPoint& impulse);
};

}  // namespace match
