/*
 * Holds one touch point with its id, and answers hit, rectangle and distance questions about it.
 */
#include "app/MyTouch.h"

#include <cmath>

#include "runtime/value/Numbers.h"

MyTouch::MyTouch(double px, double py, int pid, std::shared_ptr<MyZone> zone)
    : id(pid), vZone(std::move(zone)), x(px), y(py) {}

// The zone decides what a hit is; a touch without one hits nothing.
bool MyTouch::isHit(const MyTouch& other) const { return vZone ? vZone->isHit(*this, other) : false; }

// All four edges count as inside: with x 10 and width 20, both 10 and 30 pass.
bool MyTouch::isInRect(const rt::Rectangle& r) const {
    return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}

double MyTouch::distance(const MyTouch& a, const MyTouch& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

std::string MyTouch::toString() const {
    return "[MyTouch id=" + std::to_string(id) + " x=" + rt::numberToText(x) + " y=" + rt::numberToText(y) + "]";
}
