#pragma once
// A piece of side 1 or 2, or the ball (team 3): the body plus attributes, kick coefficient,
// hit points with their cooldown and knock-out, elimination and the order vector. The model
// only; a graphic may be attached through BrobGraf.
#include <map>
#include <memory>
#include <string>

#include "match/core/BrobGraf.h"
#include "match/core/Dyna.h"

namespace match {

class VRN_Brob;
using BrobPtr = std::shared_ptr<VRN_Brob>;

class VRN_Brob : public Dyna {
public:
    static constexpr double BALL_SIZE_COEF = 0.6;

    int vTeam = 0;
    std::string vName;
    int vPosition = 0;
    int vAttributeForce = 0;
    int vAttributeSpeed = 0;
    int vAttributeVitality = 0;
    std::string vCategory;
    std::string vCharCode;
    std::string vShirtCode;
    bool vCanCollide = true;
    bool vCanCollidePassive = true;
    MatchContext* vGame = nullptr;
    std::shared_ptr<BrobGraf> vPerso;
    double vCurOrientation = 0;
    int vBallSpeedMax = 1500;
    DPoint vArrowOrder;
    int vArrowLengthMax = 100;
    int vHP = 0;
    int vHPMax = 0;
    int vHPRegen = 0;
    std::map<int, int> vHitFrom;
    bool vWounded = false;
    double vCoefHeavyVsLight = 2.2;

    explicit VRN_Brob(int team, int force = 0, int speed = 0, int vitality = 0);

    std::string toString() const override;
    void refresh() override;
    double getKickCoef(const Dyna& a, const Dyna& b) const override;
    void isKillInside() override;
    void compress(double angle, double ratio) override;
    void resetCompress() override;
    void unCompress() override;
    MatchContext* context() const override { return vGame; }

    BrobPtr clone() const;
    void setGame(MatchContext* game) { vGame = game; }
    void setOrientation(double angle, double duration = 0);
    void beforeUpdate();
    void afterUpdate();
    bool canPlay() const;
    // The order part of aiming: sets the order vector from a target point in the graphic's
    // (screen-oriented) coordinates, limited to the longest order and rounded to hundredths,
    // then expressed in field coordinates. The display layer draws the arrow from it.
    void aimAt(const DPoint& target);
    // The target that shows a known order (field coordinates) as an arrow, or false when the
    // body is eliminated and shows none.
    bool previewTarget(const DPoint& order, DPoint& target) const;
    double getArrowMax() const;
    DPoint getArrowOrder() const { return vArrowOrder; }
    std::string getOrder() const;
    void setArrowCoef(double k);
    void setHitPoints(int hp, int regen);
    void refreshHP();
    bool removeHP(const VRN_Brob& attacker);
    void onStepUpdateHit();
    void checkWound();
    void reset();
    void setPosInit(const DPoint* p);
    // The graphic's position, or without graphic the position it would be shown at.
    DPoint getGrafPos() const;
    static int convertAttribute(double a);

    static std::string formatValue(double v);
    // parseInt(s) / 100; NaN when s has no leading digits or is out of range.
    static double unformatValue(std::string_view s);
    // The largest magnitude, in hundredths, that a coordinate of an order or record may have.
    static constexpr int64_t MAX_HUNDREDTHS = 100000;

protected:
    void notifyImpact(Dyna& other, const DPoint& impulse) override;

private:
    bool isReverse() const;
};

}  // namespace match
