#pragma once
// A touch point in centred design coordinates: one per input event of a screen, of the match
// controls and of the HUD. It may carry a hit zone, a callback and arguments.
#include <functional>
#include <memory>
#include <string>

#include "app/MyZone.h"
#include "runtime/geom/Rectangle.h"
#include "runtime/value/Value.h"

class MyTouch {
public:
    MyTouch(double x, double y, int id = 0, std::shared_ptr<MyZone> zone = nullptr);

    int id;
    bool isIA = false;
    std::shared_ptr<MyZone> vZone;
    std::function<void()> vCallback;
    rt::Value vArgs = rt::Value::null();
    double x;
    double y;

    void setZone(std::shared_ptr<MyZone> zone) { vZone = std::move(zone); }
    void setCallback(std::function<void()> callback) { vCallback = std::move(callback); }
    void setArgs(rt::Value args) { vArgs = std::move(args); }
    // Whether the other point lies in this point's zone; false without a zone.
    bool isHit(const MyTouch& other) const;
    // Whether the point lies in the rectangle, edges included.
    bool isInRect(const rt::Rectangle& r) const;
    static double distance(const MyTouch& a, const MyTouch& b);
    std::string toString() const;
};
