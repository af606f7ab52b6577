#pragma once
// One small reward icon (a coin, an experience star, a trophy) that pops up near a point,
// bursts out in a random direction, is drawn back as it flies to its destination, then leaves
// and reports its arrival. Icons made one after another start one after another: a shared
// delay, kept in statics, staggers the icons of a burst and carries over to the next burst.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/Point.h"

class AddIcon : public rt::Sprite {
public:
    AddIcon(rt::DisplayObjectContainer* parent, std::string iconImage, rt::Point from, rt::Point dest,
            std::function<void()> callback, double scale = 0.6);
    // Makes an icon, adds it to the parent and queues it: the way icons are made (the icon
    // keeps itself alive until it has arrived).
    static std::shared_ptr<AddIcon> create(rt::DisplayObjectContainer& parent, const std::string& iconImage,
                                           rt::Point from, rt::Point dest, std::function<void()> callback,
                                           double scale = 0.6);

    rt::DisplayObjectContainer* vParent = nullptr;
    std::function<void()> vCallback;
    rt::Point vFrom;
    rt::Point vDest;
    std::shared_ptr<rt::Sprite> vIcon;
    std::string vIconImage;
    double vScale = 0.6;

    // The random delay drawn by the icon made last, and the running start delay of the queue
    // (seconds).
    static inline double vDelay = 0;
    static inline double vGlobalDelay = 0;

    void showIcon();
    void finish();

private:
    bool vFinished = false;
};
