#pragma once
// What a body asks of its on-field graphic. The core never draws: a body without graphic
// (every copy that a turn computation steps, every body of a test) simply has none, and the
// match's display layer attaches an implementation to the bodies it shows.
namespace match {

class BrobGraf {
public:
    virtual ~BrobGraf() = default;
    virtual void setOrientation(double angle, double duration) = 0;
    // The graphic moves to (x, y), already mirrored for the side-2 player.
    virtual void setPosition(double x, double y) = 0;
    virtual double getX() const = 0;
    virtual double getY() const = 0;
    virtual void compress(double angle, double ratio) = 0;
    virtual void unCompress() = 0;
    virtual void doKill() = 0;
    virtual void showHitPoints(int hp, int hpMax) = 0;
    // Tints towards colour by amount; amount 0 removes the tint.
    virtual void setTint(unsigned colour, double amount) = 0;
    virtual void onKnockOut() = 0;
    virtual void onPosInit() = 0;
    virtual void setHighlight(bool on) = 0;
};

}  // namespace match
