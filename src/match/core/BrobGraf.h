#pragma once
// What a body asks of its on-field graphic (the piece graphics of the match layer). The core
// never draws: a body without graphic (every copy that a turn computation steps, every body of
// a test) simply has none, and the match's display layer attaches an implementation to the
// bodies it shows. Every call comes from the body the graphic belongs to.
namespace match {

class BrobGraf {
public:
    virtual ~BrobGraf() = default;
    // Turns the figure to angle (degrees, the body's vCurOrientation) over duration seconds.
    virtual void setOrientation(double angle, double duration) = 0;
    // The graphic moves to (x, y), already mirrored for the side-2 player, then follows up
    // on its new place (the figure's onRefreshPos).
    virtual void setPosition(double x, double y) = 0;
    virtual double getX() const = 0;
    virtual double getY() const = 0;
    // Squashes the figure along angle (degrees) to ratio (0.1 and up; 1 is round).
    virtual void compress(double angle, double ratio) = 0;
    virtual void unCompress() = 0;
    // The body fell into a goal: fade-out or fall.
    virtual void doKill() = 0;
    virtual void showHitPoints(int hp, int hpMax) = 0;
    // Tints towards colour by amount; amount 0 removes the tint.
    virtual void setTint(unsigned colour, double amount) = 0;
    // The knock-out effect of a piece whose hit points ran out, at the start of the turn it
    // misses (after the body has tinted its graphic): a puppet figure plays its "ko"
    // animation, a smoke burst starts at the graphic ("particle_smoke" of the match images, in
    // the controller's layerPlayers, with 5, 0, 5, 30, 1, true, 0.75, 0.1, 0, 0, 0, -1, -4,
    // 0.98, "normal", true, false after the image) and the sound table plays koSFX.
    virtual void playKnockOut() = 0;
    // Back on a kick-off position: the figure's onPosInit.
    virtual void onPosInit() = 0;
    virtual void setHighlight(bool on) = 0;
};

}  // namespace match
