#pragma once
// A piece of side 1 or 2, or the ball (team 3): the body plus attributes, kick coefficient,
// hit points with their cooldown and knock-out, elimination and the order vector. The model
// only; a graphic may be attached through BrobGraf.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "match/core/BodyValues.h"
#include "match/core/BrobGraf.h"
#include "match/core/Dyna.h"

namespace match {

class VRN_Brob;
using BrobPtr = std::shared_ptr<VRN_Brob>;

// The hit cooldown of a piece: for each recent attacker (by its vId) the steps left before it
// can cost a hit point again. Fixed slots: a piece has at most six other bodies to be hit by.
class HitCooldown {
public:
    bool has(int id) const;
    // Starts (or restarts) the cooldown of attacker id; false when every slot is taken, which
    // a field of seven bodies never reaches.
    bool set(int id, int steps);
    // One step: every entry loses one, and those that reach 0 end.
    void step();
    void clear() { vCount = 0; }
    bool empty() const { return vCount == 0; }
    std::size_t size() const { return vCount; }

private:
    struct Slot {
        int id;
        int steps;
    };
    std::array<Slot, MAX_BODIES> vSlots{};
    std::size_t vCount = 0;
};

// The facing a body shows, as a frame keeps it: either the orientation itself, or, for a body
// that the last fast step turned, that step's speed, from which the orientation is computed
// when someone reads it. The facing is for display only (atan2 never feeds a position, a hit
// point or an event), so a turn computes no angle it does not show.
struct Facing {
    double vOrientation = 0;  // vCurOrientation - 90, when not taken from a speed
    DPoint vSpeed;
    bool vFromSpeed = false;
    bool vReverse = false;  // the side-2 player's view: the angle turned by 180

    double orientation() const;
    bool operator==(const Facing&) const = default;
};

// Final: the turn computation steps these bodies millions of times, and with no class below
// it their hooks are plain calls the compiler can inline.
class VRN_Brob final : public Dyna {
public:
    static constexpr double BALL_SIZE_COEF = 0.6;
    // A body faster than this turns to face its direction of travel.
    static constexpr double FACING_SPEED = 300;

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
    // The facing in degrees, in (-180, 180]. While vFacingPending is set (a copy stepped by a
    // computation, which has no graphic), the facing is that of vFacingSpeed and is computed
    // only when read (getCurOrientation, or the frames' Facing).
    double vCurOrientation = 0;
    bool vFacingPending = false;
    DPoint vFacingSpeed;
    bool vFacingReverse = false;
    int vBallSpeedMax = 1500;
    DPoint vArrowOrder;
    int vArrowLengthMax = 100;
    int vHP = 0;
    int vHPMax = 0;
    int vHPRegen = 0;
    HitCooldown vHitFrom;
    bool vWounded = false;
    double vCoefHeavyVsLight = 2.2;

    explicit VRN_Brob(int team, int force = 0, int speed = 0, int vitality = 0);

    std::string toString() const override;
    void update(double dt) override;
    // update for each of n bodies; what each computes is what its own update would.
    static void updateAll(VRN_Brob* const* bodies, std::size_t n, double dt);
    bool onSmoothCollision(Dyna& other) override;
    // The contact of two pieces or balls (the turn computation's pairs), without asking the
    // other body what it is.
    bool onSmoothCollision(VRN_Brob& other) { return smoothContact(*this, other); }
    void refresh() override;
    double getKickCoef(const Dyna& a, const Dyna& b) const override;
    void isKillInside() override;
    void compress(double angle, double ratio) override;
    void resetCompress() override;
    void unCompress() override;
    MatchContext* context() const override { return vGame; }
    VRN_Brob* asBrob() override { return this; }
    const VRN_Brob* asConstBrob() const override { return this; }

    BrobPtr clone() const;
    void setGame(MatchContext* game) { vGame = game; }
    void setOrientation(double angle, double duration = 0);
    // angle + 90 brought into (-180, 180]: the facing setOrientation(angle) gives.
    static double orientationOf(double angle);
    // The angle a body moving at speed faces (degrees; turned by 180 for the side-2 player).
    static double travelAngle(const DPoint& speed, bool reverse);
    // The facing, with a pending one computed first.
    double getCurOrientation();
    Facing getFacing() const {
        Facing f;
        if (vFacingPending) {
            f.vFromSpeed = true;
            f.vSpeed = vFacingSpeed;
            f.vReverse = vFacingReverse;
        } else {
            f.vOrientation = vCurOrientation - 90;
        }
        return f;
    }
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
    // getKickCoef for two pieces or balls; for any other pair, through getKickCoef.
    using Dyna::kickCoefOf;
    double kickCoefOf(const VRN_Brob& a, const VRN_Brob& b) const;

private:
    friend class Dyna;

    bool isReverse() const;
};

}  // namespace match
